/*
 * Splits each message into lines, skips blank ones, and hands every other line, prefixed with the
 * display name, to the writer; standard error is flushed after every line.
 */
#include "MessageLog.h"

#include <cstdio>

void MessageLog::writeToStandardError (const juce::String& line)
{
    std::fprintf (stderr, "%s\n", line.toRawUTF8());
    std::fflush (stderr);
}

void MessageLog::write (const juce::StringArray& messages) const
{
    if (! writer)
        return;
    for (auto& message : messages)
        for (auto& line : juce::StringArray::fromLines (message))
            if (line.trim().isNotEmpty())
                writer (juce::String (QUORVANE_DISPLAY_NAME) + ": " + line);
}
