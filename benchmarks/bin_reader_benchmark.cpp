// Decoding throughput of packed-bin samples: BinAudioFormatReader reading 16- and 24-bit stereo
// samples from a bin file into float buffers, beside a plain memory copy of the same bytes and a
// straightforward loop that converts the same big-endian interleaved bytes into float channels.
// Every figure is in bytes of source data per second.

#include "bins/BinAudioFormat.h"
#include "bins/SampleBinSample.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int numFrames = 1 << 18;
constexpr int numChannels = 2;
constexpr int dataOffset = 64;  // the sample sits after some other bin content

std::vector<char> makeSourceBytes (int bits)
{
    std::vector<char> bytes ((size_t) numFrames * numChannels * (size_t) bits / 8);
    juce::Random random (42);
    for (auto& byte : bytes)
        byte = (char) random.nextInt (256);
    return bytes;
}

void setBytes (benchmark::State& state, size_t bytesPerIteration)
{
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) bytesPerIteration);
}

void memoryCopy (benchmark::State& state)
{
    auto source = makeSourceBytes ((int) state.range (0));
    std::vector<char> destination (source.size());
    for (auto _ : state)
    {
        std::memcpy (destination.data(), source.data(), source.size());
        benchmark::DoNotOptimize (destination.data());
        benchmark::ClobberMemory();
    }
    setBytes (state, source.size());
}

// The obvious conversion: assemble each big-endian value, sign-extend it, scale it.
template <int bits>
void convertStraightforwardly (const unsigned char* bytes, float* left, float* right, int frames)
{
    constexpr int bytesPerValue = bits / 8;
    constexpr float scale = 1.0f / (float) (1 << (bits - 1));
    for (int frame = 0; frame < frames; ++frame)
    {
        int values[numChannels];
        for (auto& value : values)
        {
            juce::uint32 assembled = 0;
            for (int i = 0; i < bytesPerValue; ++i)
                assembled = (assembled << 8) | bytes[i];
            value = (int) (assembled << (32 - bits)) >> (32 - bits);
            bytes += bytesPerValue;
        }
        left[frame] = (float) values[0] * scale;
        right[frame] = (float) values[1] * scale;
    }
}

void straightforwardLoop (benchmark::State& state)
{
    const int bits = (int) state.range (0);
    auto source = makeSourceBytes (bits);
    juce::AudioBuffer<float> buffer (numChannels, numFrames);
    auto* bytes = reinterpret_cast<const unsigned char*> (source.data());

    for (auto _ : state)
    {
        if (bits == 24)
            convertStraightforwardly<24> (bytes, buffer.getWritePointer (0), buffer.getWritePointer (1), numFrames);
        else
            convertStraightforwardly<16> (bytes, buffer.getWritePointer (0), buffer.getWritePointer (1), numFrames);
        benchmark::DoNotOptimize (buffer.getWritePointer (0));
        benchmark::ClobberMemory();
    }
    setBytes (state, source.size());
}

void binAudioFormatReader (benchmark::State& state)
{
    const int bits = (int) state.range (0);
    const int framesPerRead = (int) state.range (1);  // frames per read call, as a loader filling a buffer piecewise
    auto source = makeSourceBytes (bits);
    juce::TemporaryFile temporary (".bin");
    {
        juce::MemoryBlock file (dataOffset, true);
        file.append (source.data(), source.size());
        temporary.getFile().replaceWithData (file.getData(), file.getSize());
    }

    auto sample = SampleBinSample::packed ("s", 44100, numChannels, bits, numFrames, dataOffset);
    juce::FileInputStream stream (temporary.getFile());
    BinAudioFormat format (sample.get());
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (&stream, false));
    juce::AudioBuffer<float> buffer (numChannels, numFrames);

    for (auto _ : state)
    {
        for (int start = 0; start < numFrames; start += framesPerRead)
            reader->read (&buffer, start, juce::jmin (framesPerRead, numFrames - start), start, true, true);
        benchmark::DoNotOptimize (buffer.getWritePointer (0));
        benchmark::ClobberMemory();
    }
    setBytes (state, source.size());
}
}  // namespace

BENCHMARK (memoryCopy)->Arg (16)->Arg (24)->Unit (benchmark::kMicrosecond);
BENCHMARK (straightforwardLoop)->Arg (16)->Arg (24)->Unit (benchmark::kMicrosecond);
BENCHMARK (binAudioFormatReader)
    ->ArgNames ({ "bits", "framesPerRead" })
    ->ArgsProduct ({ { 16, 24 }, { 4096, 16384, numFrames } })
    ->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
