/*
 * Checks what ParameterKeyRangeMidiKeyboardComponent paints for a MidiKeyMap. KeyboardPage builds
 * the keyboard over keys 0 to 127, tied to the page's range-shift parameters and its update timer.
 * keyBody and stripOf sample one pixel from a key's body or from its top strip. Each test connects
 * a key map, paints the keyboard into an image and compares those samples with the expected
 * colours. The shift test writes a parameter, ticks the timer and checks both the scroll position
 * and where the green strip now lies.
 */
#include "EditorTestSupport.h"

#include "editor/ParameterKeyRangeMidiKeyboardComponent.h"
#include "processor/DemoLibraryFixture.h"
#include "support/PixelChecks.h"

#include <gtest/gtest.h>

namespace
{
using quorvane::test::coloursNear;
using quorvane::test::paintComponent;

constexpr int keyboardHeight = 100;

// The keyboard of an instrument page over the whole MIDI range, one pixel column per key edge.
struct KeyboardPage
{
    // Keys 0 to 127 include 75 white keys, so 75 * 12 px shows every key without scrolling.
    KeyboardPage()
        : keyboard (state, juce::KeyboardComponentBase::horizontalKeyboard, page.timer, *page.parameters.plRangeShift,
                    *page.parameters.ksRangeShift)
    {
        keyboard.setAvailableRange (0, 127);
        keyboard.setScrollButtonsVisible (false);
        keyboard.setKeyWidth (12.0f);
        keyboard.setBounds (0, 0, 75 * 12, keyboardHeight);
        keyboard.setLowestVisibleKey (0);
    }

    // The colour of a key away from strips, separator lines, note names and (for white keys) the
    // black keys that overlap it.
    juce::Colour keyBody (const juce::Image& image, int key)
    {
        const auto area = keyboard.getRectangleForKey (key);
        const bool black = juce::MidiMessage::isMidiNoteBlack (key);
        // A black key is sampled 2 px above its bottom. A white key is sampled at 78 px, below the
        // bottom of the black keys.
        const int y = black ? (int) area.getBottom() - 2 : (int) (keyboardHeight * 0.78f);
        // The small x offsets keep the sample off the separator line at each key's left edge.
        return image.getPixelAt ((int) area.getX() + (black ? 1 : 3), y);
    }

    // The top of a key, where the range strips are, at a place no black key covers.
    juce::Colour stripOf (const juce::Image& image, int key)
    {
        const auto area = keyboard.getRectangleForKey (key);
        // Row 4 is scanned from 2 px inside the left edge to 2 px before the right edge. A column
        // is skipped when it lies within 1.5 px of a neighbouring black key, which only ever
        // applies to white keys.
        for (int x = (int) area.getX() + 2; x < (int) area.getRight() - 1; ++x)
        {
            const auto coveredBy = [&] (int neighbour) {
                return neighbour >= 0 && neighbour < 128 && juce::MidiMessage::isMidiNoteBlack (neighbour)
                       && ! juce::MidiMessage::isMidiNoteBlack (key) && keyboard.getRectangleForKey (neighbour).expanded (1.5f, 0.0f).contains ((float) x + 0.5f, 4.5f);
            };
            if (! coveredBy (key - 1) && ! coveredBy (key + 1))
                return image.getPixelAt (x, 4);
        }
        // The failure is recorded without aborting, and a default colour is returned so the
        // caller's comparison still runs.
        ADD_FAILURE() << "key " << key << " is covered";
        return {};
    }

    quorvane::test::ControlPage page;
    juce::MidiKeyboardState state;
    ParameterKeyRangeMidiKeyboardComponent keyboard;
};

// The role colours of pattern control keys, in the order that decides when a key has several roles.
juce::Colour expectedBody (juce::Colour normal, uint32_t flags, bool black)
{
    using M = MidiKeyMap;
    // The first flag found in this order decides the tint, and the role colour is mixed half and
    // half with the key's normal colour.
    const std::pair<uint32_t, juce::Colour> whiteOrder[] = { { M::patternKey, juce::Colour (0xff800080) }, { M::muteKey, juce::Colour (0xff808080) }, { M::stopKey, juce::Colour (0xff808080) }, { M::genreKey, juce::Colour (0xffff0000) }, { M::styleKey, juce::Colour (0xffffa500) }, { M::partKey, juce::Colour (0xffffff00) } };
    // For black keys the genre colour is checked before the stop colour. The order is pattern,
    // mute, genre, stop, style, part.
    const std::pair<uint32_t, juce::Colour> blackOrder[] = { whiteOrder[0], whiteOrder[1], whiteOrder[3], whiteOrder[2], whiteOrder[4], whiteOrder[5] };
    for (const auto& [flag, colour] : black ? blackOrder : whiteOrder)
        if ((flags & flag) != 0)
            return normal.interpolatedWith (colour, 0.5f);
    return normal;
}

TEST (KeyRangeKeyboard, WithoutAKeyMapOnlyTheBackgroundShows)
{
    KeyboardPage page;
    const auto white = page.keyboard.findColour (juce::MidiKeyboardComponent::whiteNoteColourId);
    auto image = paintComponent (page.keyboard);
    // Keys 1, 3, 61 and 63 are black, and reading white there shows that no black keys are drawn.
    for (int key : { 1, 3, 61, 63 })
        EXPECT_TRUE (coloursNear (page.keyBody (image, key), white)) << "black key " << key << " is drawn";

    MidiKeyMap map;
    page.keyboard.connectKeyMap (&map);
    image = paintComponent (page.keyboard);
    for (int key : { 1, 3, 61, 63 })
        EXPECT_FALSE (coloursNear (page.keyBody (image, key), white)) << "black key " << key << " is missing";
    // With an empty map, the lowest mapped key is 128, one past the highest key.
    EXPECT_EQ (page.keyboard.getLowestMappedKey(), 128);
}

// Every key of the drum demo's map: its body tinted by its pattern role, a blue strip over keyswitches
// and a green strip over the play range.
TEST (KeyRangeKeyboard, KeyColoursFollowTheDemoInstrumentsKeyMap)
{
    quorvane::test::DemoProcessor demo;
    demo.load (DemoInstruments::drumsName);
    const auto& map = demo.data().keyMap;

    KeyboardPage page;
    page.keyboard.connectKeyMap (&map);
    const auto image = paintComponent (page.keyboard);

    const auto white = page.keyboard.findColour (juce::MidiKeyboardComponent::whiteNoteColourId);
    const auto black = page.keyboard.findColour (juce::MidiKeyboardComponent::blackNoteColourId);
    int tinted = 0, played = 0, firstPlayed = 128;
    for (int key = 0; key < 128; ++key)
    {
        const auto flags = map.getFlags (key);
        const bool isBlack = juce::MidiMessage::isMidiNoteBlack (key);
        const auto expected = expectedBody (isBlack ? black : white, flags, isBlack);
        // Counts the keys whose expected body differs from the plain key colour.
        tinted += expected != (isBlack ? black : white) ? 1 : 0;
        EXPECT_TRUE (coloursNear (page.keyBody (image, key), expected, 3))
            << "key " << key << " flags " << flags << " is " << page.keyBody (image, key).toDisplayString (true);

        // A key in both ranges is expected to show green, since the play range is checked first.
        if (map.has (key, MidiKeyMap::playRange))
        {
            ++played;
            firstPlayed = juce::jmin (firstPlayed, key);
            EXPECT_TRUE (coloursNear (page.stripOf (image, key), juce::Colours::green)) << "key " << key;
        }
        else if (map.has (key, MidiKeyMap::keyswitchRange))
            EXPECT_TRUE (coloursNear (page.stripOf (image, key), juce::Colours::blue)) << "key " << key;
        else
        {
            // Keys in neither range must be far, by a tolerance of 60, from both strip colours.
            EXPECT_FALSE (coloursNear (page.stripOf (image, key), juce::Colours::green, 60)) << "key " << key;
            EXPECT_FALSE (coloursNear (page.stripOf (image, key), juce::Colours::blue, 60)) << "key " << key;
        }
    }
    EXPECT_GE (tinted, 3) << "the demo map has pattern control keys";
    EXPECT_GT (played, 0);
    // The lowest mapped key must equal the lowest key in the play range.
    EXPECT_EQ (page.keyboard.getLowestMappedKey(), firstPlayed);
}

// A play-range shift moves the green strip by the shift and scrolls left to show the shifted range.
TEST (KeyRangeKeyboard, ShiftMovesTheRangeAndScrollsToIt)
{
    KeyboardPage page;
    MidiKeyMap map;
    // Sets up a play range of keys 48 to 60.
    for (int key = 48; key <= 60; ++key)
        map.setFlags (key, MidiKeyMap::playRange);
    page.keyboard.connectKeyMap (&map);
    // At 24 * 12 px only part of the range is on screen, so a shift can make the keyboard scroll.
    page.keyboard.setSize (24 * 12, keyboardHeight);
    page.keyboard.setScrollButtonsVisible (true);  // JUCE's keyboard scrolls only with its buttons
    page.keyboard.setLowestVisibleKey (40);
    ASSERT_EQ (page.keyboard.getLowestVisibleKey(), 40);

    // A shift of -12 moves the range to keys 36 to 48, and the timer tick makes the keyboard
    // scroll to key 36.
    writeParameter (*page.page.parameters.plRangeShift, -12.0f);
    page.page.timer.tick();
    EXPECT_EQ (page.keyboard.getLowestVisibleKey(), 36);

    page.keyboard.setScrollButtonsVisible (false);
    // Widening the keyboard again puts every key on screen for the strip checks.
    page.keyboard.setSize (75 * 12, keyboardHeight);
    const auto image = paintComponent (page.keyboard);
    EXPECT_TRUE (coloursNear (page.stripOf (image, 36), juce::Colours::green));
    EXPECT_TRUE (coloursNear (page.stripOf (image, 48), juce::Colours::green));
    EXPECT_FALSE (coloursNear (page.stripOf (image, 49), juce::Colours::green));

    page.keyboard.setScrollButtonsVisible (true);
    page.keyboard.setSize (24 * 12, keyboardHeight);
    page.keyboard.setLowestVisibleKey (20);
    // A shift of +10 moves the range to 58 to 70, which lies right of key 20, so the view stays
    // where it is.
    writeParameter (*page.page.parameters.plRangeShift, 10.0f);
    page.page.timer.tick();
    EXPECT_EQ (page.keyboard.getLowestVisibleKey(), 20) << "a range right of the lowest visible key does not scroll";
}
}  // namespace
