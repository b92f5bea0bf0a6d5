// libFuzzer target: arbitrary bytes as a packed bin, read the way the instrument library lists it
// (metadata and icon only). Any crash, sanitizer report, hang or runaway allocation is a finding.

#include "bins/SampleBin.h"

#include <cstddef>
#include <cstdint>
#include <unistd.h>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const juce::File file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                       .getChildFile ("quorvane-fuzz-meta-" + juce::String ((int) getpid()) + ".bin");
    file.replaceWithData (data, size);

    SampleBin bin;
    Instrument instrument;
    ErrorInfo errors;
    const bool listed = bin.readLibraryMetaData (file.getFullPathName(), instrument, false, errors);
    if (listed && errors.error)
        __builtin_trap();  // listed, yet with a message
    const bool hasMagic = size >= 5 && memcmp (data, SampleBin::magic, 5) == 0;
    if (! listed && ! errors.error && hasMagic)
        __builtin_trap();  // left out without a message although it is not a wrong magic
    return 0;
}
