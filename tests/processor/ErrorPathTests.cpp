#include "DemoLibraryFixture.h"

using quorvane::test::DemoProcessor;
using quorvane::test::TemporaryFolder;

namespace
{
juce::MemoryBlock savedStateOf (const juce::String& instrument, int patch)
{
    DemoProcessor saved;
    saved.load (instrument, patch);
    writeParameter (*saved.parameters().veloCurve, 1.5f);
    return saved.state();
}

juce::MidiBuffer noteAt (int sample, int note, bool on)
{
    juce::MidiBuffer midi;
    midi.addEvent (on ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 100) : juce::MidiMessage::noteOff (1, note), sample);
    return midi;
}

juce::String savedAttribute (SimpleSamplerComponentAudioProcessor& processor, const char* name)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    return state != nullptr ? state->getStringAttribute (name) : "<no state>";
}
}  // namespace

// A project restored after its instrument was deleted, renamed or damaged (after the library was
// scanned) keeps running with its parameters; the bin reader's messages wait in the startup list for
// the editor. Saving the project again keeps the instrument, so that it comes back once the bin does.
TEST (ErrorPaths, restoringAProjectWhoseInstrumentWentMissingOrBadKeepsRunning)
{
    auto state = savedStateOf ("Demo Keys", 0);

    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> spoil;  // applied to a copy of the packed bin
        const char* message;
    };
    const Case cases[] = {
        { "deleted", [] (const juce::File& bin) { bin.deleteFile(); }, "does not exist" },
        { "renamed", [] (const juce::File& bin) { bin.moveFileTo (bin.getSiblingFile ("Other.bin")); }, "does not exist" },
        { "truncated", [] (const juce::File& bin) { bin.replaceWithData ("VXBIN4.0.0", 10); }, "SampleBin is corrupted !" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryFolder library;
        auto bin = library.child ("Demo Keys.bin");
        ASSERT_TRUE (quorvane::test::demoLibrary().getChildFile ("Demo Keys.bin").copyFileTo (bin));

        SimpleSamplerComponentAudioProcessor processor ({ {}, {}, library.get() });
        processor.prepareToPlay (48000.0, 256);
        c.spoil (bin);
        processor.setStateInformation (state.getData(), (int) state.getSize());

        auto& data = processor.getDataContainer();
        EXPECT_NEAR (plainValue (*data.parameters.veloCurve), 1.5f, 1e-6);
        EXPECT_EQ (data.currentPatch, nullptr);
        EXPECT_EQ (data.sampleBin, nullptr);
        EXPECT_TRUE (data.startupErrors.error);
        EXPECT_TRUE (data.startupErrors.messages.joinIntoString ("\n").contains (c.message)) << data.startupErrors.messages.joinIntoString ("\n");

        juce::AudioBuffer<float> buffer (4, 256);
        auto midi = noteAt (0, 60, true);
        processor.processBlock (buffer, midi);
        EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);

        juce::MemoryBlock resaved;
        processor.getStateInformation (resaved);
        DemoProcessor mended;  // the intact library
        mended.processor->setStateInformation (resaved.getData(), (int) resaved.getSize());
        EXPECT_FALSE (mended.data().startupErrors.error) << mended.data().startupErrors.messages.joinIntoString ("\n");
        EXPECT_EQ (mended.processor->currentInstrumentName, "Demo Keys");
        ASSERT_NE (mended.data().currentPatch, nullptr);
        EXPECT_EQ (mended.data().currentPatch->name, "Keys");
        EXPECT_NEAR (plainValue (*mended.parameters().veloCurve), 1.5f, 1e-6);
    }
}

// The state names only an instrument that is loaded, or the one a restored project kept; choosing an
// instrument replaces the kept one, whether or not it loads.
TEST (ErrorPaths, theStateNamesTheInstrumentThatIsLoadedOrKept)
{
    DemoProcessor demo;
    demo.load ("Demo Keys");
    demo.processor->freeInstrument();
    EXPECT_EQ (savedAttribute (*demo.processor, "instrument"), "");

    juce::XmlElement missing ("MYPLUGINSETTINGS");
    missing.setAttribute ("instrument", "Not Installed");
    missing.setAttribute ("patch", "Lead");
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (missing, block);
    demo.processor->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (savedAttribute (*demo.processor, "instrument"), "Not Installed");
    EXPECT_EQ (savedAttribute (*demo.processor, "patch"), "Lead");

    demo.processor->selectInstrument ("Demo Drums");
    EXPECT_EQ (savedAttribute (*demo.processor, "instrument"), "Demo Drums");
    demo.processor->setStateInformation (block.getData(), (int) block.getSize());
    demo.processor->selectInstrument ("Also Not Installed");
    EXPECT_EQ (savedAttribute (*demo.processor, "instrument"), "");
    EXPECT_EQ (savedAttribute (*demo.processor, "patch"), "");
}

// Choosing an instrument that is not in the library reports why nothing loaded.
TEST (ErrorPaths, choosingAnInstrumentThatIsNotInTheLibraryReportsIt)
{
    DemoProcessor demo;
    demo.load ("Demo Keys");
    demo.processor->selectInstrument ("Not Installed");

    auto& report = *demo.processor->getBroadcasterHandler().getBroadcaster (20);
    EXPECT_TRUE (report.error);
    EXPECT_EQ (report.firstInt, 1);
    EXPECT_EQ (report.messages, juce::StringArray { "1632661770: Instrument not found in the library: Not Installed" });
    EXPECT_EQ (demo.data().sampleBin, nullptr);
}

// Switching instruments and patches while notes sound never leaves a voice playing a freed sound:
// after the note-offs everything falls silent.
TEST (ErrorPaths, switchingInstrumentsAndPatchesWhileNotesSoundLeavesNothingStuck)
{
    DemoProcessor demo;
    demo.load ("Demo Keys");
    demo.render (noteAt (0, 60, true), 4096);

    ErrorInfo errors;
    demo.processor->freeInstrument();
    ASSERT_TRUE (demo.processor->loadInstrument ("Demo Drums", errors));
    demo.processor->setPatch (0, errors);
    ASSERT_FALSE (errors.error);
    demo.render (noteAt (0, 42, true), 4096);  // open-ended hat

    demo.load ("*Demo Keys", 1);
    demo.render (noteAt (0, 64, true), 4096);
    demo.processor->setPatch (0, errors);
    demo.render (noteAt (0, 67, true), 4096);

    juce::MidiBuffer offs;
    for (int note : { 42, 60, 64, 67 })
        offs.addEvent (juce::MidiMessage::noteOff (1, note), 0);
    demo.render (offs, 256);
    auto tail = demo.render ({}, 96000);  // longer than every release
    EXPECT_EQ (tail.getMagnitude (0, 48000, 48000), 0.0f);
    for (int i = 0; i < demo.processor->getSampler().getNumVoices(); ++i)
        EXPECT_FALSE (demo.processor->getSampler().getVoice (i)->isVoiceActive()) << "voice " << i;
}
