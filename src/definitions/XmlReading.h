#pragma once

#include <juce_core/juce_core.h>

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

// Attribute and element reading shared by the instrument document readers. Element names are
// compared without regard to case, attribute names exactly. All functions are pure and may be called
// from any thread.
namespace XmlReading
{
// True when the element's tag equals name in any mix of upper and lower case.
inline bool hasTag (const juce::XmlElement& element, juce::StringRef name)
{
    return element.getTagName().equalsIgnoreCase (name);
}

// The first child whose tag equals name without regard to case, or null.
inline juce::XmlElement* findChild (const juce::XmlElement& parent, juce::StringRef name)
{
    for (auto* child : parent.getChildIterator())
        if (hasTag (*child, name))
            return child;
    return nullptr;
}

// Instrument documents nest a handful of levels; JUCE's parser recurses once per level, so a document
// nested far deeper is refused before it can exhaust the stack.
constexpr int maxElementDepth = 64;

// Checks the reference that starts at p (on its "&") and moves p past it. A reference must be a
// name or a character number closed by ";", the number between 1 and 0x10ffff. JUCE's parser reads
// past the end of the text after an unfinished hexadecimal number, parses the text of an unknown
// reference that starts with "<" as markup without bounds, and would put invalid characters into
// strings for numbers out of range.
inline bool skipReference (const char*& p)
{
    ++p;
    if (*p == '#')
    {
        ++p;
        const bool hex = (*p == 'x' || *p == 'X');
        if (hex)
            ++p;
        int64_t value = 0;
        int digits = 0;
        for (; hex ? std::isxdigit ((unsigned char) *p) != 0 : (*p >= '0' && *p <= '9'); ++p, ++digits)
        {
            value = value * (hex ? 16 : 10) + juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) *p);
            if (value > 0x10ffff)
                return false;
        }
        if (digits == 0 || value == 0 || *p != ';')
            return false;
        ++p;
        return true;
    }

    const char* nameStart = p;
    while (std::isalnum ((unsigned char) *p) != 0 || *p == '_' || *p == ':' || *p == '.' || *p == '-')
        ++p;
    if (p == nameStart || *p != ';')
        return false;
    ++p;
    return true;
}

// True when the markup is one that JUCE's parser handles safely: nested no deeper than maxDepth (it
// recurses once per level), without a document type (whose entities it expands recursively and
// without bound), without a processing instruction after the first element or a "<" inside a tag
// (on either it can loop for ever), and with well-formed references only. The scan is coarse: it only
// has to bound what the parser will do. Comments and CDATA sections are skipped.
inline bool markupIsAcceptable (const char* text, int maxDepth)
{
    int depth = 0;
    bool sawElement = false;
    const char* p = text;
    auto skipPast = [&p] (const char* terminator) {
        const char* found = std::strstr (p, terminator);
        p = found != nullptr ? found + std::strlen (terminator) : p + std::strlen (p);
    };

    while (*p != 0)
    {
        if (*p == '&')
        {
            if (! skipReference (p))
                return false;
        }
        else if (*p != '<')
            ++p;
        else if (std::strncmp (p, "<!--", 4) == 0)
            skipPast ("-->");
        else if (std::strncmp (p, "<![CDATA[", 9) == 0)
            skipPast ("]]>");
        else if (p[1] == '?')
        {
            if (sawElement)
                return false;
            skipPast ("?>");
        }
        else if (p[1] == '!')
            return false;  // <!DOCTYPE or another declaration
        else if (p[1] == '/')
        {
            --depth;
            skipPast (">");
        }
        else
        {
            char quote = 0;
            char previous = 0;
            ++p;
            while (*p != 0 && (quote != 0 || *p != '>'))
            {
                if (*p == '<')
                    return false;
                if (*p == '&')
                {
                    if (! skipReference (p))
                        return false;
                    previous = ';';
                    continue;
                }
                if (quote != 0 && *p == quote)
                    quote = 0;
                else if (quote == 0 && (*p == '"' || *p == '\''))
                    quote = *p;
                previous = *p++;
            }
            sawElement = true;
            if (previous != '/' && ++depth > maxDepth)
                return false;
        }
    }
    return true;
}

// Parses document text into its root element, or null when it is not well-formed XML or is refused
// by markupIsAcceptable. Text whose bytes are not valid UTF-8 (a document written in a single-byte
// code page, or a damaged one) is first read as Windows-1252: JUCE's XML parser steps over UTF-8
// sequences without checking for the end of the text and would read past it.
inline std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text)
{
    // Counted as bytes: JUCE's own count decodes the text and has the same blind spot.
    const auto* bytes = text.toRawUTF8();
    const auto numBytes = static_cast<int> (std::strlen (bytes));
    if (! markupIsAcceptable (bytes, maxElementDepth))
        return nullptr;
    if (juce::CharPointer_UTF8::isValidString (bytes, numBytes))
        return juce::parseXML (text);
    return juce::parseXML (juce::String::createStringFromData (bytes, numBytes));
}

// Reads text like C's atoi: leading blanks, an optional sign, then the leading digits; no digits
// give 0. Values beyond the 32-bit range saturate instead of overflowing.
inline int32_t parseInt (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = (*p == '-');
        ++p;
    }

    constexpr int64_t saturationLimit = int64_t (std::numeric_limits<int32_t>::max()) + 1;
    int64_t magnitude = 0;
    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
        if (magnitude < saturationLimit)
            magnitude = magnitude * 10 + (c - '0');

    const auto value = negative ? -magnitude : magnitude;
    return static_cast<int32_t> (juce::jlimit<int64_t> (std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max(), value));
}

// An integer attribute read with atoi rules, or fallback when the attribute is absent.
inline int32_t intAttribute (const juce::XmlElement& element, juce::StringRef name, int32_t fallback)
{
    if (! element.hasAttribute (name))
        return fallback;
    return parseInt (element.getStringAttribute (name));
}

// Reads a decimal number like JUCE's getDoubleValue (leading blanks, the leading number, otherwise 0),
// without its fault: JUCE's reader overflows a signed int on an exponent of more than nine digits.
// Exponents of more than five significant digits already mean 0 or infinity, so they are read as
// five nines with their sign.
inline double parseDouble (const juce::String& text)
{
    constexpr size_t maxExponentDigits = 5;
    const std::string original = text.toStdString();
    std::string safe;
    size_t copied = 0;
    for (size_t i = 0; i < original.size(); ++i)
    {
        if (original[i] != 'e' && original[i] != 'E')
            continue;
        auto digits = i + 1;
        if (digits < original.size() && (original[digits] == '+' || original[digits] == '-'))
            ++digits;
        auto significant = digits;
        while (significant < original.size() && original[significant] == '0')
            ++significant;
        auto end = significant;
        while (end < original.size() && std::isdigit (static_cast<unsigned char> (original[end])))
            ++end;
        if (end - significant > maxExponentDigits)
        {
            safe.append (original, copied, digits - copied).append (maxExponentDigits, '9');
            copied = end;
        }
    }
    if (copied == 0)
        return text.getDoubleValue();
    safe.append (original, copied, std::string::npos);
    return juce::String::fromUTF8 (safe.c_str()).getDoubleValue();
}

// A decimal attribute read with parseDouble, or fallback when absent.
inline double doubleAttribute (const juce::XmlElement& element, juce::StringRef name, double fallback)
{
    if (! element.hasAttribute (name))
        return fallback;
    return parseDouble (element.getStringAttribute (name));
}

// Narrows a double to a float without leaving the float range; a NaN reads as 0.
inline float toFloat (double value)
{
    if (std::isnan (value))
        return 0.0f;
    return static_cast<float> (juce::jlimit (-double (FLT_MAX), double (FLT_MAX), value));
}

// A decimal attribute (a leading number, otherwise 0) as a float, or fallback when absent.
inline float floatAttribute (const juce::XmlElement& element, juce::StringRef name, float fallback)
{
    if (! element.hasAttribute (name))
        return fallback;
    return toFloat (parseDouble (element.getStringAttribute (name)));
}

// True when the first non-blank character is 1, t, T, y or Y; fallback when absent.
inline bool boolAttribute (const juce::XmlElement& element, juce::StringRef name, bool fallback)
{
    return element.getBoolAttribute (name, fallback);
}

// A text attribute, or fallback when absent.
inline juce::String textAttribute (const juce::XmlElement& element, juce::StringRef name,
                                   const juce::String& fallback = {})
{
    return element.getStringAttribute (name, fallback);
}

// a + b, saturated to the 32-bit range (key numbers shifted by a displacement).
inline int32_t addSaturated (int32_t a, int32_t b)
{
    const auto sum = int64_t (a) + int64_t (b);
    return static_cast<int32_t> (juce::jlimit<int64_t> (std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max(), sum));
}
}  // namespace XmlReading
