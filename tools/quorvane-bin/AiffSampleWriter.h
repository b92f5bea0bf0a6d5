#pragma once

#include "bins/SampleBinSample.h"

#include <juce_core/juce_core.h>

// Writes one sample of a packed bin as an AIFF file without decoding it: the bin already stores
// AIFF's big-endian interleaved frames. 8, 16 and 24 bits become plain AIFF, 32-bit floats AIFF-C
// ("fl32"), which the standard readers decode back to the same values.
class AiffSampleWriter
{
public:
    // Copies the sample's bytes from the bin stream into the file; false with a message on failure.
    static bool write (const SampleBinSample& sample, juce::InputStream& binStream, const juce::File& file,
                       juce::String& problem);

    // The 80-bit extended float that AIFF uses for the sample rate; rate must be 1 or more.
    static void writeExtendedRate (juce::OutputStream& out, int rate);
};
