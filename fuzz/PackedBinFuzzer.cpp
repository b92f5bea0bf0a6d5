// libFuzzer target: arbitrary bytes as a packed bin, read the way an instrument load reads it, then
// every sample that the bin declares decoded through the loading reader and the streaming reader. Any crash, sanitizer report,
// hang or runaway allocation is a finding.

#include "bins/BinAudioFormat.h"
#include "bins/SampleBin.h"

#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace
{
constexpr int framesToDecode = 2048;

const juce::File& scratchFile()
{
    static const juce::File file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                       .getChildFile ("quorvane-fuzz-" + juce::String ((int) getpid()) + ".bin");
    return file;
}

void decodeSamples (SampleBin& bin)
{
    for (auto& sample : bin.getSamples())
    {
        BinAudioFormat format (sample.get());
        const auto frames = (int) juce::jmin<juce::int64> (framesToDecode, (juce::int64) sample->getLengthInSamples() + 10);
        if (std::unique_ptr<juce::AudioFormatReader> reader { format.createReaderFor (bin.getStream(), false) })
        {
            juce::AudioBuffer<float> target (juce::jmax (2, (int) reader->numChannels), frames);
            reader->read (&target, 0, frames, sample->getLengthInSamples() / 2, true, true);
        }
        if (auto streamReader = format.createStreamReader (bin.getBinFile()))
        {
            juce::AudioBuffer<float> target ((int) streamReader->numChannels, frames);
            streamReader->read (&target, 0, frames, sample->getLengthInSamples() - frames / 2, true, true);
        }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    scratchFile().replaceWithData (data, size);

    SampleBin bin;
    ErrorInfo errors;
    bin.read (scratchFile().getFullPathName(), false, errors);
    if (errors.messages.isEmpty() == errors.error)
        __builtin_trap();  // a message without the flag, or the flag without a message
    if (bin.isReady())
        decodeSamples (bin);
    return 0;
}
