// A window that accepts files dropped from other programs, for checking the MIDI clips the pattern
// page drags out. For each drop it prints the file's path and size and the file read as a standard
// MIDI file (format, ticks per quarter note, and every event with its tick), and shows the same in the
// window. Test support only; not shipped.
//
//   quorvane_drop_target [--x X] [--y Y] [--seconds S]
// The window opens at X, Y (default 840, 40) and the program ends after S seconds (default 120).

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
juce::String describe (const juce::MidiMessage& message)
{
    if (message.isTrackNameEvent())
        return "track name \"" + message.getTextFromTextMetaEvent() + "\"";
    if (message.isEndOfTrackMetaEvent())
        return "end of track";
    if (message.isNoteOnOrOff())
        return juce::String (message.isNoteOn() ? "note on " : "note off ") + juce::String (message.getNoteNumber()) + " ("
               + juce::MidiMessage::getMidiNoteName (message.getNoteNumber(), true, true, 3) + ") velocity "
               + juce::String (message.getVelocity()) + " channel " + juce::String (message.getChannel());
    return message.getDescription();
}

// The file as a MIDI file, one line per fact; a file that is not one says so.
juce::StringArray describe (const juce::File& file)
{
    juce::StringArray lines;
    lines.add ("path: " + file.getFullPathName());
    lines.add ("size: " + juce::String (file.getSize()) + " bytes");
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    lines.add ("bytes: " + juce::String::toHexString (bytes.getData(), (int) std::min<size_t> (bytes.getSize(), 24)) + (bytes.getSize() > 24 ? " ..." : ""));
    juce::FileInputStream stream (file);
    juce::MidiFile midi;
    int format = -1;
    if (! stream.openedOk() || ! midi.readFrom (stream, false, &format))
    {
        lines.add ("not a standard MIDI file");
        return lines;
    }
    lines.add ("MIDI format " + juce::String (format) + ", " + juce::String (midi.getNumTracks()) + " track(s), "
               + juce::String (midi.getTimeFormat()) + " ticks per quarter note");
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (auto* event : *midi.getTrack (t))
            lines.add ("  tick " + juce::String ((int) event->message.getTimeStamp()) + ": " + describe (event->message));
    return lines;
}

class DropTarget : public juce::Component, public juce::FileDragAndDropTarget
{
public:
    DropTarget() { setSize (420, 420); }

    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void fileDragEnter (const juce::StringArray&, int, int) override { setHover (true); }
    void fileDragExit (const juce::StringArray&) override { setHover (false); }

    void filesDropped (const juce::StringArray& files, int, int) override
    {
        setHover (false);
        lines.clear();
        for (auto& path : files)
            lines.addArray (describe (juce::File (path)));
        std::cout << "dropped:\n"
                  << lines.joinIntoString ("\n") << std::endl;
        repaint();
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (hover ? juce::Colour (0xff304060) : juce::Colour (0xff283038));
        g.setColour (juce::Colours::white);
        g.setFont (14.0f);
        g.drawText ("Drop target", getLocalBounds().removeFromTop (24), juce::Justification::centred);
        g.setFont (12.0f);
        auto area = getLocalBounds().reduced (8).withTrimmedTop (24);
        if (lines.isEmpty())
            g.drawText ("Drag a file here", area, juce::Justification::centred);
        for (auto& line : lines)
            g.drawText (line, area.removeFromTop (16), juce::Justification::centredLeft, true);
    }

private:
    void setHover (bool on)
    {
        hover = on;
        repaint();
    }

    bool hover = false;
    juce::StringArray lines;
};

int option (const juce::StringArray& args, const juce::String& name, int fallback)
{
    const int index = args.indexOf (name);
    return index >= 0 && index + 1 < args.size() ? args[index + 1].getIntValue() : fallback;
}

// JUCE's X11 windows need an application object; it ends the program after the given time.
class DropTargetApplication : public juce::JUCEApplication, private juce::Timer
{
public:
    const juce::String getApplicationName() override { return "Drop target"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override
    {
        const auto args = juce::StringArray::fromTokens (commandLine, true);
        target = std::make_unique<DropTarget>();
        target->setTopLeftPosition (option (args, "--x", 840), option (args, "--y", 40));
        target->addToDesktop (0);  // no native title bar: a bare X server has no window manager
        target->setVisible (true);
        startTimer (option (args, "--seconds", 120) * 1000);
    }

    void shutdown() override { target.reset(); }
    void timerCallback() override { quit(); }

private:
    std::unique_ptr<DropTarget> target;
};
}  // namespace

START_JUCE_APPLICATION (DropTargetApplication)
