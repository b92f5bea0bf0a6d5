#pragma once

#include <juce_core/juce_core.h>

// Collects the problems of a loading operation: an error flag and the messages in the order found.
// Operations keep going after a problem so that one pass reports as much as it can.
struct ErrorInfo
{
    bool error = false;
    juce::StringArray messages;

    // Records a message of an operation that carries a ten-digit code: "<code>: <text>".
    void add (juce::int64 code, const juce::String& text)
    {
        addUncoded (juce::String (code) + ": " + text);
    }

    // Records a message of a reader whose messages carry no code.
    void addUncoded (const juce::String& text)
    {
        error = true;
        messages.add (text);
    }

    void clear()
    {
        error = false;
        messages.clear();
    }
};
