#pragma once

#include <juce_graphics/juce_graphics.h>

// Decodes PNG data from bins into images. The system libpng is driven through its simplified API,
// which turns every decoding error into a failed call: JUCE's own PNG loader, built against the
// system libpng, cannot recover from libpng's errors (a damaged chunk crashes it). Stateless; any
// thread may call it.
class PngImageDecoder
{
public:
    // Largest image that is decoded: a header can claim any size, and decoding allocates
    // width x height x 4 bytes before it looks at the pixels.
    static constexpr juce::int64 maxPixels = 4096 * 4096;
    static constexpr juce::int64 maxSide = 16384;

    // Any thread. True when the bytes start with the PNG signature.
    static bool isPng (const void* data, size_t size);

    // Any thread. Width x height from the PNG header, without decoding; -1 when the data is not a PNG
    // image within the size limits.
    static juce::int64 pixelCount (const void* data, size_t size);

    // Any thread. The decoded image (premultiplied ARGB), or an invalid image when the data is not a
    // PNG image within the size limits or does not decode.
    static juce::Image decode (const void* data, size_t size);
};
