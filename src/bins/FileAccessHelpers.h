#pragma once

#include <juce_core/juce_core.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

// Small file utilities of the bin reader. Stateless; any thread may call them (the image cache that
// loadImageFromFile uses is thread-safe).
class FileAccessHelpers
{
public:
    // What readImage found in an image block.
    enum class ImageBlock
    {
        absent,       // size 0 or less: no bytes follow, the image is left unchanged
        decoded,      // the bytes were read and decoded
        undecodable,  // the bytes were read but are not a PNG image that decodes within the size limits
        overBudget,   // the bytes were read but the image has more pixels than are left; not decoded
        truncated     // the size claims more bytes than the stream holds; nothing was read past the size
    };

    // Most pixels that the images of one bin may hold together (128 MiB decoded): twice the largest
    // single image. A few kilobytes of PNG can claim 16 million pixels each, and every decoded
    // image stays in memory while the instrument is loaded.
    static constexpr juce::int64 maxBinImagePixels = 2 * 4096 * 4096;

    // Most pixels of an icon: every listed bin keeps its icon for the life of the library.
    static constexpr juce::int64 maxIconPixels = 1024 * 1024;

    // Any thread. True when the file exists and is a regular file (after following a link): opening a
    // named pipe or a device could block for ever.
    static bool isRegularFile (const juce::File& file);

    // Any thread. True when the file could be opened and is not empty; text then holds its whole
    // content (UTF-8 and UTF-16 byte order marks are honoured). False otherwise, text unchanged.
    static bool loadTextFromFile (const juce::String& path, juce::String& text);

    // Any thread. Loads a PNG image file through the image cache, so repeated loads of one path share
    // the decoded image. The image's pixels are taken from pixelsLeft; an image with more pixels than
    // are left is not decoded (overBudget).
    static ImageBlock loadImageFromFile (const juce::String& path, juce::Image& image, juce::int64& pixelsLeft);

    // Any thread. Reads one image block (32-bit little-endian size, then that many bytes of a PNG file)
    // from the stream and decodes it into image, taking its pixels from pixelsLeft as above.
    static ImageBlock readImage (juce::InputStream& stream, juce::Image& image, juce::int64& pixelsLeft);

    // Any thread. Parses an XML text; null when it does not parse or holds markup that the parser
    // cannot safely follow (too deep, document type declarations, markup it would never finish).
    static std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text);

    // Any thread. A reader of an audio file in one of the manager's formats: the format its extension
    // names, else any format that recognises its content (sample libraries hold AIFF files named
    // ".wav"). Null when none reads it.
    static std::unique_ptr<juce::AudioFormatReader> openAudioFile (juce::AudioFormatManager& formats, const juce::File& file);
};
