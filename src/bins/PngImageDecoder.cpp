/*
 * Decodes PNG bytes held in memory into premultiplied ARGB JUCE images through libpng's simplified
 * read API. Each entry point first checks the signature and reads only the header into a
 * png_image, which a scoped holder frees on every return path. The size limits are checked against
 * that header before any pixel memory is allocated. decode then asks libpng for the byte order
 * that matches JUCE's ARGB pixels on this platform, has it write straight into the image's bitmap,
 * and premultiplies every pixel.
 */
#include "PngImageDecoder.h"

#include <png.h>

#include <cstring>

namespace
{
// isPng compares the first bytes of the data against this table.
constexpr unsigned char pngSignature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };

// Releases libpng's reading state however the decode ends.
struct ImageReadState
{
    png_image image {};
    ImageReadState() { image.version = PNG_IMAGE_VERSION; }
    ~ImageReadState() { png_image_free (&image); }
};

// Reads the header into state; false when the data is not a PNG image within the size limits.
bool beginRead (ImageReadState& state, const void* data, size_t size)
{
    // The signature test runs before libpng sees the data; libpng's begin call returns zero on any
    // failure.
    if (! PngImageDecoder::isPng (data, size) || png_image_begin_read_from_memory (&state.image, data, size) == 0)
        return false;
    // These are widened to 64 bits so that width * height cannot overflow. For example, 5000 x
    // 4000 passes both side checks, but its 20,000,000 pixels exceed maxPixels of 16,777,216, so
    // it is rejected.
    const juce::int64 width = state.image.width, height = state.image.height;
    return width > 0 && height > 0 && width <= PngImageDecoder::maxSide && height <= PngImageDecoder::maxSide
           && width * height <= PngImageDecoder::maxPixels;
}
}  // namespace

bool PngImageDecoder::isPng (const void* data, size_t size)
{
    return size >= sizeof (pngSignature) && memcmp (data, pngSignature, sizeof (pngSignature)) == 0;
}

juce::int64 PngImageDecoder::pixelCount (const void* data, size_t size)
{
    ImageReadState state;
    if (! beginRead (state, data, size))
        return -1;
    // The cast comes before the multiplication so that the product is computed in 64 bits.
    return (juce::int64) state.image.width * state.image.height;
}

juce::Image PngImageDecoder::decode (const void* data, size_t size)
{
    ImageReadState state;
    if (! beginRead (state, data, size))
        return {};

    const juce::int64 width = state.image.width, height = state.image.height;

#if JUCE_BIG_ENDIAN
    // libpng's byte order is chosen so that the bytes it writes land in the layout of
    // juce::PixelARGB on this platform.
    state.image.format = PNG_FORMAT_ARGB;  // JUCE's ARGB pixel order in memory
#else
    state.image.format = PNG_FORMAT_BGRA;
#endif
    // The image is not cleared first, because on success finish_read writes every row.
    juce::Image image (juce::Image::ARGB, (int) width, (int) height, false, juce::SoftwareImageType());
    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        // libpng writes 4-byte pixels, so any other stride is refused. lineStride lets libpng step
        // over the image's row padding.
        if (pixels.pixelStride != 4
            || png_image_finish_read (&state.image, nullptr, pixels.data, pixels.lineStride, nullptr) == 0)
            return {};

        // JUCE keeps ARGB images premultiplied by their alpha.
        for (int y = 0; y < pixels.height; ++y)
        {
            // libpng produces straight alpha, so each pixel is premultiplied in place.
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));
            for (int x = 0; x < pixels.width; ++x)
                pixel[x].premultiply();
        }
    }
    // The BitmapData scope has closed by this point, so the pixel writes are committed before the
    // image is returned.
    return image;
}
