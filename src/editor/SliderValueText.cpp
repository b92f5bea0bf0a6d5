/*
 * Turns what a user typed into a slider's text box into a number. numberPart strips what surrounds
 * the number, and startsWithNumber rejects text that does not begin like one. Only then does
 * XmlReading parse the text, so text that is not a number is never handed to the parser.
 */
#include "editor/SliderValueText.h"

#include "definitions/XmlReading.h"

#include <cmath>

namespace
{
bool isDigit (juce::juce_wchar c)
{
    // Only ASCII digits count.
    return c >= '0' && c <= '9';
}

// True when the text starts with an optional minus sign and then a digit, or a point and a digit.
bool startsWithNumber (const juce::String& text, bool allowPoint)
{
    auto p = text.getCharPointer();
    if (*p == '-')
        ++p;
    if (allowPoint && *p == '.')
        ++p;
    // An empty text ends at its terminator, which is no digit, so it reads as no number. "-.5"
    // passes when a point is allowed; ".5" never passes for integers.
    return isDigit (*p);
}
}  // namespace

juce::String SliderValueText::numberPart (const juce::String& text, const juce::String& suffix)
{
    auto part = text.trimStart();
    // Example with the suffix " %": "  + 12.5 %" becomes "+ 12.5 %", then "+ 12.5", then "12.5".
    if (suffix.isNotEmpty() && part.endsWith (suffix))
        part = part.dropLastCharacters (suffix.length());
    while (part.startsWithChar ('+'))
        part = part.substring (1).trimStart();
    return part;
}

std::optional<double> SliderValueText::readDecimal (const juce::String& text, const juce::String& suffix)
{
    const auto part = numberPart (text, suffix);
    if (! startsWithNumber (part, true))
        return std::nullopt;
    const auto value = XmlReading::parseDouble (part);
    // A NaN from the parser counts as no number.
    if (std::isnan (value))
        return std::nullopt;
    return value;
}

std::optional<int> SliderValueText::readInteger (const juce::String& text, const juce::String& suffix)
{
    const auto part = numberPart (text, suffix);
    if (! startsWithNumber (part, false))
        return std::nullopt;
    return (int) XmlReading::parseInt (part);
}
