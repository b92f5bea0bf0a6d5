#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Text and file handling shared by the pattern file and the pattern export files: a guarded XML
// parse, the document text format and a write that replaces a file only once the new content is
// complete. Attributes are read with the instrument documents' rules (XmlReading).
class PatternXml
{
public:
    // Files larger than this are not pattern files; reading them is refused instead of allocated.
    static constexpr juce::int64 maxFileBytes = 64 * 1024 * 1024;
    // The pattern tree is seven levels deep; anything far deeper is not one of our documents.
    static constexpr int maxElementDepth = 32;

    // Any thread. Parses text as XML; null when it is not valid UTF-8, not well-formed, nests deeper
    // than maxElementDepth or carries a document type declaration (whose entities are never expanded).
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    // Any thread. Loads a whole file as text; false when it cannot be opened, read, or is too large.
    static bool loadText (const juce::File& file, juce::String& text);

    // Any thread. The document text: XML declaration for UTF-8, "\r\n" line ends, attribute lines
    // wrapped at 60 columns.
    static juce::String toDocumentText (const juce::XmlElement& element);

    // Message thread. Writes text (UTF-8, no byte-order mark) to a hidden temporary file beside
    // target and, only once it is complete, replaces target with it. When backup is not null, an
    // existing target is first copied there the same way. Returns false, leaving target and backup
    // as they were, when the text or the backup could not be written completely.
    static bool writeTextReplacing (const juce::File& target, const juce::String& text, const juce::File* backup);
};
