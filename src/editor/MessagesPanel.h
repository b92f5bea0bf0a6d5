#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The "Messages" page: the log of every error report, and a button that clears the log. The last
// report's error flag stays set until the next report. Message thread only.
class MessagesPanel : public juce::ImageComponent, public juce::Button::Listener
{
public:
    static constexpr int width = 640;
    static constexpr int height = 480;

    MessagesPanel();

    // Stores the report and appends each message with a line end ("\r\n") to the log.
    void appendReport (bool error, const juce::StringArray& messages);

    bool lastReportHadError() const { return lastError; }
    const juce::StringArray& getLastMessages() const { return lastMessages; }
    juce::String getLogText() const { return log.getText(); }

    void buttonClicked (juce::Button* button) override;
    juce::TextButton& getClearButton() { return clearButton; }

private:
    bool lastError = false;
    juce::StringArray lastMessages;
    juce::TextEditor log;
    juce::TextButton clearButton { "Clear" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessagesPanel)
};
