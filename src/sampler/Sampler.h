#pragma once

#include "KeyGroupHandler.h"
#include "KeySwitchHandler.h"
#include "NoteSetup.h"
#include "NotesStack.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

struct EngineState;
class Voice;
struct KeyGroupDefinition;

// The polyphonic engine: dispatches MIDI to voices and renders each voice into the stereo bus its
// key group selects. Audio thread, and the message thread during patch activation; both under the
// synthesiser's lock. Every voice must be a Voice (addVoice below takes only those). Note handling
// allocates nothing: the held notes and the retrigger list have their room reserved beforehand.
class Sampler : public juce::Synthesiser
{
public:
    explicit Sampler (EngineState* container);

    // Audio thread. Renders one block into the bus buffers, splitting it at the MIDI events.
    // A voice whose bus is not among the first numOutputs renders into bus 0.
    void processNextBlockMultiOut (std::vector<std::unique_ptr<juce::AudioBuffer<float>>>& outputs,
                                   int numOutputs,
                                   const juce::MidiBuffer& midi,
                                   int numSamples);

    // Audio thread (through handleMidiEvent) or any thread holding the lock.
    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff) override;
    void handlePitchWheel (int midiChannel, int wheelValue) override;
    void handleController (int midiChannel, int controllerNumber, int controllerValue) override;

    // Audio thread. Every channel's all-notes-off reaches the voices (they all play on channel 1)
    // and forgets the held keys.
    void allNotesOff (int midiChannel, bool allowTailOff) override;

    // Message thread (patch activation). Adds a voice and reserves the retrigger room for it;
    // voices must be added through this one (not through juce::Synthesiser&).
    Voice* addVoice (Voice* newVoice);

    // Message thread under the lock (patch activation): the current patch's key groups, or null.
    void setKeyGroups (const std::vector<KeyGroupDefinition>* groups);

    // Message thread under the lock (patch activation): forgets held keys, pressure, wheel and
    // sound set.
    void resetPerformanceState();

    // The synthesiser's lock: whoever changes sounds, voices, the current patch or the key groups
    // while the audio thread may render holds it.
    const juce::CriticalSection& getLock() const noexcept { return lock; }

    // Sounds own decoded sample data and change the bin samples' use counts when they go, so they
    // are never destroyed on the audio thread nor while a sample load runs. A sound taken out while
    // voices may still play it is retired: the sampler keeps a reference, and the sound is destroyed
    // by a later releaseRetiredSounds once no voice holds it. Sample loads hold the sound lifetime
    // lock for their whole run; lock order is the lifetime lock before the synthesiser's lock.
    const juce::CriticalSection& getSoundLifetimeLock() const noexcept { return soundLifetimeLock; }

    // Loading or message thread, not under the synthesiser's lock. Takes the sound at index out of the
    // sampler and keeps it retired.
    void retireSound (int index);

    // Message thread, not under the synthesiser's lock. Destroys the retired sounds that no voice
    // plays any more; waits for a running sample load. tryReleaseRetiredSounds does the same unless
    // a load is running, and then does nothing (for a timer that must not block).
    void releaseRetiredSounds();
    void tryReleaseRetiredSounds();
    int getNumRetiredSounds() const;

    // Read-outs for the editor and tests.
    int getCurrentSoundSet() const { return currentSoundSet; }
    const NotesStack& getHeldNotes() const { return heldNotes; }
    int getPressureValue() const { return pressureValue; }
    int getPitchWheelSemitones() const { return pitchWheelSemitones; }
    int getLastPitchWheel() const { return lastPitchWheel; }
    const KeySwitchHandler& getKeySwitchHandler() const { return keySwitchHandler; }

protected:
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel, int midiNoteNumber) const override;

    EngineState* dataContainer;

    int currentSoundSet = 0;
    NotesStack heldNotes;
    int pressureValue = 0;
    int previousPressureValue = 0;
    int lastPitchWheel = 8192;
    int pitchWheelSemitones = 0;
    int appliedPitchWheelSemitones = 0;
    std::vector<NoteSetup> retriggerList;
    uint32_t noteOnSerial = 0;  // counts note-ons; a voice keeps the count of the one that started it

private:
    static constexpr int samplerChannel = 1;

    bool hasPatch() const;
    float curvedVelocity (float velocity) const;
    void handleKeySwitchPress (int note);
    void handleKeySwitchRelease (int note);
    int shiftedKey (int note) const;
    int cutPreviousNotes (const KeyGroupDefinition* monoKeyGroup, bool legato);
    int releaseSameLayerVoices (int key, int layer);
    void startSound (class Sound& sound, int key, float velocity, const KeyGroupDefinition* monoKeyGroup, int cut);
    void retrigger (int semitones);
    // True when the sound plays this (shifted) key in the current sound set.
    bool playsKey (class Sound* sound, int key) const;
    bool anySoundPlays (int key) const;
    int quantisedWheel (int semitones) const;
    Voice* voiceAt (int index) const;

    void renderVoicesMultiOut (std::vector<std::unique_ptr<juce::AudioBuffer<float>>>& outputs,
                               int numOutputs,
                               int startSample,
                               int numSamples);

    void destroyUnplayedRetiredSounds();

    KeySwitchHandler keySwitchHandler;
    KeyGroupHandler keyGroupHandler;

    juce::CriticalSection soundLifetimeLock;
    juce::ReferenceCountedArray<juce::SynthesiserSound> retiredSounds;  // under soundLifetimeLock
};
