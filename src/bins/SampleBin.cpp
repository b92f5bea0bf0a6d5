/*
 * Reads an instrument bin in either form and keeps what it found on the SampleBin. A packed file
 * is a fixed header (magic, then version text) followed by chapters, each a length-prefixed name
 * and its body. The full read accepts chapters in any order until [SAMPLES], which ends it; a
 * folder is read as three XML documents plus an images and a samples folder. Every read begins
 * with reset, so one object can be reused for another bin. Images draw on one pixel budget per bin
 * in imagePixelsLeft, and the library scan reads only the metadata and the icon.
 */
#include "SampleBin.h"

#include "BinStreamReader.h"
#include "FileAccessHelpers.h"
#include "FolderSampleFile.h"
#include "MetaDocumentNames.h"

#include <limits>

namespace
{
// Chapter names are compared exactly, with case. A name that matches none of these makes the full
// read fail as corrupted.
constexpr auto metaChapter = "[META]";
constexpr auto keyChapter = "[KEY]";
constexpr auto iconChapter = "[ICON]";
constexpr auto imagesChapter = "[IMAGES]";
constexpr auto setupChapter = "[SETUP]";
constexpr auto uiChapter = "[UI]";
constexpr auto samplesChapter = "[SAMPLES]";

constexpr auto iconImageName = "icon";
// SampleBinSample::packed takes the data position as an int, so every sample's file position must
// stay at or below this.
constexpr juce::int64 largestDataPosition = std::numeric_limits<juce::int32>::max();
constexpr juce::int64 intBytes = 4;
// readCount divides the bytes left by these minima. A count of 1,000,000 with 80 bytes left fails,
// because 80 / 8 allows at most 10 entries.
constexpr juce::int64 minImageEntryBytes = 2 * intBytes;      // name length, image size
constexpr juce::int64 sampleHeaderFieldBytes = 5 * intBytes;  // rate, channels, bits, length, offset
// This is the name-length field plus the five header fields: 24 bytes.
constexpr juce::int64 minSampleHeaderBytes = intBytes + sampleHeaderFieldBytes;
constexpr int largestBitsPerSample = 32;

// Text from bytes of a bin: UTF-8 when valid, else each byte as one character, so that damaged names
// still appear readably in messages.
juce::String textFromBytes (const char* bytes, size_t size)
{
    if (juce::CharPointer_UTF8::isValidString (bytes, (int) size))
        return juce::String::fromUTF8 (bytes, (int) size);
    // The buffer has one extra zero element that ends the UTF-32 string. Each byte value from 0 to
    // 255 becomes the code point of the same value.
    std::vector<juce::juce_wchar> characters (size + 1, 0);
    for (size_t i = 0; i < size; ++i)
        characters[i] = (juce::juce_wchar) (juce::uint8) bytes[i];
    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}

// Reads a length-prefixed text. False when the length claims more bytes than the stream holds.
bool readText (juce::InputStream& stream, juce::String& text)
{
    // A zero or negative length yields empty text and counts as success, with nothing read.
    const juce::int64 length = stream.readInt();
    text = {};
    if (length <= 0)
        return true;
    // This check comes before the allocation, so a damaged length cannot make the code allocate
    // more than the file could supply.
    if (length > stream.getNumBytesRemaining())
        return false;

    juce::HeapBlock<char> bytes ((size_t) length);
    if (stream.read (bytes.get(), (int) length) != (int) length)
        return false;
    text = textFromBytes (bytes.get(), (size_t) length);
    return true;
}

// Reads a count of entries that take at least minEntryBytes each. False when it is negative or more
// entries than the rest of the stream could hold.
bool readCount (juce::InputStream& stream, juce::int64 minEntryBytes, int& count)
{
    // With fewer than four bytes left there is no count to read.
    if (stream.getNumBytesRemaining() < intBytes)
        return false;
    count = stream.readInt();
    // A negative count fails here, just like a count too large for the bytes left.
    return count >= 0 && count <= stream.getNumBytesRemaining() / minEntryBytes;
}

bool hasRoot (const juce::XmlElement* root, const char* tagName)
{
    // A null root, which is what a failed parse leaves, counts as a missing root. Tag names are
    // compared without case.
    return root != nullptr && root->getTagName().equalsIgnoreCase (tagName);
}

// The part of a file name before the first occurrence of the marker, as folder bins name their
// images and samples.
juce::String nameBefore (const juce::File& file, const char* marker)
{
    auto fileName = file.getFileName();
    // Only the part before the first marker is kept: "pad.png" gives "pad", and "a.png.png" gives
    // "a". With no marker, the whole name is used.
    auto end = fileName.indexOf (marker);
    return end < 0 ? fileName : fileName.substring (0, end);
}

// Reports an image that was not decoded; true when there was a problem.
bool reportImageProblem (FileAccessHelpers::ImageBlock block, const juce::String& imageName, ErrorInfo& errors)
{
    // Absent and truncated blocks add no message here but still return true. Callers deal with
    // those outcomes before calling this.
    if (block == FileAccessHelpers::ImageBlock::undecodable)
        errors.addUncoded ("Can't load image " + imageName);
    else if (block == FileAccessHelpers::ImageBlock::overBudget)
        errors.addUncoded ("Can't load image " + imageName + ": the bin's images hold more than "
                           + juce::String (FileAccessHelpers::maxBinImagePixels) + " pixels");
    return block != FileAccessHelpers::ImageBlock::decoded;
}

int wholeHertz (double sampleRate)
{
    // The range test is written in negated form so that NaN fails it too. 44100.4 becomes 44100,
    // while 0.5 or NaN becomes 0.
    if (! (sampleRate >= 1.0 && sampleRate <= (double) std::numeric_limits<int>::max()))
        return 0;
    return juce::roundToInt (sampleRate);
}
}  // namespace

SampleBin::SampleBin()
{
    // Registers the formats so that FolderSampleFile::open can find a reader for a folder's AIFF
    // files through this manager.
    formatManager.registerBasicFormats();
}

SampleBin::~SampleBin() = default;

juce::String SampleBin::nameOf (const juce::File& bin, bool isFolder)
{
    auto withoutExtension = bin.getFileNameWithoutExtension();
    if (! isFolder)
        return withoutExtension;
    return withoutExtension.length() <= 4 ? juce::String() : withoutExtension.substring (4);
}

void SampleBin::reset (const juce::String& path, bool isFolder)
{
    // Every result of an earlier read is cleared, so a failed read never leaves old and new data
    // mixed. The pixel budget is refilled, which makes it apply per bin.
    ready = false;
    folder = isFolder;
    version = {};
    samples.clear();
    stream.reset();
    binFile = juce::File (path);
    folderPath = isFolder ? path : juce::String();
    name = nameOf (binFile, isFolder);
    metaText = setupText = uiText = {};
    metaXml.reset();
    setupXml.reset();
    uiXml.reset();
    images.clear();
    chapters.clear();
    iconDataRange = {};
    imageDataRanges.clear();
    imagePixelsLeft = FileAccessHelpers::maxBinImagePixels;
}

SampleBinSample* SampleBin::getSample (const juce::String& sampleName) const
{
    // This is a linear search with exact, case-sensitive comparison, so among duplicate names the
    // first one wins.
    for (auto& sample : samples)
        if (sample->getName() == sampleName)
            return sample.get();
    return nullptr;
}

void SampleBin::reportStreamingProblems (ErrorInfo& errors) const
{
    // Only samples that have a stream reader can report a shortage; the others are skipped.
    for (auto& sample : samples)
        if (auto* reader = sample->getStreamReader(); reader != nullptr && reader->takeDataMissingReport())
            errors.addUncoded ("Bin file " + binFile.getFullPathName() + " is shorter than when it was loaded: sample "
                               + sample->getName() + " plays silence where its data is missing.");
}

//==============================================================================
bool SampleBin::openPackedStream (const juce::String& path, ErrorInfo& errors)
{
    // The checks run in this order so that the message names the first reason the file can't be
    // used.
    if (! binFile.existsAsFile())
    {
        errors.addUncoded ("Bin file " + path + " does not exist.");
        return false;
    }
    if (! FileAccessHelpers::isRegularFile (binFile))
    {
        errors.addUncoded ("Bin file " + path + " is not a regular file.");
        return false;
    }
    stream = std::make_unique<juce::FileInputStream> (binFile);
    if (! stream->openedOk())
    {
        // The failed stream is dropped, so getStream() returns null instead of a stream that can't
        // be read.
        stream.reset();
        errors.addUncoded ("Could not create stream for bin file " + path + ".");
        return false;
    }
    return true;
}

bool SampleBin::readPackedHeader (ErrorInfo& errors)
{
    // The buffer is zero-filled, and headerBytes is 10: five magic bytes, then up to five bytes of
    // version text.
    char header[headerBytes] = {};
    auto headerRead = stream->read (header, headerBytes);
    // A file that does not start with the magic is refused without any message.
    if (headerRead < 5 || memcmp (header, magic, 5) != 0)
        return false;

    version = textFromBytes (header + 5, (size_t) juce::jmax (0, headerRead - 5));
    // A file shorter than the header yields a shorter version text, which fails this comparison.
    if (version != version_4_0_0)
    {
        errors.addUncoded ("Bin file unknown version: " + version);
        return false;
    }
    return true;
}

void SampleBin::read (const juce::String& path, bool isFolder, ErrorInfo& errors)
{
    reset (path, isFolder);
    if (isFolder)
    {
        readFolder (path, errors);
        return;
    }
    // Short-circuit evaluation means the header is read only from an opened stream; on any failure
    // the bin stays not ready.
    if (openPackedStream (path, errors) && readPackedHeader (errors))
        read_V4_0_0 (errors);
}

bool SampleBin::read_V4_0_0 (ErrorInfo& errors)
{
    ready = false;
    auto corrupted = [&errors] {
        errors.addUncoded (corruptedMessage);
        return false;
    };

    // The stream is placed just past the header first, because a caller may leave it anywhere.
    if (stream == nullptr || ! stream->setPosition (headerBytes))
        return corrupted();

    for (;;)
    {
        // The recorded position is that of the name's length field, taken before the name is read.
        Chapter chapter { {}, stream->getPosition() };
        // At the end of the file readInt gives 0, so the name reads as empty text; that name
        // matches no chapter and the read fails as corrupted.
        if (! readText (*stream, chapter.name))
            return corrupted();
        // The chapter is listed even if its body turns out to be damaged.
        chapters.push_back (chapter);

        if (chapter.name == metaChapter)
        {
            if (! readText (*stream, metaText))
                return corrupted();
            metaXml = FileAccessHelpers::parseXml (metaText);
            if (! hasRoot (metaXml.get(), MetaDocumentNames::Tag::Meta))
            {
                errors.addUncoded ("meta.xml has no Meta tag.");
                return false;
            }
        }
        else if (chapter.name == keyChapter)
        {
            // The key is read and discarded; its bytes must still be consumed to reach the next
            // chapter.
            juce::String key;
            if (! readText (*stream, key))
                return corrupted();
        }
        else if (chapter.name == iconChapter)
        {
            // The range starts after the image's 4-byte size field, so it covers only the image's
            // own bytes.
            auto dataStart = stream->getPosition() + intBytes;
            juce::Image icon;
            auto block = FileAccessHelpers::readImage (*stream, icon, imagePixelsLeft);
            // Only a truncated block stops the read. Absent, undecodable and over-budget icons let
            // the read go on.
            if (block == FileAccessHelpers::ImageBlock::truncated)
                return corrupted();
            if (block != FileAccessHelpers::ImageBlock::absent)
                iconDataRange = { dataStart, stream->getPosition() };
            // The full read does not need the icon (the library record has it); an icon that does
            // not decode, or does not fit the images' budget, is left out, as the folder form never
            // reads it here.
            if (block == FileAccessHelpers::ImageBlock::decoded)
                images[iconImageName] = icon;
        }
        else if (chapter.name == imagesChapter)
        {
            if (! readImagesChapter (errors))
                return corrupted();
        }
        else if (chapter.name == setupChapter)
        {
            if (! readText (*stream, setupText))
                return corrupted();
            setupXml = FileAccessHelpers::parseXml (setupText);
            if (! hasRoot (setupXml.get(), "Instrument"))
            {
                errors.addUncoded ("setup.xml has no Instrument tag.");
                return false;
            }
        }
        else if (chapter.name == uiChapter)
        {
            if (! readText (*stream, uiText))
                return corrupted();
            uiXml = FileAccessHelpers::parseXml (uiText);
            if (! hasRoot (uiXml.get(), "UI"))
            {
                errors.addUncoded ("ui.xml has no UI tag.");
                return false;
            }
        }
        else if (chapter.name == samplesChapter)
        {
            // Sample data follows the sample headers, so [SAMPLES] ends the read. A bin is marked
            // ready only here, so a file without this chapter always fails.
            if (! readSamplesChapter())
                return corrupted();
            ready = true;
            return true;
        }
        else
        {
            return corrupted();
        }
    }
}

// False when the chapter is damaged; an image that does not decode is reported and skipped.
bool SampleBin::readImagesChapter (ErrorInfo& errors)
{
    int count = 0;
    // The count is bounded by the bytes left, so the loop below can't run far past the data.
    if (! readCount (*stream, minImageEntryBytes, count))
        return false;

    for (int i = 0; i < count; ++i)
    {
        juce::String imageName;
        if (! readText (*stream, imageName))
            return false;

        // As with the icon, the range skips the 4-byte size field.
        auto dataStart = stream->getPosition() + intBytes;
        juce::Image image;
        auto block = FileAccessHelpers::readImage (*stream, image, imagePixelsLeft);
        if (block == FileAccessHelpers::ImageBlock::truncated)
            return false;
        // An absent image records no range and adds no message.
        if (block == FileAccessHelpers::ImageBlock::absent)
            continue;

        // The range is recorded before the decode outcome is checked, so tools can still copy an
        // image that does not decode or exceed the budget. A later entry with the same name
        // replaces an earlier one.
        imageDataRanges[imageName] = { dataStart, stream->getPosition() };
        if (reportImageProblem (block, imageName, errors))
            continue;
        images[imageName] = image;
    }
    return true;
}

// False when a count, a name or a sample's extent does not fit the file.
bool SampleBin::readSamplesChapter()
{
    int count = 0;
    // Each sample header takes at least 24 bytes, which bounds the count.
    if (! readCount (*stream, minSampleHeaderBytes, count))
        return false;

    // The file's total length is needed below to check each sample's extent.
    const auto fileLength = stream->getTotalLength();
    std::vector<std::unique_ptr<SampleBinSample>> headers;
    for (int i = 0; i < count; ++i)
    {
        juce::String sampleName;
        // The five header fields need 20 bytes, checked before any of them is read.
        if (! readText (*stream, sampleName) || stream->getNumBytesRemaining() < sampleHeaderFieldBytes)
            return false;

        const int sampleRate = stream->readInt();
        const int numChannels = stream->readInt();
        const int bitsPerSample = stream->readInt();
        const int length = stream->readInt();
        const int offset = stream->readInt();

        // The sample rate is not checked here, and zero channels, zero bits or zero length are
        // accepted.
        if (numChannels < 0 || numChannels > SampleBinSample::maxChannels || bitsPerSample < 0
            || bitsPerSample > largestBitsPerSample || length < 0 || offset < 0)
            return false;

        // These records hold the raw offset, because the data area's start is known only after the
        // last header has been read.
        headers.push_back (SampleBinSample::packed (sampleName, sampleRate, numChannels, bitsPerSample, length, offset));
    }

    // Offsets count from the start of the data area, which follows the last header; the readers want
    // file positions, and a file position must fit the 32-bit field.
    const auto dataStart = stream->getPosition();
    for (auto& header : headers)
    {
        // The sum is 64-bit: a data start of 200 and an offset of 1000 give position 1200. The
        // size test subtracts instead of adding, so it cannot overflow. With a 5000-byte file, a
        // 4000-byte sample at 1200 fails because 4000 > 3800.
        const auto position = dataStart + header->getDataOffset();
        if (position > largestDataPosition || header->getSizeInBytes() > fileLength - position)
            return false;
        // Each kept record is rebuilt with the file position in place of the offset; the header
        // records are then discarded.
        samples.push_back (SampleBinSample::packed (header->getName(), header->getSampleRate(), header->getNumChannels(),
                                                    header->getBitsPerSample(), header->getLengthInSamples(), (int) position));
    }
    return true;
}

//==============================================================================
void SampleBin::readFolder (const juce::String& path, ErrorInfo& errors)
{
    // Any failure below returns early, which leaves the bin not ready.
    juce::File binFolder (path);
    if (! binFolder.isDirectory())
    {
        errors.addUncoded ("Bin folder " + path + " does not exist.");
        return;
    }

    // Each entry refers to the member text and parse result it fills, so one loop handles all
    // three documents.
    struct Document
    {
        const char* fileName;
        const char* rootTag;
        juce::String& text;
        std::unique_ptr<juce::XmlElement>& root;
    };
    Document documents[] = { { "meta.xml", MetaDocumentNames::Tag::Meta, metaText, metaXml },
                             { "setup.xml", "Instrument", setupText, setupXml },
                             { "ui.xml", "UI", uiText, uiXml } };

    // All three files must load before any of them is parsed, and the first failure stops the
    // read.
    for (auto& document : documents)
    {
        if (! FileAccessHelpers::loadTextFromFile (binFolder.getChildFile (document.fileName).getFullPathName(), document.text))
        {
            errors.addUncoded (juce::String ("Can't load ") + document.fileName);
            return;
        }
    }
    for (auto& document : documents)
    {
        document.root = FileAccessHelpers::parseXml (document.text);
        if (! hasRoot (document.root.get(), document.rootTag))
        {
            errors.addUncoded (juce::String (document.fileName) + " has no " + document.rootTag + " tag.");
            return;
        }
    }

    // Image and sample problems only add messages, so the bin becomes ready regardless.
    readFolderImages (errors);
    readFolderSamples (path, errors);
    ready = true;
}

// Linked folders inside a bin folder are not searched: a link may lead anywhere (the whole file
// system); linked files are read like the others.
void SampleBin::readFolderImages (ErrorInfo& errors)
{
    auto imagesFolder = binFile.getChildFile ("images");
    if (! imagesFolder.isDirectory())
        return;

    // The search is recursive, but it does not enter linked folders.
    for (auto& file : imagesFolder.findChildFiles (juce::File::findFiles, true, "*.png", juce::File::FollowSymlinks::no))
    {
        auto imageName = nameBefore (file, ".png");
        juce::Image image;
        auto block = FileAccessHelpers::loadImageFromFile (file.getFullPathName(), image, imagePixelsLeft);
        // A file that was found but yields no image is reported as undecodable. The packed form,
        // by contrast, skips an absent image without a message.
        if (block == FileAccessHelpers::ImageBlock::absent)
            block = FileAccessHelpers::ImageBlock::undecodable;
        if (reportImageProblem (block, imageName, errors))
            continue;
        images[imageName] = image;
    }
}

void SampleBin::readFolderSamples (const juce::String& path, ErrorInfo& errors)
{
    auto samplesFolder = binFile.getChildFile ("samples");
    if (! samplesFolder.isDirectory())
    {
        errors.addUncoded ("samples folder does not exist:" + path + "/samples");
        return;
    }

    // The pattern matches both ".aif" and ".aiff", and the sample name is the part before ".aif".
    for (auto& file : samplesFolder.findChildFiles (juce::File::findFiles, true, "*.aif*", juce::File::FollowSymlinks::no))
    {
        auto sampleName = nameBefore (file, ".aif");
        auto problem = FolderSampleFile::Problem::none;
        auto reader = FolderSampleFile::open (formatManager, file, problem);
        // A file that claims more audio than it holds gets its own message, ahead of the general
        // invalid-format one.
        if (problem == FolderSampleFile::Problem::claimsTooMuch)
        {
            errors.addUncoded ("Sample file claims more audio than it holds: " + sampleName);
            continue;
        }
        if (reader == nullptr)
        {
            errors.addUncoded ("Invalid file format: " + sampleName);
            continue;
        }
        // The rate goes through wholeHertz, so a NaN or out-of-range rate is stored as 0.
        samples.push_back (SampleBinSample::file (sampleName, file.getFullPathName(), wholeHertz (reader->sampleRate),
                                                  (int) reader->numChannels, (int) reader->bitsPerSample,
                                                  (int) reader->lengthInSamples));
    }
}

//==============================================================================
bool SampleBin::decode_meta_V4_0_0 (Instrument& instrument) const
{
    using namespace MetaDocumentNames;
    // This guard covers both a failed parse and a wrong root, so callers may call it after any
    // parse.
    if (! hasRoot (metaXml.get(), Tag::Meta))
        return false;

    for (auto* child : metaXml->getChildIterator())
    {
        auto& tag = child->getTagName();
        // Tags compare without case, and unknown tags are ignored. A repeated tag overwrites its
        // field, so the last one wins. Properties sets playsPatterns from its attribute, which is
        // false when the attribute is absent.
        if (tag.equalsIgnoreCase (Tag::Manufacturer))
            instrument.manufacturer = child->getAllSubText();
        else if (tag.equalsIgnoreCase (Tag::Instrument))
            instrument.name = child->getAllSubText();
        else if (tag.equalsIgnoreCase (Tag::Version))
            instrument.version = child->getAllSubText();
        else if (tag.equalsIgnoreCase (Tag::Type))
            instrument.type = child->getAllSubText();
        else if (tag.equalsIgnoreCase (Tag::SubType))
            instrument.subType = child->getAllSubText();
        else if (tag.equalsIgnoreCase (Tag::Properties))
            instrument.playsPatterns = child->getBoolAttribute (Attribute::playsPatterns, false);
    }
    return true;
}

bool SampleBin::readLibraryMetaData (const juce::String& path, Instrument& instrument, bool isFolder, ErrorInfo& errors)
{
    // The library read shares reset with the full read, so it replaces whatever the bin held
    // before.
    reset (path, isFolder);
    if (isFolder)
        return readLibraryMetaDataFromFolder (path, instrument, errors);

    if (! openPackedStream (path, errors) || ! readPackedHeader (errors))
        return false;

    stream->setPosition (headerBytes);
    // Only meta and key chapters may come before the icon; the icon ends the scan, and any other
    // name fails it.
    for (;;)
    {
        Chapter chapter { {}, stream->getPosition() };
        if (! readText (*stream, chapter.name))
        {
            errors.addUncoded (corruptedMessage);
            return false;
        }
        chapters.push_back (chapter);

        if (chapter.name == metaChapter)
        {
            if (! readText (*stream, metaText))
            {
                errors.addUncoded (corruptedMessage);
                return false;
            }
            metaXml = FileAccessHelpers::parseXml (metaText);
            if (! decode_meta_V4_0_0 (instrument))
            {
                errors.addUncoded ("meta.xml has no Meta tag.");
                return false;
            }
        }
        else if (chapter.name == keyChapter)
        {
            juce::String key;
            if (! readText (*stream, key))
            {
                errors.addUncoded (corruptedMessage);
                return false;
            }
        }
        else if (chapter.name == iconChapter)
        {
            // An icon that does not decode leaves the record without one: the bin is still listed.
            auto iconPixels = FileAccessHelpers::maxIconPixels;
            // The icon gets its own maxIconPixels budget, not the bin's. Only a truncated block
            // fails the scan.
            if (FileAccessHelpers::readImage (*stream, instrument.icon, iconPixels) == FileAccessHelpers::ImageBlock::truncated)
            {
                errors.addUncoded (corruptedMessage);
                return false;
            }
            // The path and form are filled in only when the scan succeeds.
            instrument.path = binFile.getFullPathName();
            instrument.isFolder = false;
            return true;
        }
        else
        {
            errors.addUncoded ("Invalid meta data chapter name: " + chapter.name);
            return false;
        }
    }
}

bool SampleBin::readLibraryMetaDataFromFolder (const juce::String& path, Instrument& instrument, ErrorInfo& errors)
{
    juce::File binFolder (path);
    if (! binFolder.isDirectory())
    {
        errors.addUncoded ("Bin folder " + path + " does not exist.");
        return false;
    }

    auto metaFile = binFolder.getChildFile ("meta.xml");
    if (! FileAccessHelpers::loadTextFromFile (metaFile.getFullPathName(), metaText))
    {
        errors.addUncoded ("Can't load meta.xml(a): " + metaFile.getFullPathName());
        return false;
    }

    // A metadata document without a Meta root leaves the folder out of the library silently.
    metaXml = FileAccessHelpers::parseXml (metaText);
    if (! decode_meta_V4_0_0 (instrument))
        return false;

    auto iconPixels = FileAccessHelpers::maxIconPixels;
    // Unlike the packed form, a folder without a decodable icon.png is left out of the library.
    if (FileAccessHelpers::loadImageFromFile (binFolder.getChildFile ("icon.png").getFullPathName(), instrument.icon, iconPixels)
        != FileAccessHelpers::ImageBlock::decoded)
    {
        errors.addUncoded ("Can't load icon.png");
        return false;
    }
    instrument.path = binFolder.getFullPathName();
    instrument.isFolder = true;
    return true;
}
