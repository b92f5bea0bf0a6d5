#pragma once

#include "sampler/MidiKeyMap.h"

#include <juce_audio_utils/juce_audio_utils.h>

// The on-screen keyboard that marks what each key does: pattern control keys are tinted by their role,
// a strip across the top marks the keyswitch range (blue) and the play range (green). Until a key map
// is connected it draws no keys at all, only its background. Message thread only.
class KeyRangeMidiKeyboardComponent : public juce::MidiKeyboardComponent
{
public:
    KeyRangeMidiKeyboardComponent (juce::MidiKeyboardState& state, juce::KeyboardComponentBase::Orientation orientation);

    // Connects the processor's key map (null disconnects) and finds the lowest mapped key. The map
    // must outlive the keyboard or be disconnected first.
    void connectKeyMap (const MidiKeyMap* keyMap);
    const MidiKeyMap* getKeyMap() const { return keyMap; }

    // The lowest key in the play or keyswitch range, 128 when there is none.
    int getLowestMappedKey() const { return lowestMappedKey; }

    // Height of the range strip across the top of a key.
    static constexpr float rangeStripDepth = 10.0f;

    // The fill of a key with these flags: the normal fill blended half-way with the colour of its
    // first pattern role. White and black keys test the roles in slightly different orders.
    static juce::Colour whiteKeyFill (juce::Colour normal, uint32_t flags);
    static juce::Colour blackKeyFill (juce::Colour normal, uint32_t flags);

protected:
    void drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;

    // Shifts of the ranges as the sampler applies them: the key played is the mapped key plus the shift.
    virtual int getPlayRangeShift() const { return 0; }
    virtual int getKeyswitchRangeShift() const { return 0; }

private:
    void drawRangeStrips (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver);

    const MidiKeyMap* keyMap = nullptr;
    int lowestMappedKey = 128;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyRangeMidiKeyboardComponent)
};
