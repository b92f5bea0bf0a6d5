/*
 * Checks the MIDI clips built by the pattern player's sequence factories, and the file the clip
 * writer makes from one. Each factory is built over a test tree or variant and asked for a
 * sequence at a given tick resolution. The local describe helper turns a sequence into text lines,
 * so a whole sequence is compared in one expectation. The last test writes a clip to disk and
 * checks both the raw header bytes and the file as JUCE parses it back.
 */
#include "PatternTestTrees.h"

#include "patterns/MidiClipFileWriter.h"
#include "patterns/MidiSequenceFactories.h"
#include "support/JuceTestEnvironment.h"

#include <gtest/gtest.h>

using namespace patterntest;

namespace
{
// Each event as "<tick> on|off|meta <note>/<velocity>".
std::vector<juce::String> describe (const juce::MidiMessageSequence& sequence)
{
    std::vector<juce::String> lines;
    for (auto* holder : sequence)
    {
        const auto& m = holder->message;
        // Timestamps are in ticks of the resolution passed to createMidiSequence, rounded to whole
        // ticks, so a clip built at 240 shows one quarter note as 240.
        juce::String line (juce::roundToInt (m.getTimeStamp()));
        if (m.isMetaEvent())
            line << " meta " << m.getTextFromTextMetaEvent();
        else
            line << (m.isNoteOn() ? " on " : " off ") << m.getNoteNumber() << "/" << (int) m.getVelocity() << " ch" << m.getChannel();
        lines.push_back (line);
    }
    return lines;
}
}  // namespace

TEST (MidiSequenceFactories, keyClipsTriggerThePlayer)
{
    auto patterns = tree ({ part (40, {}) });
    const auto& genre = patterns.genres[0];
    const auto& style = genre.styles[0];

    PartMidiSequenceFactory partClip (patterns, genre, style, style.parts[0]);
    // At 240 ticks per quarter, the part clip sounds four keys together at tick 0: 46 (the
    // pattern's default key), 36, 38 and the part's own 40. All four are released one length
    // later, at 240.
    EXPECT_EQ (describe (partClip.createMidiSequence (240)),
               (std::vector<juce::String> { "0 on 46/100 ch1", "0 on 36/100 ch1", "0 on 38/100 ch1", "0 on 40/100 ch1",
                                            "240 off 46/0 ch1", "240 off 36/0 ch1", "240 off 38/0 ch1", "240 off 40/0 ch1" }));

    MuteMidiSequenceFactory muteClip (patterns);
    // The mute clip opens with a Mute text event. Key 47 is released after one length (240), while
    // 46 is held for two (480).
    EXPECT_EQ (describe (muteClip.createMidiSequence (240)),
               (std::vector<juce::String> { "0 meta Mute", "0 on 46/100 ch1", "0 on 47/100 ch1", "240 off 47/0 ch1", "480 off 46/0 ch1" }));

    StopMidiSequenceFactory stopClip (patterns);
    // The stop clip opens with a Stop text event and releases 46 and 45 together after one length.
    EXPECT_EQ (describe (stopClip.createMidiSequence (240)),
               (std::vector<juce::String> { "0 meta Stop", "0 on 46/100 ch1", "0 on 45/100 ch1", "240 off 46/0 ch1", "240 off 45/0 ch1" }));
}

TEST (MidiSequenceFactories, variantClipsFollowTheHostMetre)
{
    // 16 steps in a 4/4 bar: 60 ticks apart; length 0.5 ends half a step later, length 0 at the
    // next step; silent steps give no events.
    std::vector<PatternBeatDefinition> steps (16);
    steps[0] = step (36, 1.0f, 0.5);
    steps[1] = step (38, 0.5f, 0.0);
    steps[15] = step (42, 1.0f, 2.0);
    VariantMidiSequenceFactory stepClip (stepVariant (16, 1, steps), 4, 4);
    // A 4/4 bar is 960 ticks at 240 per quarter, so step 15 starts at 15 × 60 = 900, and its
    // length of 2 steps ends at 900 + 120 = 1020. Velocity 1.0 becomes 127 and 0.5 becomes 64.
    EXPECT_EQ (describe (stepClip.createMidiSequence (240)),
               (std::vector<juce::String> { "0 on 36/127 ch1", "30 off 36/127 ch1", "60 on 38/64 ch1", "120 off 38/64 ch1",
                                            "900 on 42/127 ch1", "1020 off 42/127 ch1" }));

    // Written in 3/4, dragged into a 4/4 host: stretched by 4/3.
    VariantMidiSequenceFactory midiClip (midiVariant (3, 4, { { 1.5, 50, 0.5f, 0.75 }, { 0.0, 0, 1.0f, 1.0 } }), 4, 4);
    // The event at 1.5 quarters moves to 1.5 × 4/3 = 2 quarters, tick 480. Its 0.75 length becomes
    // one quarter, so it ends at 720; the event with note 0 gives no events.
    EXPECT_EQ (describe (midiClip.createMidiSequence (240)), (std::vector<juce::String> { "480 on 50/64 ch1", "720 off 50/64 ch1" }));
}

TEST (MidiSequenceFactories, clipsAreWrittenAsTypeZeroWithoutTempo)
{
    quorvane::test::TemporaryFolder folder;
    const auto file = folder.child ("clip.mid");
    // Writing over a longer existing file shows that the writer leaves none of the old bytes at
    // the end.
    file.replaceWithText ("an older, longer file that must not leave anything behind");
    auto patterns = tree ({ part (40, {}) });
    PartMidiSequenceFactory partClip (patterns, patterns.genres[0], patterns.genres[0].styles[0], patterns.genres[0].styles[0].parts[0]);
    ASSERT_TRUE (MidiClipFileWriter::write (partClip.createMidiSequence (MidiClipFileWriter::ticksPerQuarterNote), file));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    // Standard MIDI header: chunk length 6, format 0, one track, and a division of 240 ticks per
    // quarter note.
    const juce::uint8 header[] = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 240 };
    ASSERT_GE (bytes.getSize(), sizeof (header));
    EXPECT_EQ (juce::MemoryBlock (data, sizeof (header)), juce::MemoryBlock (header, sizeof (header)));

    juce::FileInputStream stream (file);
    juce::MidiFile read;
    int type = -1;
    // readFrom reports the file's format through type, which starts at -1 so a format left unset
    // would fail the next check.
    ASSERT_TRUE (read.readFrom (stream, false, &type));
    EXPECT_EQ (type, 0);
    ASSERT_EQ (read.getNumTracks(), 1);
    int tempoOrMetre = 0, notes = 0;
    for (auto* holder : *read.getTrack (0))
    {
        tempoOrMetre += holder->message.isTempoMetaEvent() || holder->message.isTimeSignatureMetaEvent();
        // Tempo or time-signature events would tie the clip to a tempo, so none may appear.
        notes += holder->message.isNoteOnOrOff();
    }
    EXPECT_EQ (tempoOrMetre, 0);
    // Eight note events are the four keys of the part clip, each switched on and off.
    EXPECT_EQ (notes, 8);
    // JUCE's reader keeps the end-of-track event, so the last event of the single track must be
    // that marker.
    EXPECT_TRUE (read.getTrack (0)->getEventPointer (read.getTrack (0)->getNumEvents() - 1)->message.isEndOfTrackMetaEvent());

    EXPECT_EQ (MidiClipFileWriter::dragFile().getFileName(), "QuorvaneDnD.mid");
}
