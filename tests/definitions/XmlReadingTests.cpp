#include "definitions/XmlReading.h"

#include <gtest/gtest.h>

#include <limits>

// Decimal numbers in documents and host states are read like JUCE's getDoubleValue, except that
// exponents too long for JUCE's reader (whose int overflows past nine digits, giving a wrapped and
// wrong exponent) read as what they mean: infinity or zero.
TEST (XmlReading, decimalNumbersWithAnyExponentLength)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* text;
        double expected;
    } cases[] = {
        { "0.5", 0.5 },
        { "  -2.5e3 and more", -2500.0 },
        { "1e0000000000000002", 100.0 },  // leading zeros of the exponent do not count
        { "7e12345", inf },
        { "1e4294967297", inf },  // JUCE alone wraps this exponent to 1
        { "-1e+99999999999", -inf },
        { "1e-99999999999", 0.0 },
        { "3.1E70109999999999999999-9999999999", inf },
        { "2e99999999999x1e99999999999", inf },
        { "not a number", 0.0 },
        { "", 0.0 },
    };
    for (auto& c : cases)
        EXPECT_EQ (XmlReading::parseDouble (c.text), c.expected) << c.text;

    juce::XmlElement element ("E");
    element.setAttribute ("prob", "5e-12345678901");
    EXPECT_EQ (XmlReading::doubleAttribute (element, "prob", -1.0), 0.0);
    EXPECT_EQ (XmlReading::doubleAttribute (element, "missing", -1.0), -1.0);
}
