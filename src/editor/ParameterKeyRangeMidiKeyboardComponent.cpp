/*
 * Polls the two shift parameters on each timer tick and, when one changes, caches it for painting,
 * repaints and scrolls so the start of the shifted play range is in view.
 */
#include "editor/ParameterKeyRangeMidiKeyboardComponent.h"

#include "common/PluginParameters.h"

ParameterKeyRangeMidiKeyboardComponent::ParameterKeyRangeMidiKeyboardComponent (
    juce::MidiKeyboardState& keyboardState, juce::KeyboardComponentBase::Orientation keyboardOrientation, UIUpdateTimer& timer,
    juce::AudioParameterInt& playShift, juce::AudioParameterInt& keyswitchShift)
    : KeyRangeMidiKeyboardComponent (keyboardState, keyboardOrientation),
      TimerUpdateableComponent (timer),
      playRangeShift (playShift),
      keyswitchRangeShift (keyswitchShift)
{
}

void ParameterKeyRangeMidiKeyboardComponent::updateComponent()
{
    const int play = roundedValue (playRangeShift);
    if (play != lastPlayRangeShift)
    {
        lastPlayRangeShift = play;
        repaint();
        scrollToShiftedRange();
    }

    const int keyswitch = roundedValue (keyswitchRangeShift);
    if (keyswitch != lastKeyswitchRangeShift)
    {
        lastKeyswitchRangeShift = keyswitch;
        repaint();
        scrollToShiftedRange();
    }
}

void ParameterKeyRangeMidiKeyboardComponent::scrollToShiftedRange()
{
    // Only the play shift sets the target: lowest mapped key 36 with shift -12 gives 24, and a
    // keyboard showing from 36 scrolls to 24, clamped to its range.
    const int firstShiftedKey = lastPlayRangeShift + getLowestMappedKey();
    if (firstShiftedKey < getLowestVisibleKey())
        setLowestVisibleKey (juce::jlimit (getRangeStart(), getRangeEnd(), firstShiftedKey));
}
