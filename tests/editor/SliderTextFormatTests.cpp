/*
 * Checks how the four parameter sliders turn a value into display text and read typed text back,
 * and that typing into a slider's text box reaches the bound parameter. A Sliders fixture builds
 * one control page and binds each slider to one of its parameters through the page's timer.
 * ShownValues feeds values to getTextFromValue and TypedValues feeds strings to getValueFromText.
 * TypingWritesThePlainValue sets the text of the slider's child label as a user would, then reads
 * the parameter back with plainValue.
 */
#include "EditorTestSupport.h"

#include "editor/DBParameterSlider.h"
#include "editor/ParameterFloatSlider.h"
#include "editor/ParameterIntSlider.h"
#include "editor/PrcParameterSlider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
using quorvane::test::ControlPage;

// The sliders under test, each bound to a plug-in parameter with a range that shows the rule:
// gain 0..15.85 (a linear factor, +24 dB at the top), pan -1..1, attack 0..20 s, tune -24..24 semitones.
struct Sliders
{
    // The page member is declared before the sliders, so it is constructed first and its timer and
    // parameters exist when the sliders take references to them; moving the field below the
    // sliders would bind them to an unbuilt page.
    Sliders()
        : db (page.timer, *page.parameters.gain),
          prc (page.timer, *page.parameters.pan, true, juce::Slider::Rotary),
          seconds (page.timer, *page.parameters.attackT, " s", juce::Slider::Rotary, 1.0f),
          semitones (page.timer, *page.parameters.tuneSt, " st")
    {
    }

    ControlPage page;
    DBParameterSlider db;
    PrcParameterSlider prc;
    ParameterFloatSlider seconds;
    ParameterIntSlider semitones;
};

// Top of the gain range as a linear factor: 20 × log10(15.848932) ≈ 24, which is why the db
// slider's value 1.0 shows 24.00 dB.
constexpr float maxGain = 15.848932f;

float gainNormalised (float gain)
{
    return gain / maxGain;
}

struct ShowCase
{
    double value;
    const char* text;
};

TEST (SliderText, ShownValues)
{
    Sliders s;
    // Value 0 and a gain of 1e-6 (-120 dB) both show the -100.00 dB floor, and 0.99999 (about
    // -0.0001 dB) must round to 0.00 dB.
    const ShowCase db[] = { { 0.0, "-100.00 dB" },
                            { gainNormalised (1.0f), "0.00 dB" },
                            { gainNormalised (0.99999f), "0.00 dB" },  // not "-0.00 dB"
                            { gainNormalised (0.5f), "-6.02 dB" },
                            { 1.0, "24.00 dB" },
                            { gainNormalised (1.0e-6f), "-100.00 dB" } };  // -120 dB shows as the floor
    for (auto& c : db)
        EXPECT_EQ (s.db.getTextFromValue (c.value), c.text) << c.value;

    // Pan values run 0..1 with 0.5 at the centre and show as -100..100 %: 0.625 gives (0.625 −
    // 0.5) × 200 = 25 %.
    const ShowCase prc[] = { { 0.5, "0.00 %" }, { 0.0, "-100.00 %" }, { 1.0, "100.00 %" }, { 0.625, "25.00 %" } };
    for (auto& c : prc)
        EXPECT_EQ (s.prc.getTextFromValue (c.value), c.text) << c.value;

    // Seconds show three decimals, so 0.0004 rounds down to 0.000 s.
    const ShowCase seconds[] = { { 1.5, "1.500 s" }, { 0.0, "0.000 s" }, { 20.0, "20.000 s" }, { 0.0004, "0.000 s" } };
    for (auto& c : seconds)
        EXPECT_EQ (s.seconds.getTextFromValue (c.value), c.text) << c.value;

    // Semitones truncate towards zero instead of rounding: 7.9 shows 7 and -3.5 shows -3.
    const ShowCase semitones[] = { { 7.9, "7 st" }, { -3.5, "-3 st" }, { -24.0, "-24 st" }, { 0.0, "0 st" } };
    for (auto& c : semitones)
        EXPECT_EQ (s.semitones.getTextFromValue (c.value), c.text) << c.value;
}

struct ReadCase
{
    const char* text;
    double expected;  // NaN: the slider keeps its current value
};

// A NaN expectation means the parse must return the slider's current value, which expectReads
// looks up at check time.
constexpr double keeps = std::numeric_limits<double>::quiet_NaN();

// Compares each string's parsed value with the expected one within 1e-5; for NaN cases it uses the
// value set on the slider just before the call, so unreadable text must leave the value unchanged.
void expectReads (juce::Slider& slider, std::initializer_list<ReadCase> cases)
{
    for (auto& c : cases)
    {
        const auto expected = std::isnan (c.expected) ? slider.getValue() : c.expected;
        EXPECT_NEAR (slider.getValueFromText (c.text), expected, 1.0e-5) << '"' << c.text << '"';
    }
}

TEST (SliderText, TypedValues)
{
    Sliders s;
    // A known value that differs from every parsed result, so a "keeps" case cannot pass by
    // accident.
    s.db.setValue (0.3, juce::dontSendNotification);
    // Typed dB text is clamped to 0..1: -120 dB and -1e999 give 0, while 30 dB and 1e999 give 1.
    // "+3 dB" is the gain 10^(3/20) ≈ 1.4125, and a sign may be followed by spaces.
    expectReads (s.db, { { "-100", 0.0 },
                         { "-120 dB", 0.0 },
                         { "+3 dB", gainNormalised (1.4125375f) },
                         { "  + 6", gainNormalised (1.9952623f) },
                         { "0", gainNormalised (1.0f) },
                         { "-6.0206 dB", gainNormalised (0.5f) },
                         { "30 dB", 1.0 },
                         { "1e999", 1.0 },
                         { "-1e999", 0.0 },
                         { "loud", keeps },
                         { "", keeps },
                         { "dB", keeps } });

    s.prc.setValue (0.2, juce::dontSendNotification);
    // Typed percent maps back as 0.5 + p / 200: 50 gives 0.75, -0.5e2 (that is, -50) gives 0.25,
    // and 300 is clamped to 1.
    expectReads (s.prc, { { "50", 0.75 },
                          { "50 %", 0.75 },
                          { "+25%", 0.625 },
                          { "-100", 0.0 },
                          { "300", 1.0 },
                          { "-0.5e2", 0.25 },
                          { "%", keeps },
                          { "half", keeps } });

    s.seconds.setValue (4.0, juce::dontSendNotification);
    // Seconds text accepts a sign followed by spaces, an exponent, a bare leading decimal point,
    // and a unit with or without a space; a lone sign or a lone unit keeps the value.
    expectReads (s.seconds, { { "2.25 s", 2.25 },
                              { "2.25", 2.25 },
                              { "+ 3", 3.0 },
                              { "1e1", 10.0 },
                              { ".5", 0.5 },
                              { "  7.5s", 7.5 },
                              { "s", keeps },
                              { "-", keeps },
                              { "+", keeps } });

    s.semitones.setValue (5.0, juce::dontSendNotification);
    // Integer text reads the leading digits and ignores a trailing suffix, and 3.9 gives 3. An
    // overlong number stops at the int maximum, and text that does not start with a digit or sign,
    // including ".5", keeps the value.
    expectReads (s.semitones, { { "12 st", 12.0 },
                                { "12abc", 12.0 },
                                { "+5", 5.0 },
                                { "-24", -24.0 },
                                { "3.9", 3.0 },
                                { "99999999999", 2147483647.0 },
                                { "abc", keeps },
                                { ".5", keeps } });
}

// Typing into the text box goes all the way to the parameter, within the slider's range.
TEST (SliderText, TypingWritesThePlainValue)
{
    Sliders s;
    s.seconds.enableTextBox (true);
    s.prc.enableTextBox (true);
    // Typing is simulated by setting the child Label's text with a synchronous notification, so
    // the slider parses the text and writes the parameter before the lambda returns; a slider
    // without a text box fails the test.
    auto type = [] (juce::Slider& slider, const juce::String& text) {
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
            {
                label->setText (text, juce::sendNotificationSync);
                return;
            }
        FAIL() << "no text box";
    };

    type (s.seconds, "2.25 s");
    EXPECT_FLOAT_EQ (plainValue (*s.page.parameters.attackT), 2.25f);
    type (s.seconds, "99 s");
    EXPECT_FLOAT_EQ (plainValue (*s.page.parameters.attackT), 20.0f) << "clamped to the range";
    type (s.seconds, "soon");
    EXPECT_FLOAT_EQ (plainValue (*s.page.parameters.attackT), 20.0f) << "unreadable text changes nothing";

    // Pan text "50" becomes slider value 0.75, which is the plain value 0.5 in the parameter's
    // -1..1 range.
    type (s.prc, "50");
    EXPECT_FLOAT_EQ (plainValue (*s.page.parameters.pan), 0.5f);
}
}  // namespace
