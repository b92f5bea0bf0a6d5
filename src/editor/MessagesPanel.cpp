/*
 * Shows a read-only scrolling log of reports, with a button that empties it; each report is also
 * kept as the last one.
 */
#include "MessagesPanel.h"

MessagesPanel::MessagesPanel()
{
    log.setMultiLine (true, true);
    log.setReadOnly (true);
    log.setBounds (20, 50, 600, 350);
    addAndMakeVisible (log);

    clearButton.setBounds (560, 410, 60, 30);
    clearButton.addListener (this);
    addAndMakeVisible (clearButton);
    setSize (width, height);
}

void MessagesPanel::appendReport (bool error, const juce::StringArray& messages)
{
    lastError = error;
    lastMessages = messages;
    for (auto& message : messages)
    {
        // The caret goes to the end before each insert, so messages land after the existing text
        // wherever the caret was left.
        log.moveCaretToEnd();
        log.insertTextAtCaret (message + "\r\n");
    }
    log.moveCaretToEnd();
}

void MessagesPanel::buttonClicked (juce::Button* button)
{
    if (button == &clearButton)
        log.clear();
}
