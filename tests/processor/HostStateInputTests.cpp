#include "DemoLibraryFixture.h"

#include <vector>

using quorvane::test::DemoProcessor;

namespace
{
using Bytes = std::vector<juce::uint8>;

// A block as copyXmlToBinary lays it out: magic number, text length (both little-endian), text.
Bytes stateBlock (const std::string& text, juce::uint32 declaredLength)
{
    Bytes block { 'V', 'C', '2', '!' };
    for (int i = 0; i < 4; ++i)
        block.push_back ((juce::uint8) (declaredLength >> (8 * i)));
    block.insert (block.end(), text.begin(), text.end());
    return block;
}

Bytes stateBlock (const std::string& text)
{
    return stateBlock (text, (juce::uint32) text.size());
}
}  // namespace

// Host blocks that do not hold a readable state leave the plug-in as it was, without a message. The
// first is the fuzzer's: an attribute cut short inside a UTF-8 sequence, on which JUCE's XML parser read
// past the end of the text.
TEST (HostStateInput, unreadableBlocksChangeNothing)
{
    DemoProcessor demo;
    demo.load ("Demo Keys", 1);
    writeParameter (*demo.parameters().veloCurve, 1.5f);
    const auto before = demo.state();

    const std::string drums = R"(<MYPLUGINSETTINGS instrument="Demo Drums" patch="Kit")";
    struct Case
    {
        const char* name;
        Bytes block;
    };
    const Case cases[] = {
        { "cut inside a UTF-8 sequence", { 'V', 'C', '2', '!', 0x9e, 0x0c, 0x3e, 0x20, '<', 'E', ' ', 'a', '=', '"', 0xff } },
        { "unfinished character reference", stateBlock (drums + " gain=\"&#x") },
        { "no magic number", Bytes (drums.begin(), drums.end()) },
        { "negative text length", stateBlock (drums + "/>", 0xffffffff) },
        { "header only", stateBlock ("") },
        { "length cuts the element short", stateBlock (drums + "/>", 20) },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        demo.processor->setStateInformation (c.block.data(), (int) c.block.size());
        EXPECT_EQ (demo.state(), before);
        EXPECT_TRUE (demo.data().startupErrors.messages.isEmpty()) << demo.data().startupErrors.messages.joinIntoString ("\n");
    }
}

// A state whose text is not UTF-8 (a byte of a single-byte code page in an attribute) is still read.
TEST (HostStateInput, aStateWithBytesThatAreNotUtf8StillRestores)
{
    DemoProcessor saved;
    saved.load ("Demo Drums");
    const auto savedBlock = saved.state();
    std::string text (static_cast<const char*> (savedBlock.getData()) + 8, savedBlock.getSize() - 8);
    text = text.c_str();  // up to the terminating zero
    const auto end = text.rfind ("/>");
    ASSERT_NE (end, std::string::npos);
    text.insert (end, " note=\"caf\xe9\"");

    DemoProcessor demo;
    auto block = stateBlock (text);
    demo.processor->setStateInformation (block.data(), (int) block.size());
    EXPECT_FALSE (demo.data().startupErrors.error) << demo.data().startupErrors.messages.joinIntoString ("\n");
    EXPECT_EQ (demo.processor->currentInstrumentName, "Demo Drums");
    ASSERT_NE (demo.data().currentPatch, nullptr);
    EXPECT_EQ (demo.data().currentPatch->name, "Kit");
}
