// Importing a drum kit of about 100 MB against reading and decoding its samples with JUCE's readers
// alone. The kit is generated once per format: WAV (decoding is almost a copy, so the import's own
// writing weighs most) and FLAC (decoding dominates, as in real kits). The import's counter
// "speedVsDecode" is the decoding time divided by the import time: 0.5 or more means the import runs
// at least at half the speed of decoding.

#include "importing/InstrumentImport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <map>

namespace
{
constexpr int kitMegabytes = 100;
constexpr int sampleRate = 44100;
constexpr int framesPerSample = 5 * sampleRate;  // 5 s stereo 16-bit: about 0.84 MB each as WAV
constexpr int framesPerBlock = 8192;

enum Format
{
    wav,
    flac
};

struct Kit
{
    juce::File folder;
    juce::int64 bytes = 0;
    double decodeSeconds = 0.0;
};

juce::File scratch()
{
    static juce::TemporaryFile folder ("quorvane-import-benchmark");
    return folder.getFile();
}

void writeSample (const juce::File& file, Format format, juce::Random& random)
{
    juce::AudioBuffer<float> audio (2, framesPerSample);
    for (int channel = 0; channel < 2; ++channel)
        for (int f = 0; f < framesPerSample; ++f)
            audio.setSample (channel, f, 0.4f * (random.nextFloat() * 2.0f - 1.0f) * std::exp (-f / (float) sampleRate));
    std::unique_ptr<juce::AudioFormat> writerFormat;
    if (format == wav)
        writerFormat = std::make_unique<juce::WavAudioFormat>();
    else
        writerFormat = std::make_unique<juce::FlacAudioFormat>();
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (writerFormat->createWriterFor (stream.get(), sampleRate, 2, 16, {}, 0));
    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, framesPerSample);
}

double decodeAll (const juce::File& folder)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::AudioBuffer<float> block (2, framesPerBlock);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.wav;*.flac"))
    {
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        for (juce::int64 position = 0; position < reader->lengthInSamples; position += framesPerBlock)
            reader->read (&block, 0, (int) juce::jmin ((juce::int64) framesPerBlock, reader->lengthInSamples - position), position, true, true);
        benchmark::DoNotOptimize (block.getReadPointer (0)[0]);
    }
    return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
}

// Writes the kit the first time it is asked for: one instrument per sample, until the files reach
// the size, with the decoding time measured on a second pass (the first warms the file cache).
const Kit& kitOf (Format format)
{
    static std::map<Format, Kit> kits;
    if (auto found = kits.find (format); found != kits.end())
        return found->second;

    Kit kit;
    kit.folder = scratch().getChildFile (format == wav ? "wav-kit" : "flac-kit");
    kit.folder.createDirectory();
    juce::Random random (7);
    juce::String instruments;
    for (int i = 0; kit.bytes < (juce::int64) kitMegabytes * 1024 * 1024; ++i)
    {
        const auto name = "hit" + juce::String (i) + (format == wav ? ".wav" : ".flac");
        writeSample (kit.folder.getChildFile (name), format, random);
        kit.bytes += kit.folder.getChildFile (name).getSize();
        instruments << "<instrument><id>" << i << "</id><name>Hit " << i << "</name><layer><filename>" << name
                    << "</filename></layer></instrument>";
    }
    kit.folder.getChildFile ("drumkit.xml").replaceWithText ("<drumkit_info><name>Large</name><instrumentList>" + instruments + "</instrumentList></drumkit_info>");
    decodeAll (kit.folder);
    kit.decodeSeconds = decodeAll (kit.folder);
    return kits[format] = kit;
}

void decodeWithReadersAlone (benchmark::State& state)
{
    const auto& kit = kitOf ((Format) state.range (0));
    for (auto _ : state)
        benchmark::DoNotOptimize (decodeAll (kit.folder));
    state.SetBytesProcessed ((int64_t) state.iterations() * kit.bytes);
}

void importKit (benchmark::State& state)
{
    const auto& kit = kitOf ((Format) state.range (0));
    ImportOptions options;
    options.source = kit.folder;
    options.library = scratch().getChildFile ("library");
    options.packed = state.range (1) != 0;
    options.force = true;
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        ErrorInfo errors;
        auto instrument = InstrumentImport::read (options, errors);
        if (instrument == nullptr || ! InstrumentImport::write (*instrument, options, errors))
        {
            state.SkipWithError (errors.messages.joinIntoString ("; ").toRawUTF8());
            break;
        }
        seconds += (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    }
    options.library.deleteRecursively();
    state.SetBytesProcessed ((int64_t) state.iterations() * kit.bytes);
    if (state.iterations() > 0 && seconds > 0.0)
        state.counters["speedVsDecode"] = kit.decodeSeconds / (seconds / (double) state.iterations());
}
}  // namespace

BENCHMARK (decodeWithReadersAlone)->ArgName ("flac")->Arg (wav)->Arg (flac)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (importKit)->ArgNames ({ "flac", "packed" })->Args ({ wav, 0 })->Args ({ wav, 1 })->Args ({ flac, 0 })->Args ({ flac, 1 })->Unit (benchmark::kMillisecond)->Iterations (3);

BENCHMARK_MAIN();
