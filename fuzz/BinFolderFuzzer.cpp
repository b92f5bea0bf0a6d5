// libFuzzer target: fuzzer bytes as a bin folder (see FuzzFileTree.h for the layout: files, folders,
// links and named pipes), read the way the library lists it and the way an instrument load reads it,
// then every sample file decoded the way the loading task does: into a buffer of the length its header
// claims. Any crash, sanitizer report, hang or runaway allocation is a finding, and so is a message
// without the error flag or the reverse, or a bin listed although messages were given.

#include "FuzzFileTree.h"

#include "bins/FolderSampleFile.h"
#include "bins/SampleBin.h"

namespace
{
const juce::File& scratchFolder()
{
    static const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                         .getChildFile ("quorvane-fuzz-folder-" + juce::String ((int) getpid()))
                                         .getChildFile ("BIN_Fuzz");
    return folder;
}

void decodeSamples (SampleBin& bin)
{
    for (auto& sample : bin.getSamples())
    {
        auto problem = FolderSampleFile::Problem::none;
        auto reader = FolderSampleFile::open (bin.getFormatManager(), juce::File (sample->getFilePath()), problem);
        if (reader == nullptr)
            continue;
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzztree::build (scratchFolder(), data, size);
    const auto path = scratchFolder().getFullPathName();

    {
        SampleBin bin;
        Instrument instrument;
        ErrorInfo errors;
        if (bin.readLibraryMetaData (path, instrument, true, errors) && errors.error)
            __builtin_trap();  // listed, yet with a message
        if (errors.messages.isEmpty() == errors.error)
            __builtin_trap();
    }

    SampleBin bin;
    ErrorInfo errors;
    bin.read (path, true, errors);
    if (errors.messages.isEmpty() == errors.error)
        __builtin_trap();  // a message without the flag, or the flag without a message
    if (bin.isReady())
        decodeSamples (bin);
    return 0;
}
