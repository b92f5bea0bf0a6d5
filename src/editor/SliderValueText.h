#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Reading what a user typed into a slider's text box. Leading blanks go, then the slider's suffix
// when the text ends with it, then every leading "+" with the blanks after it. Text that does not
// start with a number reads as nothing, so the slider keeps its value instead of jumping to zero.
namespace SliderValueText
{
juce::String numberPart (const juce::String& text, const juce::String& suffix);

// A decimal number with optional fraction and exponent.
std::optional<double> readDecimal (const juce::String& text, const juce::String& suffix);

// An integer read like the C library's atoi: the leading digits count, the rest is ignored.
std::optional<int> readInteger (const juce::String& text, const juce::String& suffix);
}  // namespace SliderValueText
