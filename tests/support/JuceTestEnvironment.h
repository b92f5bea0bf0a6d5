#pragma once

#include <juce_core/juce_core.h>

namespace quorvane::test
{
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
}  // namespace quorvane::test
