#include "processor/LV2StateText.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
// The size in front of a state text is allocated before anything else is read: a negative size, one
// of 2^31 or more, or one the characters cannot hold must be refused; what the wrapper itself writes
// must pass.
TEST (LV2StateText, RefusesSizesThatTheTextCannotHold)
{
    juce::MemoryBlock state;
    state.append ("<MYPLUGINSETTINGS instrument=\"x\"/>", 35);
    const auto written = state.toBase64Encoding().toStdString();

    struct Case
    {
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        { written, true },
        { "0.", true },
        { "no dot at all", true },
        { "", true },
        { "-5.AAAA", false },
        { "-1.", false },
        { "2147483648.AAAA", false },
        { "4294967296.AAAA", false },
        { "99999999999999999999.AAAA", false },
        { "1000.AAAA", false },  // four characters hold three bytes
        { "3.AAAA", true },
        { " 3.AAAA", false },
        { "+3.AAAA", false },
        { ".AAAA", false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (LV2StateText::declaresPlausibleSize (c.text.c_str(), c.text.size() + 1), c.accepted) << c.text;
        EXPECT_EQ (LV2StateText::declaresPlausibleSize (c.text.data(), c.text.size()), c.accepted) << c.text << " unterminated";
    }

    // JUCE's own decoding of every accepted text stays within the declared size.
    juce::MemoryBlock decoded;
    ASSERT_TRUE (decoded.fromBase64Encoding (written));
    EXPECT_EQ (decoded, state);
}
}  // namespace
