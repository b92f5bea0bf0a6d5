#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Hands the messages the plug-in collects (library setup, restored state, instrument and patch
// changes) to the host's log, beside the editor that shows them: without an editor open, or in a
// host that shows none, they would otherwise go unseen. Each message is written once, one line per
// line of text, prefixed with the plug-in's name. Until a writer is set nothing is written, so tests
// and tools that print the messages themselves stay quiet.
class MessageLog
{
public:
    using Writer = std::function<void (const juce::String& line)>;

    // A writer for standard error, the log of every host on Linux.
    static void writeToStandardError (const juce::String& line);

    // Message thread. Messages from now on go to writer.
    void setWriter (Writer newWriter) { writer = std::move (newWriter); }

    // Message thread.
    void write (const juce::StringArray& messages) const;

private:
    Writer writer;
};
