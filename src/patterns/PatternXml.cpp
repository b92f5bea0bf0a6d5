#include "PatternXml.h"

#include <cstring>

namespace
{
// Scans the markup before it is handed to the XML parser, whose recursion follows the nesting and
// whose entity expansion reads the document type declaration. Returns false for a document type
// declaration, a processing instruction other than the leading XML declaration, or nesting deeper
// than the limit; anything else is left for the parser to judge.
bool markupIsAcceptable (const char* text, int maxDepth)
{
    // Only a leading XML declaration may open with "<?": the parser loops forever on a processing
    // instruction followed by text inside an element, wherever its own tokenising finds one.
    const char* body = text;
    if (std::strncmp (body, "\xef\xbb\xbf", 3) == 0)
        body += 3;
    while (*body == ' ' || *body == '\t' || *body == '\r' || *body == '\n')
        ++body;
    if (std::strncmp (body, "<?", 2) == 0)
    {
        const char* declarationEnd = std::strstr (body + 2, "?>");
        body = declarationEnd != nullptr ? declarationEnd + 2 : body + std::strlen (body);
    }
    if (std::strstr (body, "<?") != nullptr)
        return false;

    int depth = 0;
    const char* p = text;
    auto skipPast = [&p] (const char* terminator) {
        const char* found = std::strstr (p, terminator);
        p = found != nullptr ? found + std::strlen (terminator) : p + std::strlen (p);
    };

    while (*p != 0)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }
        if (std::strncmp (p, "<!--", 4) == 0)
        {
            p += 4;
            skipPast ("-->");
        }
        else if (std::strncmp (p, "<![CDATA[", 9) == 0)
        {
            p += 9;
            skipPast ("]]>");
        }
        else if (p[1] == '!')
        {
            return false;
        }
        else if (p[1] == '?')
        {
            p += 2;
            skipPast ("?>");
        }
        else if (p[1] == '/')
        {
            --depth;
            p += 2;
            skipPast (">");
        }
        else
        {
            char quote = 0;
            char previous = 0;
            for (++p; *p != 0; ++p)
            {
                if (quote != 0)
                {
                    if (*p == quote)
                        quote = 0;
                }
                else if (*p == '"' || *p == '\'')
                    quote = *p;
                else if (*p == '>')
                    break;
                previous = *p;
            }
            if (*p == '>')
                ++p;
            if (previous != '/' && ++depth > maxDepth)
                return false;
        }
    }
    return true;
}
} // namespace

std::unique_ptr<juce::XmlElement> PatternXml::parse (const juce::String& text)
{
    // The XML parser steps through characters by their UTF-8 lead bytes and can run past the end of
    // a text holding invalid sequences, which file bytes may well do.
    const char* raw = text.toRawUTF8();
    if (! juce::CharPointer_UTF8::isValidString (raw, (int) std::strlen (raw)))
        return nullptr;
    if (! markupIsAcceptable (raw, maxElementDepth))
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

bool PatternXml::writeTextReplacing (const juce::File& target, const juce::String& text, const juce::File* backup)
{
    const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    const auto& temporaryFile = temporary.getFile();
    const auto utf8 = text.toUTF8();
    const auto numBytes = utf8.sizeInBytes() - 1;

    {
        juce::FileOutputStream stream (temporaryFile);
        if (! stream.openedOk())
            return false;
        if (! stream.write (utf8.getAddress(), numBytes))
            return false;
        stream.flush();
        if (stream.getStatus().failed())
            return false;
    }
    // A short write does not always raise the stream's status; the size on disk is the proof.
    if (temporaryFile.getSize() != (juce::int64) numBytes)
        return false;

    if (backup != nullptr && target.existsAsFile())
        target.copyFileTo (*backup);

    return temporaryFile.replaceFileIn (target);
}
