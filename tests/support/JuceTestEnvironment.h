#pragma once

#include <juce_events/juce_events.h>

namespace quorvane::test
{
// Makes sure a message manager exists for code that creates broadcasters, timers or parameters.
// The calling thread becomes the message thread.
inline void ensureMessageThread()
{
    static juce::ScopedJuceInitialiser_GUI initialiser;
}

// A folder below the build tree that a test may fill and that is deleted when the test ends.
class TemporaryFolder
{
public:
    TemporaryFolder() : folder (juce::File::createTempFile ("quorvane-test"))
    {
        folder.createDirectory();
    }
    ~TemporaryFolder() { folder.deleteRecursively(); }

    const juce::File& get() const { return folder; }
    juce::File child (const juce::String& relativePath) const { return folder.getChildFile (relativePath); }

private:
    juce::File folder;
};
} // namespace quorvane::test
