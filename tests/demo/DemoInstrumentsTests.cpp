// The demo instruments are written into a temporary library folder once and read back the way the
// plug-in reads them: both forms of both bins, their setup and layout documents, the pattern file and
// the demo song.

#include "bins/SampleBin.h"
#include "definitions/PatchBankConfigurator.h"
#include "patterns/PatternDefinition.h"
#include "demo/DemoDrums.h"
#include "demo/DemoInstruments.h"
#include "demo/DemoKeys.h"
#include "demo/DemoSong.h"
#include "support/JuceTestEnvironment.h"
#include "ui/UIConfigurator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

namespace
{
using quorvane::test::TemporaryFolder;

// One of the four on-disk shapes under test: an instrument name paired with whether it is read
// from its folder or from its packed file.
struct Form
{
    const char* instrument;
    bool isFolder;
};

// Lists both forms of both demo instruments, so any test that loops over it covers four cases.
const Form allForms[] = { { DemoInstruments::keysName, true },
                          { DemoInstruments::keysName, false },
                          { DemoInstruments::drumsName, true },
                          { DemoInstruments::drumsName, false } };

// All tests in the suite share one library. It is written once before the first test and kept
// until the last test finishes.
class DemoInstrumentsTest : public ::testing::Test
{
protected:
    // Runs once before any test in the suite. A failed write is not asserted here; it is stored in
    // written and writeMessages so that each test fails in SetUp with the error messages.
    static void SetUpTestSuite()
    {
        library = std::make_unique<TemporaryFolder>();
        ErrorInfo errors;
        written = DemoInstruments::writeAll (library->get(), errors);
        writeMessages = errors.messages.joinIntoString ("\n");
    }
    // Destroys the shared TemporaryFolder object after the suite's last test.
    static void TearDownTestSuite() { library.reset(); }

    // A fatal assertion in SetUp stops the test body. No test then reads a library that failed to
    // write.
    void SetUp() override { ASSERT_TRUE (written) << writeMessages; }

    // Maps a form to the path that the plug-in would read: folderOf for folders, packedOf for
    // packed files.
    static juce::File pathOf (const Form& form)
    {
        return form.isFolder ? DemoInstruments::folderOf (library->get(), form.instrument)
                             : DemoInstruments::packedOf (library->get(), form.instrument);
    }

    // Checks are EXPECT rather than ASSERT because gtest's fatal assertions only compile in
    // functions returning void. A failed read is still reported, and the bin is returned anyway.
    static std::unique_ptr<SampleBin> readBin (const Form& form)
    {
        auto bin = std::make_unique<SampleBin>();
        ErrorInfo errors;
        bin->read (pathOf (form).getFullPathName(), form.isFolder, errors);
        EXPECT_TRUE (bin->isReady());
        EXPECT_EQ (errors.messages.joinIntoString ("\n"), "");
        return bin;
    }

    // Static so the folder outlives each test fixture instance and is shared across the suite.
    static std::unique_ptr<TemporaryFolder> library;
    static bool written;
    static juce::String writeMessages;
};

// The static members need definitions outside the class. written starts false until SetUpTestSuite
// sets it.
std::unique_ptr<TemporaryFolder> DemoInstrumentsTest::library;
bool DemoInstrumentsTest::written = false;
juce::String DemoInstrumentsTest::writeMessages;

// Builds the trace label, for example the keys name followed by " (folder)", so failures inside
// loops name their form.
std::string describe (const Form& form)
{
    return std::string (form.instrument) + (form.isFolder ? " (folder)" : " (packed)");
}

// Power of one frequency in a stretch of audio (Goertzel).
double powerAt (const float* data, int frames, double frequency, double sampleRate)
{
    // Goertzel coefficient 2·cos(2πf/fs). For f equal to a quarter of the sample rate it is 0, and
    // the recurrence reduces to current = x − beforePrevious.
    const double coefficient = 2.0 * std::cos (juce::MathConstants<double>::twoPi * frequency / sampleRate);
    double previous = 0.0, beforePrevious = 0.0;
    for (int i = 0; i < frames; ++i)
    {
        // Second-order recurrence s[n] = x[n] + c·s[n−1] − s[n−2], run over every frame.
        const double current = data[i] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    // Squared magnitude of the DFT term at the frequency. It scales with the number of frames, so
    // callers compare only powers taken over the same stretch. With zero frames it returns 0.
    return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

// Decodes a folder sample as AIFF from its file path. The reader takes ownership of the
// FileInputStream it is given.
juce::AudioBuffer<float> decodeFolderSample (const SampleBinSample& sample)
{
    juce::AiffAudioFormat aiff;
    std::unique_ptr<juce::AudioFormatReader> reader (
        aiff.createReaderFor (new juce::FileInputStream (juce::File (sample.getFilePath())), true));
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    // Reads every frame from the start into the buffer, one channel per buffer channel.
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}
}  // namespace

TEST_F (DemoInstrumentsTest, EveryFormReadsCleanlyWithItsSetupLayoutAndSamples)
{
    for (auto& form : allForms)
    {
        SCOPED_TRACE (describe (form));
        SampleBin libraryView;
        Instrument instrument;
        ErrorInfo errors;
        // Reads the instrument description through a separate SampleBin, apart from the full read
        // done by readBin below.
        ASSERT_TRUE (libraryView.readLibraryMetaData (pathOf (form).getFullPathName(), instrument, form.isFolder, errors));
        EXPECT_EQ (instrument.name, form.instrument);
        // Only the drums instrument is expected to play patterns.
        EXPECT_EQ (instrument.playsPatterns, juce::String (form.instrument) == DemoInstruments::drumsName);

        auto bin = readBin (form);
        EXPECT_EQ (bin->getName(), form.instrument);
        PatchBank bank;
        // Errors from both the setup and the layout reads collect in the same ErrorInfo and are
        // checked once, after both.
        PatchBankConfigurator::readPatchBank (bin->getSetupRoot(), bank, errors);
        auto layouts = UIConfigurator::readUIConfigurations (bin->getUIRoot(), bin.get(), errors);
        EXPECT_EQ (errors.messages.joinIntoString ("\n"), "");
        ASSERT_NE (layouts, nullptr);
        EXPECT_FALSE (bank.patches.empty());
        // Each patch must have a layout of the same name. The returned configuration is
        // dereferenced directly.
        for (auto& patch : bank.patches)
            EXPECT_EQ (layouts->getUIConfiguration (patch.name)->name.toStdString(), patch.name);

        // Every sample that the setup names is in the bin, and the bin holds no sample nobody uses.
        std::set<juce::String> named;
        // The set removes duplicates when several layers name one sample. Every named sample must
        // be found in the bin, and the set's size must equal the bin's sample count, so the bin
        // holds nothing unnamed.
        for (auto& [soundName, sound] : bank.sounds)
            for (auto& layer : sound.velocityLayers)
                for (auto& sample : layer.samples)
                {
                    named.insert (sample.sample);
                    EXPECT_NE (bin->getSample (sample.sample), nullptr) << sample.sample;
                }
        EXPECT_EQ (named.size(), bin->getSamples().size());
    }
}

// Compares the packed bytes of each sample with the 16-bit values decoded from the folder's AIFF
// files.
TEST_F (DemoInstrumentsTest, PackedFormHoldsTheFolderSamplesByteForByte)
{
    for (auto* name : { DemoInstruments::keysName, DemoInstruments::drumsName })
    {
        SCOPED_TRACE (name);
        auto folder = readBin ({ name, true });
        auto packed = readBin ({ name, false });
        ASSERT_EQ (folder->getSamples().size(), packed->getSamples().size());

        juce::FileInputStream packedFile (DemoInstruments::packedOf (library->get(), name));
        for (auto& folderSample : folder->getSamples())
        {
            SCOPED_TRACE (folderSample->getName());
            auto* packedSample = packed->getSample (folderSample->getName());
            ASSERT_NE (packedSample, nullptr);
            EXPECT_EQ (packedSample->getSampleRate(), folderSample->getSampleRate());
            EXPECT_EQ (packedSample->getNumChannels(), folderSample->getNumChannels());
            // Packed samples are always expected at 16 bits, whatever depth the folder holds.
            EXPECT_EQ (packedSample->getBitsPerSample(), 16);
            ASSERT_EQ (packedSample->getLengthInSamples(), folderSample->getLengthInSamples());

            // The packed data are the folder's 16-bit values, big-endian.
            auto audio = decodeFolderSample (*folderSample);
            juce::MemoryBlock bytes;
            packedFile.setPosition (packedSample->getDataOffset());
            // Reads exactly the sample's data size at its offset. A short read fails the sample
            // before any decoding.
            ASSERT_EQ (packedFile.readIntoMemoryBlock (bytes, (ssize_t) packedSample->getSizeInBytes()), (size_t) packedSample->getSizeInBytes());
            auto* data = static_cast<const juce::uint8*> (bytes.getData());
            int mismatches = 0;
            for (int frame = 0; frame < audio.getNumSamples(); ++frame)
            {
                // High byte first. For example, bytes 0xFF 0x38 give 0xFF38, which casts to int16
                // −200.
                auto value = (juce::int16) ((data[2 * frame] << 8) | data[2 * frame + 1]);
                // Only channel 0 is compared. Scaling the normalised float by 32768 and rounding
                // recovers the integer; −200/32768 gives back −200.
                mismatches += std::lround (audio.getSample (0, frame) * 32768.0f) != value;
            }
            EXPECT_EQ (mismatches, 0);
        }
    }
}

// Checks the loop points and spectral content of every keys sample, across both sound sets, both
// root keys, every velocity layer and every round robin.
TEST_F (DemoInstrumentsTest, KeysSamplesLoopSeamlesslyAndCarryTheirMarkerHarmonic)
{
    auto bin = readBin ({ DemoInstruments::keysName, true });
    PatchBank bank;
    ErrorInfo errors;
    PatchBankConfigurator::readPatchBank (bin->getSetupRoot(), bank, errors);

    for (auto soundSet : { DemoKeys::glassSoundSet, DemoKeys::reedSoundSet })
        for (auto rootKey : { DemoKeys::lowRootKey, DemoKeys::highRootKey })
        {
            // at throws if the setup lacks the expected sound, which fails the test.
            auto& sound = bank.sounds.at (DemoKeys::soundName (soundSet, rootKey).toStdString());
            for (size_t layer = 0; layer < sound.velocityLayers.size(); ++layer)
                for (size_t roundRobin = 0; roundRobin < sound.velocityLayers[layer].samples.size(); ++roundRobin)
                {
                    auto& loop = sound.velocityLayers[layer].samples[roundRobin];
                    SCOPED_TRACE (loop.sample);
                    EXPECT_EQ (loop.sample, DemoKeys::sampleName (soundSet, rootKey, (int) layer, (int) roundRobin).toStdString());
                    auto audio = decodeFolderSample (*bin->getSample (loop.sample));
                    auto* data = audio.getReadPointer (0);

                    // A forward loop over a steady stretch that ends before the sample does: the frames
                    // after the loop end repeat those after its start, so the wrap is seamless.
                    ASSERT_EQ (loop.loopMode, SampleLoopDefinition::forward);
                    ASSERT_LT (loop.loopStart, loop.loopEnd);
                    // Keeps the 16 frames after the loop end inside the sample, so the comparison
                    // below reads no further than the audio.
                    ASSERT_LT (loop.loopEnd + 16, audio.getNumSamples());
                    // Exact float equality: the 16 frames after the loop start must match the 16
                    // after the loop end.
                    for (int i = 0; i < 16; ++i)
                        ASSERT_EQ (data[loop.loopStart + i], data[loop.loopEnd + i]) << i;

                    // Within the loop the documented marker is the strongest of the candidate harmonics.
                    const auto frequency = DemoKeys::synthesisedFrequency (rootKey);
                    const int marker = DemoKeys::markerHarmonic (soundSet, (int) layer, (int) roundRobin);
                    // Both powers use the same loop length, so their ratio compares harmonics
                    // fairly.
                    const int length = loop.loopEnd - loop.loopStart;
                    // Each candidate harmonic from 2 to 11 other than the marker must be more than
                    // 100 times weaker (20 dB) than the marker.
                    for (int harmonic = 2; harmonic <= 11; ++harmonic)
                        if (harmonic != marker)
                            EXPECT_GT (powerAt (data + loop.loopStart, length, marker * frequency, DemoKeys::sampleRate),
                                       100.0 * powerAt (data + loop.loopStart, length, harmonic * frequency, DemoKeys::sampleRate))
                                << "harmonic " << harmonic;
                }
        }
}

// Writes the demo song into the shared library, then reads it back as a MIDI file with one track.
TEST_F (DemoInstrumentsTest, DemoSongFileHoldsEveryNoteAtItsTime)
{
    auto file = library->child ("song.mid");
    ErrorInfo errors;
    ASSERT_TRUE (DemoInstruments::writeDemoSong (file, errors));

    juce::MidiFile midi;
    juce::FileInputStream in (file);
    ASSERT_TRUE (midi.readFrom (in));
    ASSERT_EQ (midi.getNumTracks(), 1);
    // Converts timestamps to seconds. From here on, the Note fields named in quarters hold
    // seconds, matched against secondsAt of the expected quarters.
    midi.convertTimestampTicksToSeconds();
    auto& track = *midi.getTrack (0);

    std::vector<DemoSong::Note> found;
    for (auto* event : track)
        if (event->message.isNoteOn())
        {
            // A note-on without a matched note-off fails the test, since the length comes from the
            // pair.
            auto* off = event->noteOffObject;
            ASSERT_NE (off, nullptr);
            found.push_back ({ event->message.getTimeStamp(), off->message.getTimeStamp() - event->message.getTimeStamp(),
                               event->message.getNoteNumber(), event->message.getVelocity() });
        }

    auto expected = DemoSong::notes();
    ASSERT_EQ (found.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        // Notes are compared by index, so their order in the track must match DemoSong::notes().
        // Times must agree within a microsecond.
        EXPECT_NEAR (found[i].startQuarter, DemoSong::secondsAt (expected[i].startQuarter), 1.0e-6) << i;
        EXPECT_NEAR (found[i].lengthQuarters, DemoSong::secondsAt (expected[i].lengthQuarters), 1.0e-6) << i;
        EXPECT_EQ (found[i].key, expected[i].key) << i;
        EXPECT_EQ (found[i].velocity, expected[i].velocity) << i;
    }
}

// Reads the drum pattern file and checks its keys, structure and steps.
TEST_F (DemoInstrumentsTest, DrumPatternFilesOfBothFormsReadCleanlyAndPlayOnlyKitKeys)
{
    const auto patternFile = juce::String (DemoInstruments::drumsName) + ".ptn";
    // Two copies are read: one inside the drums folder and one at the library's top level next to
    // the packed file.
    for (auto& file : { DemoInstruments::folderOf (library->get(), DemoInstruments::drumsName).getChildFile (patternFile),
                        library->child (patternFile) })
    {
        SCOPED_TRACE (file.getFullPathName());
        PatternsDefinition patterns;
        patterns.filePath = file.getFullPathName();
        ErrorInfo errors;
        patterns.readFile (errors);
        EXPECT_EQ (errors.messages.joinIntoString ("\n"), "");
        EXPECT_EQ (patterns.key, DemoDrums::patternKey);
        EXPECT_EQ (patterns.stopKey, DemoDrums::stopKey);
        EXPECT_EQ (patterns.muteKey, DemoDrums::muteKey);
        ASSERT_EQ (patterns.genres.size(), 1u);
        auto& genre = patterns.genres[0];
        EXPECT_EQ (genre.key, DemoDrums::genreKey);
        ASSERT_EQ (genre.styles.size(), 1u);
        auto& style = genre.styles[0];
        EXPECT_EQ (style.key, DemoDrums::styleKey);
        ASSERT_EQ (style.parts.size(), 2u);
        EXPECT_EQ (style.parts[0].key, DemoDrums::beatPartKey);
        EXPECT_EQ (style.parts[1].key, DemoDrums::fillPartKey);
        EXPECT_EQ (style.parts[0].variants.size(), 2u);

        // Control keys lie outside the kit; every step that sounds plays a key of the kit.
        const std::set<int> kit { DemoDrums::kickKey, DemoDrums::snareKey, DemoDrums::clapKey,
                                  DemoDrums::closedHatKey, DemoDrums::openHatKey };
        // Pattern, stop, mute, genre, style and part keys all lie below the kit's lowest key, so
        // no control key also sounds a drum.
        for (int key : { patterns.key, patterns.stopKey, patterns.muteKey, genre.key, style.key, style.parts[0].key, style.parts[1].key })
            EXPECT_LT (key, DemoDrums::lowestKey);
        int sounding = 0;
        for (auto& part : style.parts)
            for (auto& variant : part.variants)
            {
                // Every variant must be a step list, not MIDI.
                EXPECT_FALSE (variant.midi);
                EXPECT_EQ (variant.beats, DemoDrums::stepsPerBar);
                for (auto& track : variant.tracks)
                {
                    // Each track holds exactly one step per step of the bar.
                    EXPECT_EQ ((int) track.beatList.size(), DemoDrums::stepsPerBar);
                    for (auto& step : track.beatList)
                        if (step.isSounding())
                        {
                            ++sounding;
                            EXPECT_EQ (kit.count (step.note), 1u) << step.note;
                        }
                }
            }
        // Ensures at least one step sounds, so the kit check above could not pass with no steps to
        // check.
        EXPECT_GT (sounding, 0);
    }
}
