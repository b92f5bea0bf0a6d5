// libFuzzer target: arbitrary bytes as the state text that the LV2 wrapper stores in a host's project
// (the state's size, a dot, JUCE's base64). A text the plug-in accepts is decoded the way the wrapper
// decodes it and read as a state document the way the plug-in reads it (its guarded parse: JUCE's
// getXmlFromBinary hands the text to JUCE's XML parser unguarded, and that parser reads freed memory
// on some damaged texts). Any crash, sanitizer report or runaway allocation is a
// finding (the wrapper allocates the declared size before it decodes), and so is an accepted text that
// decodes to another size than it declared.

#include "definitions/XmlReading.h"
#include "processor/LV2StateText.h"

#include <cstddef>
#include <cstdint>

namespace
{
// The state block holds a magic number, the text's length and the text (JUCE's copyXmlToBinary).
void readStateDocument (const juce::MemoryBlock& block)
{
    constexpr juce::uint32 magicXmlNumber = 0x21324356;
    if (block.getSize() <= 8 || juce::ByteOrder::littleEndianInt (block.getData()) != magicXmlNumber)
        return;
    const auto textLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (block.getData(), 4));
    if (textLength > 0)
        XmlReading::parseDocument (juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8,
                                                           juce::jmin ((int) block.getSize() - 8, textLength)));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto* text = reinterpret_cast<const char*> (data);
    if (! LV2StateText::declaresPlausibleSize (text, size))
        return 0;

    // As the wrapper does it: the text (up to its end or its first zero) decoded into a block whose
    // size is the declared one.
    const juce::String state (text, size);
    juce::MemoryBlock block;
    if (block.fromBase64Encoding (state))
    {
        if ((juce::int64) block.getSize() != state.upToFirstOccurrenceOf (".", false, false).getLargeIntValue())
            __builtin_trap();
        readStateDocument (block);
    }
    return 0;
}
