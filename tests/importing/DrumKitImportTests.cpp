// A tiny drum kit, written by the test, is imported and played: each mapping of the kit document is
// checked by what the loaded bin sounds like.

#include "ImportFixtures.h"

using namespace importfixtures;

namespace
{
// Each sample is a sine at its own frequency, so the frequency that dominates a render tells which
// sample the importer mapped to a key and velocity.
constexpr double kickSoft = 200.0, kickHard = 300.0, snare = 500.0, closedHat = 400.0, openHat = 700.0, tom = 250.0;

// Builds one layer element: min and max are the velocity range as fractions of full velocity, and
// pitch is in semitones. The defaults give a full-range layer at unit gain with no shift.
juce::String layer (const char* file, double min = 0.0, double max = 1.0, double gain = 1.0, double pitch = 0.0)
{
    return juce::String ("<layer><filename>") + file + "</filename><min>" + juce::String (min) + "</min><max>" + juce::String (max)
           + "</max><gain>" + juce::String (gain) + "</gain><pitch>" + juce::String (pitch) + "</pitch></layer>";
}

// Settings come before the layers, so instrument-level elements such as volume, pan, muteGroup and
// midiOutNote sit beside the layer list inside the same instrument element.
juce::String instrument (int id, const char* name, const juce::String& settings, const juce::String& layers)
{
    return "<instrument><id>" + juce::String (id) + "</id><name>" + name + "</name>" + settings + layers + "</instrument>";
}

// Kick on 36 (two velocity layers), snare on its own note 40 panned hard left, a quieter centred copy,
// a rim with a quiet layer, two hats in one mute group (the open one stops on note-off) and a tom whose
// layer is an octave up. Instruments without a note take the free keys from 36: 37, 38, 39, 41, 42.
juce::File writeKit (const juce::File& folder)
{
    // Every sample uses the default half-second length except the open hat. The open hat lasts two
    // seconds so that it is still ringing when the choke and stop-note checks listen at 0.2 s.
    writeSine (folder.getChildFile ("kick-soft.wav"), kickSoft);
    writeSine (folder.getChildFile ("kick-hard.wav"), kickHard);
    writeSine (folder.getChildFile ("snare.wav"), snare);
    writeSine (folder.getChildFile ("closed.wav"), closedHat);
    writeSine (folder.getChildFile ("open.wav"), openHat, 2 * sampleRate);
    writeSine (folder.getChildFile ("tom.wav"), tom);
    // The kit document lists its instruments in id order. That order decides which free keys the
    // instruments without a MIDI note receive.
    const juce::String kit =
        "<drumkit_info><name>Tiny Kit</name><author>Test</author><license>Free to use</license><instrumentList>"
        + instrument (0, "Kick", "<volume>1</volume>", layer ("kick-soft.wav", 0.0, 0.5) + layer ("kick-hard.wav", 0.5, 1.0))
        + instrument (1, "Snare", "<volume>1</volume><pan_L>1</pan_L><pan_R>0</pan_R><midiOutNote>40</midiOutNote>", layer ("snare.wav"))
        + instrument (2, "Snare Quiet", "<volume>0.5</volume><pan>0</pan>", layer ("snare.wav"))
        + instrument (3, "Rim", "<volume>1</volume>", layer ("snare.wav", 0.0, 1.0, 0.25))
        + instrument (4, "Closed Hat", "<muteGroup>1</muteGroup>", layer ("closed.wav"))
        + instrument (5, "Open Hat", "<muteGroup>1</muteGroup><isStopNote>true</isStopNote>", layer ("open.wav"))
        + instrument (6, "Tom", "<randomPitchFactor>0.2</randomPitchFactor>", layer ("tom.wav", 0.0, 1.0, 1.0, 12.0))
        + "</instrumentList></drumkit_info>";
    // The test returns the folder rather than the XML file, so the importer is given a kit folder
    // that holds drumkit.xml beside its samples.
    folder.getChildFile ("drumkit.xml").replaceWithText (kit);
    return folder;
}

// Key 40 is taken by the snare's midiOutNote, so the free keys run 36, 37, 38, 39 and then skip to
// 41 and 42.
constexpr int kickKey = 36, snareQuietKey = 37, rimKey = 38, closedHatKey = 39, snareKey = 40, openHatKey = 41, tomKey = 42;

// Each test imports and loads a fresh copy of the kit in SetUp. If the load fails, the ASSERT
// stops the test before any note is played.
class DrumKitImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ImportOptions options;
        options.source = writeKit (sources.child ("Tiny Kit"));
        imported = std::make_unique<ImportedLibrary> (options);
        ASSERT_TRUE (imported->load());
    }

    // Plays a note-on at frame 0 and, when offAt is not negative, a note-off at that frame. The
    // default length is 12000 frames, a quarter of a second.
    juce::AudioBuffer<float> play (int key, int velocity, int frames = sampleRate / 4, int offAt = -1)
    {
        juce::MidiBuffer midi;
        addNote (midi, key, velocity, 0, offAt);
        return imported->render (midi, frames);
    }

    quorvane::test::TemporaryFolder sources;
    std::unique_ptr<ImportedLibrary> imported;
};

struct SampleCase
{
    const char* label;
    int key, velocity;
    double expected;
};

TEST_F (DrumKitImport, EachKeyPlaysItsInstrumentsSampleForTheVelocity)
{
    const SampleCase cases[] = {
        { "soft kick takes the lower layer", kickKey, 40, kickSoft },
        { "hard kick takes the upper layer", kickKey, 100, kickHard },
        { "the kit's own MIDI note", snareKey, 100, snare },
        { "the next free key from 36 in kit order", closedHatKey, 100, closedHat },
        { "a layer pitched up an octave", tomKey, 100, 2 * tom },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto audio = play (c.key, c.velocity);
        // This checks that the left channel is audible over the first 0.1 s (4800 frames).
        EXPECT_GT (rms (audio, 0, 0, 4800), 0.01);
        // Listening starts 480 frames (10 ms) in to skip the onset. Velocity 40 is about 0.31 of
        // full, below the 0.5 split, so it reaches kick-soft; velocity 100 is about 0.79, so it
        // reaches kick-hard.
        EXPECT_EQ (loudestOf (audio, 480, 4800, { kickSoft, kickHard, snare, closedHat, openHat, tom, 2 * tom }), c.expected);
    }
}

TEST_F (DrumKitImport, VolumeLayerGainAndPanScaleTheSides)
{
    const auto full = play (snareKey, 100);
    const auto quiet = play (snareQuietKey, 100);
    const auto rim = play (rimKey, 100);
    // Channel 0 of the hard-left snare is the reference that every other level is measured
    // against.
    const double reference = rms (full, 0, 0, 4800);
    ASSERT_GT (reference, 0.01);
    // pan_L 1 with pan_R 0 must leave the right channel practically silent.
    EXPECT_LT (rms (full, 1, 0, 4800), 1e-4) << "pan_R 0 leaves only the left side";
    // The quiet copy is compared with the hard-left snare's left side. A ratio of exactly 0.5
    // therefore also requires the centred pan to keep each side at the same per-side level as the
    // hard pan.
    EXPECT_NEAR (rms (quiet, 0, 0, 4800) / reference, 0.5, 0.01) << "volume 0.5";
    EXPECT_NEAR (rms (quiet, 1, 0, 4800), rms (quiet, 0, 0, 4800), 1e-4) << "centred";
    // The rim instrument has volume 1, so only its layer's gain of 0.25 should lower it.
    EXPECT_NEAR (rms (rim, 0, 0, 4800) / reference, 0.25, 0.01) << "layer gain 0.25";
}

TEST_F (DrumKitImport, MuteGroupChokesAndOnlyStopNotesEndOnNoteOff)
{
    // 9600 frames. The window from 9600 to 14400 starts 0.1 s after the events at frame 4800.
    const int later = sampleRate / 5;  // listen well after the 0.1 s events and a short release
    // Measures only the open hat's 700 Hz on the left channel, so a closed hat still sounding at
    // 400 Hz does not count.
    auto openPower = [&] (const juce::AudioBuffer<float>& audio) { return powerAt (audio, 0, later, 4800, openHat); };

    // The open hat plays alone with no note-off, giving the level a ringing hat reaches in the
    // listening window.
    const auto ringing = play (openHatKey, 100, sampleRate / 2);
    ASSERT_GT (openPower (ringing), 1e-3);

    juce::MidiBuffer choke;
    addNote (choke, openHatKey, 100, 0);
    // The closed hat strikes at 0.1 s, in the same mute group as the open hat.
    addNote (choke, closedHatKey, 100, sampleRate / 10);
    // A factor of 1e-3 in power means the open hat must fall at least 30 dB below its free-ringing
    // level.
    EXPECT_LT (openPower (imported->render (choke, sampleRate / 2)), openPower (ringing) * 1e-3) << "closed hat chokes the open one";

    // The open hat is marked isStopNote, so its own note-off at 0.1 s must cut it.
    EXPECT_LT (openPower (play (openHatKey, 100, sampleRate / 2, sampleRate / 10)), openPower (ringing) * 1e-3) << "stop note";
    const auto kick = play (kickKey, 100, sampleRate / 2, sampleRate / 10);
    // At velocity 100 the kick plays its hard layer at 300 Hz. The kick has no isStopNote, so its
    // half-second sample must still sound at 0.2 s despite the note-off at 0.1 s.
    EXPECT_GT (powerAt (kick, 0, later, 4800, kickHard), 1e-3) << "one-shot plays on after note-off";
}

TEST_F (DrumKitImport, DroppedFeaturesAreCounted)
{
    // Only the tom sets randomPitchFactor, so it is the single unmapped feature and is counted
    // once. Every other element of the kit must have been mapped.
    EXPECT_EQ (imported->instrument->dropped, (std::map<juce::String, int> { { "random pitch (randomPitchFactor)", 1 } }));
}
}  // namespace
