#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class DataContainer;
class Sound;
struct KeyGroupDefinition;

// One sounding note of a sound: plays its velocity layers into the stereo bus of its key group.
// Owned by the sampler; touched only under the sampler's lock.
class Voice : public juce::SynthesiserVoice
{
public:
    explicit Voice (DataContainer* container) : dataContainer (container) {}

    bool canPlaySound (juce::SynthesiserSound*) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newPitchWheelValue) override;
    void controllerMoved (int controllerNumber, int newControllerValue) override;
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;

    // Note setup, filled by the sampler before the voice starts.
    bool noteActive = false;
    int keyNote = -1;
    int soundLayer = -1;
    float velocity = 0.0f;
    Sound* sound = nullptr;
    const KeyGroupDefinition* monoKeyGroup = nullptr;
    float keyGroupGain = 1.0f;
    float keyGroupPan = 0.0f;
    int keyGroupTuneSt = 0;
    float keyGroupTune = 0.0f;
    float bevelGain = 1.0f;
    int outputBus = 0;

protected:
    DataContainer* dataContainer;
};
