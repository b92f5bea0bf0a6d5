// Tiny SFZ instruments, written by the test, are imported and played: each opcode that the import
// maps is checked by what the loaded bin sounds like.

#include "ImportFixtures.h"

using namespace importfixtures;

namespace
{
const juce::StringPairArray noMetadata;

// Sets the metadata keys that the JUCE WAV writer turns into a sample-loop chunk with one loop.
juce::StringPairArray loopMetadata (int start, int end)
{
    juce::StringPairArray metadata;
    metadata.set ("NumSampleLoops", "1");
    metadata.set ("Loop0Start", juce::String (start));
    metadata.set ("Loop0End", juce::String (end));
    return metadata;
}

// Writes a half-second 16-bit FLAC sine whose phase is computed directly from the frame index.
void writeFlacSine (const juce::File& file, double frequency)
{
    juce::AudioBuffer<float> audio (1, halfSecond);
    for (int frame = 0; frame < halfSecond; ++frame)
        audio.setSample (0, frame, (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * frequency * frame / sampleRate)));
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::FlacAudioFormat().createWriterFor (stream.get(), sampleRate, 1, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, halfSecond);
}

constexpr int quarterSecond = sampleRate / 4;

// An AIFF sine with an instrument chunk whose sustain loop runs between two markers (loop type 1), or
// with the chunk and markers but no loop (type 0).
void writeAiffSine (const juce::File& file, double frequency, int loopType, int startMarker, int endMarker)
{
    juce::StringPairArray metadata;
    metadata.set ("MidiUnityNote", "60");
    metadata.set ("Loop0Type", juce::String (loopType));
    metadata.set ("Loop0StartIdentifier", "1");
    metadata.set ("Loop0EndIdentifier", "2");
    metadata.set ("NumCuePoints", "2");
    metadata.set ("NumCueLabels", "2");
    for (int i = 0; i < 2; ++i)
    {
        metadata.set ("Cue" + juce::String (i) + "Identifier", juce::String (i + 1));
        metadata.set ("Cue" + juce::String (i) + "Offset", juce::String (i == 0 ? startMarker : endMarker));
        metadata.set ("CueLabel" + juce::String (i) + "Identifier", juce::String (i + 1));
        metadata.set ("CueLabel" + juce::String (i) + "Text", i == 0 ? "start" : "end");
    }
    // 12000 frames, so both markers at 4800 and 9600 lie inside the sample, and a note heard at
    // 24000 frames can only come from a loop.
    juce::AudioBuffer<float> audio (1, quarterSecond);
    for (int frame = 0; frame < quarterSecond; ++frame)
        audio.setSample (0, frame, (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * frequency * frame / sampleRate)));
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::AiffAudioFormat().createWriterFor (stream.get(), sampleRate, 1, 16, metadata, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, quarterSecond);
}

juce::File writeInstrument (const juce::File& folder)
{
    auto samples = folder.getChildFile ("samples");
    writeSine (samples.getChildFile ("a200.wav"), 200.0);
    writeSine (samples.getChildFile ("a300.wav"), 300.0);
    writeSine (samples.getChildFile ("a400.wav"), 400.0);
    writeFlacSine (samples.getChildFile ("a500.flac"), 500.0);
    writeSine (samples.getChildFile ("long700.wav"), 700.0, 2 * sampleRate);
    // One second long: 300 Hz for the first 24000 frames and 700 Hz after that, so offset=24000
    // must start the sample on the 700 Hz half.
    writeWav (samples.getChildFile ("split.wav"), sampleRate, [] (int frame) { return frame < halfSecond ? 300.0 : 700.0; });
    writeSine (samples.getChildFile ("loop.wav"), 400.0, quarterSecond);
    // 24 bits, with the file's own loop running from 4800 to 9599.
    writeSine (samples.getChildFile ("fileloop.wav"), 300.0, quarterSecond, 24, loopMetadata (4800, 9599));
    // The end marker is at 9600. The test further down expects it to become a loop end of 9599.
    writeAiffSine (samples.getChildFile ("fileloop.aif"), 600.0, 1, 4800, 9600);
    writeAiffSine (samples.getChildFile ("noloop.aif"), 600.0, 0, 4800, 9600);

    // The included file uses $EXTRAKEY, which main.sfz defines before the #include line, so this
    // region lands on key 52.
    folder.getChildFile ("extra.sfz").replaceWithText ("<region> key=$EXTRAKEY sample=a400.wav\n");
    // volume=-6.0206 dB is half amplitude. The filter opcodes, the release-trigger region and the
    // curve header are what the import should report as dropped. Keys 70 and 71 share group 1 with
    // off_by=1, so 71 chokes 70.
    folder.getChildFile ("main.sfz").replaceWithText (R"(// a comment
#define $EXTRAKEY 52
<control> default_path=samples/
<global> ampeg_release=0.5 /* a block
comment */
<group> lokey=48 hikey=50 pitch_keycenter=48
<region> sample=a200.wav lovel=1 hivel=63
<region> sample=a300.wav lovel=64 hivel=127
<group> key=62 pan=100 volume=-6.0206
<region> sample=a500.flac
<group> key=63
<region> sample=a500.flac cutoff=500 fil_type=lpf_2p
<group> key=64 seq_length=2
<region> sample=a200.wav seq_position=1
<region> sample=a300.wav seq_position=2
<group>
<region> key=66 sample=split.wav offset=24000
<region> key=67 sample=loop.wav loop_mode=loop_continuous loop_start=4800 loop_end=9599
<region> key=68 sample=fileloop.wav
<region> key=72 sample=fileloop.aif
<region> key=73 sample=noloop.aif
<region> key=69 sample=a400.wav trigger=release
<group> group=1 off_by=1
<region> key=70 sample=long700.wav
<region> key=71 sample=a400.wav
#include "extra.sfz"
<curve> curve_index=1
)");
    // The source is the main SFZ file, and its samples are found through default_path.
    return folder.getChildFile ("main.sfz");
}

class SfzImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ImportOptions options;
        options.source = writeInstrument (sources.get());
        imported = std::make_unique<ImportedLibrary> (options);
        ASSERT_TRUE (imported->load());
    }

    // Velocity 100 and a quarter second are the defaults. Tests that listen later pass their own
    // length.
    juce::AudioBuffer<float> play (int key, int velocity = 100, int frames = quarterSecond, int offAt = -1)
    {
        juce::MidiBuffer midi;
        addNote (midi, key, velocity, 0, offAt);
        return imported->render (midi, frames);
    }

    quorvane::test::TemporaryFolder sources;
    std::unique_ptr<ImportedLibrary> imported;
};

struct NoteCase
{
    const char* label;
    int key, velocity;
    int listenAt;  // frame
    double expected;
};

TEST_F (SfzImport, EachRegionPlaysOnItsKeysAndVelocities)
{
    const NoteCase cases[] = {
        { "lower velocity layer at the key centre", 48, 40, 480, 200.0 },
        { "upper velocity layer", 48, 100, 480, 300.0 },
        { "two semitones above the centre", 50, 40, 480, 200.0 * std::pow (2.0, 2.0 / 12.0) },
        { "FLAC sample", 63, 100, 480, 500.0 },
        { "offset skips to the second half", 66, 100, 480, 700.0 },
        { "loop points of the region hold the sound past its end", 67, 100, halfSecond, 400.0 },
        { "loop points of the WAV file", 68, 100, halfSecond, 300.0 },
        { "loop markers of the AIFF file", 72, 100, halfSecond, 600.0 },
        { "#include with a #define", 52, 100, 480, 400.0 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Renders one second so that listening at halfSecond still falls inside the buffer.
        const auto audio = play (c.key, c.velocity, sampleRate);
        // The expected frequency is always among the candidates. For key 50 it is 200 × 2^(2/12),
        // about 224.5 Hz.
        const double frequencies[] = { 200.0, 300.0, 400.0, 500.0, 700.0, c.expected };
        double loudest = 0.0, power = -1.0;
        for (auto f : frequencies)
            if (auto p = powerAt (audio, 0, c.listenAt, 4800, f) + powerAt (audio, 1, c.listenAt, 4800, f); p > power)
                loudest = f, power = p;
        EXPECT_EQ (loudest, c.expected);
        // Without this floor, a silent render would still name the first candidate as loudest.
        EXPECT_GT (power, 1e-3);
    }
}

TEST_F (SfzImport, AnAiffFileWhoseLoopIsOffEndsWithItsSample)
{
    // noloop.aif has 12000 frames and a loop of type 0, so it must sound early and be silent by
    // frame 24000.
    const auto audio = play (73, 100, sampleRate);
    EXPECT_GT (rms (audio, 0, 480, 4800), 0.05);
    EXPECT_LT (rms (audio, 0, halfSecond, 4800), 1e-4);
    const auto& regions = imported->instrument->sounds;
    // The region on key 72 is fileloop.aif. Its end marker at 9600 must become loopEnd 9599, which
    // matches the inclusive end in fileloop.wav.
    EXPECT_TRUE (std::any_of (regions.begin(), regions.end(), [] (auto& sound) { return sound.keyFrom == 72 && sound.layers.at (0).samples.at (0).loopStart == 4800
                                                                                        && sound.layers.at (0).samples.at (0).loopEnd == 9599; }))
        << "the end marker stands after the loop's last frame";
}

TEST_F (SfzImport, VolumeAndPanScaleTheSides)
{
    // Key 63 is the same FLAC sample with no pan or volume, so it serves as the reference level.
    const auto reference = play (63);
    const auto panned = play (62);
    EXPECT_LT (rms (panned, 0, 0, 4800), 1e-4) << "pan=100 leaves only the right side";
    // The panned note's right side is compared with the centred note's right side. A ratio of 0.5
    // therefore leaves all of the drop to the -6.0206 dB volume.
    EXPECT_NEAR (rms (panned, 1, 0, 4800) / rms (reference, 1, 0, 4800), 0.5, 0.01) << "volume -6 dB";
}

TEST_F (SfzImport, RoundRobinChokeAndReleaseEnvelope)
{
    // The processor keeps its state between renders, so three plays of key 64 step through
    // seq_position 1, 2 and back to 1.
    EXPECT_EQ (loudestOf (play (64), 480, 4800, { 200.0, 300.0 }), 200.0);
    EXPECT_EQ (loudestOf (play (64), 480, 4800, { 200.0, 300.0 }), 300.0);
    EXPECT_EQ (loudestOf (play (64), 480, 4800, { 200.0, 300.0 }), 200.0);

    juce::MidiBuffer choke;
    addNote (choke, 70, 100, 0);
    addNote (choke, 71, 100, sampleRate / 10);
    const auto choked = imported->render (choke, sampleRate);
    const auto ringing = play (70, 100, sampleRate);
    // Frame 45000 is about 0.94 s in. The two-second long700 sample still rings there unless key
    // 71 choked it.
    EXPECT_LT (powerAt (choked, 0, 45000, 2400, 700.0), powerAt (ringing, 0, 45000, 2400, 700.0) * 1e-3) << "group=1 off_by=1";

    // ampeg_release 0.5 s: the looped note fades over half a second after its note-off at 0.1 s.
    const auto released = play (67, 100, sampleRate, sampleRate / 10);
    // Key 67 loops, so only the release after the note-off at 0.1 s can end it. At 0.25 s it is
    // 0.15 s into the fade.
    EXPECT_GT (powerAt (released, 0, sampleRate / 4, 2400, 400.0), 1e-3);
    // At 0.75 s, 0.15 s have passed since the half-second release ended.
    EXPECT_LT (powerAt (released, 0, 3 * sampleRate / 4, 2400, 400.0), 1e-9);
}

TEST_F (SfzImport, UnmappedOpcodesHeadersAndReleaseTriggersAreListedWithCounts)
{
    // The release-triggered region is counted as dropped rather than imported, and each filter
    // opcode is counted once.
    EXPECT_EQ (imported->instrument->dropped, (std::map<juce::String, int> { { "header <curve>", 1 },
                                                                             { "opcode cutoff", 1 },
                                                                             { "opcode fil_type", 1 },
                                                                             { "region with trigger=release", 1 } }));
    // The global ampeg_release becomes the instrument's release time.
    EXPECT_EQ (imported->instrument->envelope.releaseTime, 0.5f);
}

TEST (SfzKeyswitches, LastSwitchKeyChoosesTheSoundSetAndUnswitchedRegionsPlayInEvery)
{
    quorvane::test::TemporaryFolder sources;
    writeSine (sources.child ("a200.wav"), 200.0);
    writeSine (sources.child ("a300.wav"), 300.0);
    writeSine (sources.child ("a500.wav"), 500.0);
    // The switch range is keys 24 to 26, and key 25 is active until another switch key is played.
    sources.child ("switch.sfz").replaceWithText ("<global> sw_lokey=24 sw_hikey=26 sw_default=25\n"
                                                  "<region> sw_last=24 sw_label=Soft key=60 sample=a200.wav\n"
                                                  "<region> sw_last=25 key=60 sample=a300.wav\n"
                                                  "<region> key=61 sample=a500.wav\n");
    ImportOptions options;
    options.source = sources.child ("switch.sfz");
    ImportedLibrary imported (options);
    ASSERT_TRUE (imported.load());

    // Notes fall 480 frames apart starting at frame 480, so a switch key always comes before the
    // note it affects.
    auto listen = [&] (std::vector<int> keys) {
        juce::MidiBuffer midi;
        int at = 0;
        for (auto key : keys)
            addNote (midi, key, 100, at += 480);
        return imported.render (midi, quarterSecond);
    };
    // Listening at 2400 frames, after the note at frame 480, with no switch played yet.
    EXPECT_EQ (loudestOf (listen ({ 60 }), 2400, 4800, { 200.0, 300.0 }), 300.0) << "sw_default plays first";
    EXPECT_EQ (loudestOf (listen ({ 24, 60 }), 2400, 4800, { 200.0, 300.0 }), 200.0) << "after key 24";
    // The render before this one played switch 24, and the active set carries over to this render.
    // Key 61 has no sw_last and sounds in it.
    EXPECT_EQ (loudestOf (listen ({ 61 }), 2400, 4800, { 200.0, 500.0 }), 500.0) << "unswitched region, set 24";
    EXPECT_EQ (loudestOf (listen ({ 25, 61 }), 2400, 4800, { 300.0, 500.0 }), 500.0) << "unswitched region, set 25";
    // Two sound sets, one for each sw_last value the regions use. sw_label gives the set for key
    // 24 its name.
    ASSERT_EQ (imported.instrument->keyswitches.size(), 2u);
    EXPECT_EQ (imported.instrument->keyswitches[1].name, "Soft");
}
}  // namespace
