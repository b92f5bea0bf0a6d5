#include "PatternXml.h"

#include "definitions/XmlReading.h"

#include <cstring>

std::unique_ptr<juce::XmlElement> PatternXml::parse (const juce::String& text)
{
    // The XML parser steps through characters by their UTF-8 lead bytes and can run past the end of
    // a text holding invalid sequences, which file bytes may well do.
    const char* raw = text.toRawUTF8();
    if (! juce::CharPointer_UTF8::isValidString (raw, (int) std::strlen (raw)))
        return nullptr;
    if (! XmlReading::markupIsAcceptable (raw, maxElementDepth))
        return nullptr;
    return juce::XmlDocument::parse (text);
}

bool PatternXml::loadText (const juce::File& file, juce::String& text)
{
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return false;
    const auto size = stream.getTotalLength();
    if (size < 0 || size > maxFileBytes)
        return false;

    juce::MemoryBlock bytes;
    if (size > 0 && stream.readIntoMemoryBlock (bytes, size) != (size_t) size)
        return false;
    // JUCE's decoding reads one byte past a text that holds nothing but a byte-order mark.
    bytes.append ("", 1);
    text = juce::String::createStringFromData (bytes.getData(), (int) size);
    return true;
}

juce::String PatternXml::toDocumentText (const juce::XmlElement& element)
{
    juce::XmlElement::TextFormat format;
    format.lineWrapLength = 60;
    format.newLineChars = "\r\n";
    return element.toString (format);
}

namespace
{
// Writes the bytes to file; false unless all of them reached it.
bool writeCompletely (const juce::File& file, const void* data, size_t numBytes)
{
    {
        juce::FileOutputStream stream (file);
        if (! stream.openedOk())
            return false;
        if (! stream.write (data, numBytes))
            return false;
        stream.flush();
        if (stream.getStatus().failed())
            return false;
    }
    // A short write does not always raise the stream's status; the size on disk is the proof.
    return file.getSize() == (juce::int64) numBytes;
}

// Writes the bytes to a hidden temporary file beside target and, once they are all there, replaces
// target with it; false, leaving target as it was, otherwise.
bool replaceCompletely (const juce::File& target, const void* data, size_t numBytes)
{
    const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    return writeCompletely (temporary.getFile(), data, numBytes) && temporary.getFile().replaceFileIn (target);
}
}  // namespace

bool PatternXml::writeTextReplacing (const juce::File& target, const juce::String& text, const juce::File* backup)
{
    const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    const auto utf8 = text.toUTF8();
    if (! writeCompletely (temporary.getFile(), utf8.getAddress(), utf8.sizeInBytes() - 1))
        return false;

    // The previous content is given up only once its backup is complete.
    if (backup != nullptr && target.existsAsFile())
    {
        juce::MemoryBlock previous;
        if (! target.loadFileAsData (previous) || ! replaceCompletely (*backup, previous.getData(), previous.getSize()))
            return false;
    }
    return temporary.getFile().replaceFileIn (target);
}
