/*
 * Draws a MIDI keyboard whose keys are tinted by the roles in a connected MidiKeyMap and marked
 * with coloured strips for the play and keyswitch ranges. connectKeyMap stores the map and caches
 * the lowest key in either range, and the draw overrides paint nothing until a map is connected.
 * White and black keys use separate role tables, and the strips follow the current range shifts.
 */
#include "editor/KeyRangeMidiKeyboardComponent.h"

#include <utility>

namespace
{
using Role = std::pair<MidiKeyMap::Flag, juce::Colour>;

// The first role in table order that a key has decides its tint, so the order settles which colour
// shows when a key has several flags.
const Role whiteKeyRoles[] = {
    { MidiKeyMap::patternKey, juce::Colours::purple },
    { MidiKeyMap::muteKey, juce::Colours::grey },
    { MidiKeyMap::stopKey, juce::Colours::grey },
    { MidiKeyMap::genreKey, juce::Colours::red },
    { MidiKeyMap::styleKey, juce::Colours::orange },
    { MidiKeyMap::partKey, juce::Colours::yellow },
};

// Same roles as for white keys, but the genre key comes before the stop key here.
const Role blackKeyRoles[] = {
    { MidiKeyMap::patternKey, juce::Colours::purple },
    { MidiKeyMap::muteKey, juce::Colours::grey },
    { MidiKeyMap::genreKey, juce::Colours::red },
    { MidiKeyMap::stopKey, juce::Colours::grey },
    { MidiKeyMap::styleKey, juce::Colours::orange },
    { MidiKeyMap::partKey, juce::Colours::yellow },
};

template <size_t numRoles>
juce::Colour fillFor (juce::Colour normal, uint32_t flags, const Role (&roles)[numRoles])
{
    // A matching role mixes the normal colour halfway towards the role colour; a key with none of
    // the flags keeps its normal colour.
    for (const auto& [flag, colour] : roles)
        if ((flags & flag) != 0)
            return normal.interpolatedWith (colour, 0.5f);
    return normal;
}
}  // namespace

KeyRangeMidiKeyboardComponent::KeyRangeMidiKeyboardComponent (juce::MidiKeyboardState& keyboardState,
                                                              juce::KeyboardComponentBase::Orientation keyboardOrientation)
    : juce::MidiKeyboardComponent (keyboardState, keyboardOrientation)
{
}

void KeyRangeMidiKeyboardComponent::connectKeyMap (const MidiKeyMap* newKeyMap)
{
    keyMap = newKeyMap;
    // 128 stands for no mapped key; the loop stops at the first key in either range.
    lowestMappedKey = 128;
    if (keyMap != nullptr)
        for (int key = 0; key < 128 && lowestMappedKey == 128; ++key)
            if ((keyMap->getFlags (key) & (MidiKeyMap::playRange | MidiKeyMap::keyswitchRange)) != 0)
                lowestMappedKey = key;
    repaint();
}

juce::Colour KeyRangeMidiKeyboardComponent::whiteKeyFill (juce::Colour normal, uint32_t flags)
{
    return fillFor (normal, flags, whiteKeyRoles);
}

juce::Colour KeyRangeMidiKeyboardComponent::blackKeyFill (juce::Colour normal, uint32_t flags)
{
    return fillFor (normal, flags, blackKeyRoles);
}

void KeyRangeMidiKeyboardComponent::drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                                   bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    if (keyMap == nullptr)
        return;

    const auto normal = findColour (whiteNoteColourId);
    const auto fill = whiteKeyFill (normal, keyMap->getFlags (midiNoteNumber));
    // Only tinted keys get an extra fill; the base drawing then runs on top of it.
    if (fill != normal)
    {
        g.setColour (fill);
        g.fillRect (area);
    }
    juce::MidiKeyboardComponent::drawWhiteNote (midiNoteNumber, g, area, isDown, isOver, lineColour, textColour);
    drawRangeStrips (midiNoteNumber, g, area, isDown, isOver);
}

void KeyRangeMidiKeyboardComponent::drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                                   bool isDown, bool isOver, juce::Colour noteFillColour)
{
    if (keyMap == nullptr)
        return;

    // Black keys pass their tint to the base drawing as the fill colour instead of filling
    // separately.
    const auto fill = blackKeyFill (noteFillColour, keyMap->getFlags (midiNoteNumber));
    juce::MidiKeyboardComponent::drawBlackNote (midiNoteNumber, g, area, isDown, isOver, fill);
    drawRangeStrips (midiNoteNumber, g, area, isDown, isOver);
}

void KeyRangeMidiKeyboardComponent::drawRangeStrips (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                                     bool isDown, bool isOver)
{
    // The strip lies along the key's edge for the orientation, and its depth never exceeds the
    // key, so a depth larger than the key takes its whole height or width.
    juce::Rectangle<float> strip;
    switch (getOrientation())
    {
        case verticalKeyboardFacingLeft: strip = area.withTrimmedLeft (juce::jmax (0.0f, area.getWidth() - rangeStripDepth)); break;
        case verticalKeyboardFacingRight: strip = area.withWidth (juce::jmin (rangeStripDepth, area.getWidth())); break;
        case horizontalKeyboard:
        default: strip = area.withHeight (juce::jmin (rangeStripDepth, area.getHeight())); break;
    }

    // Strips take the same down and hover overlays as the key, so they follow its state.
    const auto paintStrip = [&] (juce::Colour colour) {
        if (isDown)
            colour = colour.overlaidWith (findColour (keyDownOverlayColourId));
        if (isOver)
            colour = colour.overlaidWith (findColour (mouseOverKeyOverlayColourId));
        g.setColour (colour);
        g.fillRect (strip);
    };

    // The map holds the unshifted ranges; a key shows the range that the sampler plays it in.
    if (keyMap->has (midiNoteNumber - getKeyswitchRangeShift(), MidiKeyMap::keyswitchRange))
        paintStrip (juce::Colours::blue);
    // Painted after the keyswitch strip in the same area, so a key in both ranges shows green;
    // with a play shift of 12, key 72 is green when key 60 is in the play range.
    if (keyMap->has (midiNoteNumber - getPlayRangeShift(), MidiKeyMap::playRange))
        paintStrip (juce::Colours::green);
}
