// Rendering cost of the sampler engine per voice and output sample, beside two references on the
// same sample data and note load:
//   Engine      N notes of the sampler: two crossfaded velocity layers of looped stereo samples,
//               the envelope ramping on every sample (a 20 s decay), 48 kHz, blocks of 128.
//   BareLoop    the same two heads per note as a bare loop: linear interpolation of a stereo sample
//               at a fractional position, times a per-sample gain, added into a stereo buffer.
//   JuceSampler juce::Synthesiser with juce::SamplerVoice and juce::SamplerSound: two voices per
//               note, one per layer sample.
// The samples are five seconds long and 32 of them are in use (about 60 MB per copy), so the data
// does not stay in cache. After the runs a table gives ns per voice-sample (one voice = one note
// with both layers), the ratios and how many such voices one core renders in real time.

#include "support/ParameterHost.h"
#include "definitions/PatchDefinition.h"
#include "definitions/SoundDefinition.h"
#include "processor/DataContainer.h"
#include "sampler/Sampler.h"
#include "sampler/Sound.h"
#include "sampler/Voice.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;
constexpr int numSampleFiles = 32;
// 240000 frames. Thirty-two stereo float files take 32 × 2 × 240000 × 4 = 61,440,000 bytes.
constexpr int sampleFrames = 5 * 48000;
// The loop stays 1000 frames inside each end, so the bare loop's read of frame + 1 never reaches
// past the data.
constexpr int loopStart = 1000;
constexpr int loopEnd = sampleFrames - 1000;
// 512 × 128 = 65536 samples, about 1.37 s. Even at pitch ratio 2 this uses about 2.73 s of a 5 s
// sample, so JUCE's voices are restarted before they run out.
constexpr int restartEveryBlocks = 512;  // JUCE's voices do not loop: start every note again in time
// The soft layer fades out between 0.5 and 0.7 while the loud layer starts at 0.5, so at 0.6 both
// layers sound.
constexpr float noteVelocity = 0.6f;     // inside both crossfade windows

// (note × 7) % 25 spans 0 to 24, giving keys 48 to 72, up to an octave either side of the centre
// note 60. Note 0 plays 48, note 1 plays 55, and note 4 plays 51.
int noteKey (int note) { return 48 + (note * 7) % 25; }  // pitch ratios 0.5 to 2
// Sixteen pairs; pair p uses files 2p and 2p + 1, so notes 16 apart read the same data.
int layerPair (int note) { return note % (numSampleFiles / 2); }

// The sample data shared by every benchmark: stereo noise, different in every file.
const std::vector<std::unique_ptr<juce::AudioBuffer<float>>>& sampleFiles()
{
    // Seed 7 makes every run and every rig use identical noise.
    static const auto files = [] {
        std::vector<std::unique_ptr<juce::AudioBuffer<float>>> made;
        juce::Random random (7);
        for (int f = 0; f < numSampleFiles; ++f)
        {
            auto buffer = std::make_unique<juce::AudioBuffer<float>> (2, sampleFrames);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < sampleFrames; ++i)
                    buffer->setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);
            made.push_back (std::move (buffer));
        }
        return made;
    }();
    return files;
}

// Makes startVoice public so the rigs can start voices directly, without sending MIDI.
class BenchSampler : public Sampler
{
public:
    using juce::Synthesiser::startVoice;
    using Sampler::Sampler;
};

// The engine with N notes sounding.
struct EngineRig
{
    explicit EngineRig (int numNotes)
    {
        createPluginParameters (host, data.parameters);
        auto& p = data.parameters;
        writeParameter (*p.attackT, 0.005f);
        writeParameter (*p.holdT, 0.0f);
        writeParameter (*p.decayT, 20.0f);
        writeParameter (*p.sustainDb, 0.5f);
        writeParameter (*p.releaseT, 0.1f);
        // Voices read settings through data, so the rig's own patch must be current before any
        // voice is added.
        data.currentPatch = &patch;

        SampleLoopDefinition loop;
        loop.loopMode = SampleLoopDefinition::forward;
        loop.loopStart = loopStart;
        loop.loopEnd = loopEnd;
        // One sound per file pair, covering all 128 notes, with the first file as the soft layer
        // and the second as the loud one.
        for (int pair = 0; pair < numSampleFiles / 2; ++pair)
        {
            auto definition = std::make_unique<SoundDefinition>();
            definition->noteRangeFrom = 0;
            definition->noteRangeTo = 127;
            definition->centerNote = 60;
            definition->xFade = true;
            VelocityLayerDefinition soft, loud;
            soft.velocityFrom = 0.0f, soft.velocityTo = 0.5f, soft.xFadeVelocityTo = 0.7f;
            loud.velocityFrom = 0.5f, loud.velocityTo = 1.0f, loud.xFadeVelocityTo = 1.0f;
            definition->addVelocityLayerDefinition (soft);
            definition->addVelocityLayerDefinition (loud);

            // Handed to the sampler's reference-counted sound list by addSound. The raw pointers
            // in sounds are for startAll only.
            auto* sound = new Sound (definition.get(), pair + 1);
            for (int layer = 0; layer < 2; ++layer)
            {
                auto& velocityLayer = sound->addVelocityLayer (std::make_unique<VelocityLayer>());
                auto& zone = velocityLayer.addZone (std::make_unique<Zone> (nullptr, loop));
                zone.setAudio (sampleFiles()[(size_t) (2 * pair + layer)].get(), sampleRate, sampleFrames);
            }
            sounds.push_back (sound);
            definitions.push_back (std::move (definition));
            sampler.addSound (sound);
        }

        // Set before the voices are added, so each voice takes this rate when
        // juce::Synthesiser::addVoice adds it.
        sampler.setCurrentPlaybackSampleRate (sampleRate);
        for (int i = 0; i < numNotes; ++i)
            sampler.addVoice (new Voice (&data));
        startAll();
    }

    // Called at construction and every restartEveryBlocks blocks. Each voice is stopped without a
    // tail and reset, its fields are set, and it is then restarted on note noteKey(i) with sound
    // layerPair(i), matching the other rigs' heads.
    void startAll()
    {
        for (int i = 0; i < sampler.getNumVoices(); ++i)
        {
            auto* voice = static_cast<Voice*> (sampler.getVoice (i));
            auto* sound = sounds[(size_t) layerPair (i)];
            voice->stopNote (0.0f, false);
            voice->resetForNote();
            voice->keyNote = voice->playNote = noteKey (i);
            voice->velocity = noteVelocity;
            voice->sound = sound;
            voice->soundLayer = 0;
            sampler.startVoice (voice, sound, 1, noteKey (i), noteVelocity);
        }
    }

    // midi is never filled, so only startAll decides which notes sound. The bus is cleared on
    // every block.
    void render()
    {
        buses[0]->clear();
        sampler.processNextBlockMultiOut (buses, 1, midi, blockSize);
    }

    // Members are destroyed in reverse order, so the sampler and its voices go before the
    // definitions, patch and data they point to.
    quorvane::test::ParameterHost host;
    DataContainer data;
    PatchDefinition patch;
    std::vector<std::unique_ptr<SoundDefinition>> definitions;
    std::vector<Sound*> sounds;
    BenchSampler sampler { &data };
    juce::MidiBuffer midi;
    // A single stereo bus of one block, passed with a bus count of 1.
    std::vector<std::unique_ptr<juce::AudioBuffer<float>>> buses = [] {
        std::vector<std::unique_ptr<juce::AudioBuffer<float>>> made;
        made.push_back (std::make_unique<juce::AudioBuffer<float>> (2, blockSize));
        return made;
    }();
};

// The bare loop on the same heads.
struct BareLoopRig
{
    // One per note and layer, so every note has two heads.
    struct Head
    {
        const float* left;
        const float* right;
        double position;
        double increment;
        float gain;
        float gainStep;
    };

    explicit BareLoopRig (int numNotes) : out (2, blockSize)
    {
        for (int i = 0; i < numNotes; ++i)
            for (int layer = 0; layer < 2; ++layer)
            {
                const auto& file = *sampleFiles()[(size_t) (2 * layerPair (i) + layer)];
                // Pitch ratio 2^((key − 60) / 12): key 72 gives 2.0, key 48 gives 0.5, and key 55
                // gives about 0.749.
                heads.push_back ({ file.getReadPointer (0), file.getReadPointer (1), 0.0,
                                   std::pow (2.0, (noteKey (i) - 60) / 12.0), 0.0f, 0.0f });
            }
        startAll();
    }

    void startAll()
    {
        for (auto& head : heads)
        {
            head.position = 0.0;
            head.gain = 1.0f;
            // Gain falls by 1e-6 per sample. After the 65536 samples between restarts it has
            // reached about 0.934.
            head.gainStep = -1.0e-6f;
        }
    }

    void render()
    {
        out.clear();
        float* outLeft = out.getWritePointer (0);
        float* outRight = out.getWritePointer (1);
        for (auto& head : heads)
        {
            double position = head.position;
            float gain = head.gain;
            for (int i = 0; i < blockSize; ++i)
            {
                // Linear interpolation between two frames: position 10.25 gives frame 10 and
                // fraction 0.25, so the result is s10 + 0.25 × (s11 − s10).
                const int frame = (int) position;
                const float fraction = (float) (position - frame);
                const float l = head.left[frame] + fraction * (head.left[frame + 1] - head.left[frame]);
                const float r = head.right[frame] + fraction * (head.right[frame + 1] - head.right[frame]);
                outLeft[i] += l * gain;
                outRight[i] += r * gain;
                gain += head.gainStep;
                position += head.increment;
                // Subtracts the loop length of 238000 once past loopEnd, so 239000.5 becomes
                // 1000.5.
                if (position > loopEnd)
                    position -= loopEnd - loopStart;
            }
            // Written back so the next block continues where this one stopped.
            head.position = position;
            head.gain = gain;
        }
    }

    std::vector<Head> heads;
    juce::AudioBuffer<float> out;
};

// An in-memory reader, so that juce::SamplerSound can take its copy of a sample file.
class BufferReader : public juce::AudioFormatReader
{
public:
    // Has no input stream and keeps a reference to source, which must outlive the reader.
    explicit BufferReader (const juce::AudioBuffer<float>& source) : juce::AudioFormatReader (nullptr, "memory"), buffer (source)
    {
        sampleRate = 48000.0;
        bitsPerSample = 32;
        // Together with 32 bits per sample, this tells the reader's callers that the int pointers
        // really carry floats.
        usesFloatingPointData = true;
        lengthInSamples = source.getNumSamples();
        numChannels = (unsigned int) source.getNumChannels();
    }

    // Frames past the end read as 0, and destination channels beyond the source repeat its last
    // channel. Null channel pointers are skipped.
    bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile, int numSamples) override
    {
        for (int channel = 0; channel < numDestChannels; ++channel)
        {
            if (destSamples[channel] == nullptr)
                continue;
            auto* dest = reinterpret_cast<float*> (destSamples[channel]) + startOffsetInDestBuffer;
            for (int i = 0; i < numSamples; ++i)
            {
                const auto frame = startSampleInFile + i;
                dest[i] = frame < buffer.getNumSamples() ? buffer.getSample (juce::jmin (channel, buffer.getNumChannels() - 1), (int) frame) : 0.0f;
            }
        }
        return true;
    }

private:
    const juce::AudioBuffer<float>& buffer;
};

class BenchSynthesiser : public juce::Synthesiser
{
public:
    using juce::Synthesiser::startVoice;
};

// JUCE's stock sampler: the sounds are made once (each holds a copy of its sample).
const std::vector<juce::SamplerSound*>& juceSounds()
{
    // Built once for all JuceRig instances; each SamplerSound reads its whole file through the
    // BufferReader.
    static const auto sounds = [] {
        std::vector<juce::SamplerSound*> made;
        juce::BigInteger allNotes;
        allNotes.setRange (0, 128, true);
        for (const auto& file : sampleFiles())
        {
            BufferReader reader (*file);
            // Root note 60, attack 0.005 s, release 0.1 s and a 6 s length limit, which is above
            // the 5 s files, so whole samples are kept.
            made.push_back (new juce::SamplerSound ("bench", reader, allNotes, 60, 0.005, 0.1, 6.0));
            // The extra reference keeps each sound alive when a rig's synthesiser releases it, so
            // the next rig can use it again.
            made.back()->incReferenceCount();  // kept for the whole run
        }
        return made;
    }();
    return sounds;
}

struct JuceRig
{
    explicit JuceRig (int numNotes) : out (2, blockSize)
    {
        synth.setCurrentPlaybackSampleRate (sampleRate);
        for (auto* sound : juceSounds())
            synth.addSound (sound);
        // Two voices per note, one for each layer file.
        for (int i = 0; i < 2 * numNotes; ++i)
            synth.addVoice (new juce::SamplerVoice());
        startAll();
    }

    void startAll()
    {
        const auto& sounds = juceSounds();
        // Voice 2i + layer plays file 2 × layerPair(i) + layer, the same data as the engine's note
        // i.
        for (int i = 0; i < synth.getNumVoices() / 2; ++i)
            for (int layer = 0; layer < 2; ++layer)
                synth.startVoice (synth.getVoice (2 * i + layer), sounds[(size_t) (2 * layerPair (i) + layer)], 1, noteKey (i), noteVelocity);
    }

    void render()
    {
        out.clear();
        synth.renderNextBlock (out, midi, 0, blockSize);
    }

    BenchSynthesiser synth;
    juce::AudioBuffer<float> out;
    juce::MidiBuffer midi;
};

// One iteration renders one block of blockSize samples for every note.
template <typename Rig>
void renderNotes (benchmark::State& state)
{
    const int numNotes = (int) state.range (0);
    Rig rig (numNotes);
    int blocks = 0;
    for (auto _ : state)
    {
        // Incremented first, so the restarts happen on blocks 512, 1024 and so on, with the clock
        // paused.
        if (++blocks % restartEveryBlocks == 0)
        {
            state.PauseTiming();
            rig.startAll();
            state.ResumeTiming();
        }
        rig.render();
        benchmark::ClobberMemory();
    }
    // One item is one note's output sample: 1000 iterations × 64 notes × 128 gives 8,192,000.
    state.SetItemsProcessed (state.iterations() * numNotes * blockSize);
    state.counters["voice_samples_per_s"] = benchmark::Counter ((double) state.iterations() * numNotes * blockSize, benchmark::Counter::kIsRate);
}

void Engine (benchmark::State& state) { renderNotes<EngineRig> (state); }
void BareLoop (benchmark::State& state) { renderNotes<BareLoopRig> (state); }
void JuceSampler (benchmark::State& state) { renderNotes<JuceRig> (state); }

void noteCounts (benchmark::internal::Benchmark* b)
{
    for (int n : { 1, 16, 64, 256, 1024 })
        b->Arg (n);
}

BENCHMARK (Engine)->Apply (noteCounts)->Unit (benchmark::kMicrosecond);
BENCHMARK (BareLoop)->Apply (noteCounts)->Unit (benchmark::kMicrosecond);
BENCHMARK (JuceSampler)->Apply (noteCounts)->Unit (benchmark::kMicrosecond);

// Keeps the console output and collects ns per voice-sample for the summary table.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
        {
            // Skips aggregate rows and empty runs, which would otherwise divide by zero.
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const auto name = run.run_name.function_name;
            // The args part of the run name holds only the note count, as noteCounts registers a
            // single argument.
            const int notes = std::stoi (run.run_name.args);
            const double seconds = run.cpu_accumulated_time / (double) run.iterations;
            // CPU time per block divided by the note-samples in it: 0.0005 s at 64 notes is 500000
            // / 8192, about 61 ns.
            nsPerVoiceSample[name][notes] = seconds * 1.0e9 / (notes * (double) blockSize);
        }
    }

    void printSummary() const
    {
        std::printf ("\nns per voice-sample (a voice: one note, two crossfaded stereo layers, envelope running)\n");
        std::printf ("%6s %10s %10s %12s %12s %13s %18s\n", "voices", "engine", "bare loop", "JUCE sampler",
                     "engine/bare", "engine/JUCE", "voices real time");
        // Rows follow the Engine results. A reference missing for a note count prints 0, and its
        // ratio prints 0 as well.
        for (const auto& [notes, engine] : lookup ("Engine"))
        {
            const double bare = lookup ("BareLoop").count (notes) ? lookup ("BareLoop").at (notes) : 0.0;
            const double stock = lookup ("JuceSampler").count (notes) ? lookup ("JuceSampler").at (notes) : 0.0;
            // Voices per core in real time are one second divided by the cost of 48000
            // voice-samples: 10 ns gives 2083.
            std::printf ("%6d %10.3f %10.3f %12.3f %12.2f %13.2f %18.0f\n", notes, engine, bare, stock,
                         bare > 0.0 ? engine / bare : 0.0, stock > 0.0 ? engine / stock : 0.0, 1.0e9 / (engine * sampleRate));
        }
    }

private:
    const std::map<int, double>& lookup (const std::string& name) const
    {
        // An empty map for names that never ran, for example when a filter leaves a benchmark out.
        static const std::map<int, double> none;
        auto found = nsPerVoiceSample.find (name);
        return found != nsPerVoiceSample.end() ? found->second : none;
    }

    std::map<std::string, std::map<int, double>> nsPerVoiceSample;
};
}  // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    // Exits with 1 if arguments are left that the benchmark library did not take.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    // Printed after all runs, once the reporter has collected every figure.
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}
