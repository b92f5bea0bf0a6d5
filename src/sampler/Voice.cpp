#include "Voice.h"

#include "Sound.h"

bool Voice::canPlaySound (juce::SynthesiserSound* candidate)
{
    return dynamic_cast<Sound*> (candidate) != nullptr;
}

void Voice::startNote (int, float, juce::SynthesiserSound*, int) {}

void Voice::stopNote (float, bool)
{
    clearCurrentNote();
}

void Voice::pitchWheelMoved (int) {}

void Voice::controllerMoved (int, int) {}

void Voice::renderNextBlock (juce::AudioBuffer<float>&, int, int) {}
