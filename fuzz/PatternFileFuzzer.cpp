// libFuzzer target: arbitrary bytes as a pattern file and as a ".pxc" pattern export file, read the
// way an instrument load and an import read them. Any crash, sanitizer report, hang or runaway
// allocation is a finding, and so is a tree read without error that does not read back the same
// after writing.

#include "patterns/PatternDefinition.h"
#include "patterns/PatternExchangeFile.h"
#include "patterns/PatternXml.h"

#include <cstddef>
#include <cstdint>

namespace
{
void checkConsistent (const ErrorInfo& errors)
{
    if (errors.messages.isEmpty() == errors.error)
        __builtin_trap();  // a message without the flag, or the flag without a message
}

void readAsPatternFile (const juce::String& text)
{
    PatternsDefinition patterns;
    ErrorInfo errors;
    patterns.readText (text, errors);
    checkConsistent (errors);
    if (errors.error)
        return;

    const auto written = PatternXml::toDocumentText (*patterns.createXml());
    PatternsDefinition reread;
    ErrorInfo rereadErrors;
    reread.readText (written, rereadErrors);
    if (rereadErrors.error || PatternXml::toDocumentText (*reread.createXml()) != written)
        __builtin_trap();
}

void readAsExportFile (const uint8_t* data, size_t size)
{
    static const juce::File file = juce::File::createTempFile (".pxc");
    file.replaceWithData (data, size);

    PatternsDefinition root;
    PatternGenreDefinition genre;
    PatternStyleDefinition style;
    PatternPartDefinition part;
    ErrorInfo errors;
    PatternExchangeFile::importGenre (file, root, errors);
    PatternExchangeFile::importStyle (file, genre, errors);
    PatternExchangeFile::importPart (file, style, errors);
    PatternExchangeFile::importVariant (file, part, errors);
    checkConsistent (errors);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (size));
    readAsPatternFile (text);
    readAsExportFile (data, size);
    return 0;
}
