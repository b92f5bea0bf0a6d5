#pragma once

#include "editor/KeyRangeMidiKeyboardComponent.h"
#include "editor/TimerUpdateableComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The key range keyboard that follows the play-range and keyswitch-range shift parameters: a changed
// shift moves the marked ranges, and the keyboard scrolls left when the shifted range starts left of
// what it shows. Message thread only.
class ParameterKeyRangeMidiKeyboardComponent : public KeyRangeMidiKeyboardComponent, public TimerUpdateableComponent
{
public:
    ParameterKeyRangeMidiKeyboardComponent (juce::MidiKeyboardState& state, juce::KeyboardComponentBase::Orientation orientation,
                                            UIUpdateTimer& timer, juce::AudioParameterInt& playRangeShift,
                                            juce::AudioParameterInt& keyswitchRangeShift);

    void updateComponent() override;

protected:
    int getPlayRangeShift() const override { return lastPlayRangeShift; }
    int getKeyswitchRangeShift() const override { return lastKeyswitchRangeShift; }

private:
    void scrollToShiftedRange();

    juce::AudioParameterInt& playRangeShift;
    juce::AudioParameterInt& keyswitchRangeShift;
    int lastPlayRangeShift = 0;
    int lastKeyswitchRangeShift = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterKeyRangeMidiKeyboardComponent)
};
