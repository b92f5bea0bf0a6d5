#pragma once

#include "Envelope.h"
#include "LayerPlayer.h"
#include "NoteSetup.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

struct EngineState;
class Sound;
class StreamBufferPool;
class Zone;
struct StreamBuffer;

namespace juce
{
class ThreadPool;
}

// One sounding note of a sound: for every velocity layer it reads the zone picked by round robin
// with linear interpolation at the note's pitch, mixes the layers by velocity (or pressure), loops
// or ends them, shapes the sum with the envelope and adds it into the stereo bus the sampler hands
// it. Owned by the sampler; every method runs on the audio thread under the sampler's lock (or on
// the message thread under the same lock during patch activation). Nothing here allocates.
class Voice : public juce::SynthesiserVoice, public NoteSetup
{
public:
    // Velocity layers a voice plays unless it is made for fewer: one per note-on velocity, the most
    // the setup reader generates for a sound.
    static constexpr int defaultLayerCapacity = 127;
    static constexpr int renderChunkSamples = 256;

    // Message thread (patch activation). The thread pool runs the streaming jobs and the buffer pool
    // lends stream buffers; without either, streamed samples play their preloaded frames only. The
    // voice holds room for layerCapacity velocity layers (allocated here, never while playing); a
    // sound's layers beyond that are not played.
    explicit Voice (EngineState* container, juce::ThreadPool* streamingPool = nullptr,
                    StreamBufferPool* streamBufferPool = nullptr, int layerCapacity = defaultLayerCapacity);

    // Message thread (under the sampler's lock). A voice removed while it plays gives its stream
    // buffers back, so the pool never loses them.
    ~Voice() override;

    bool canPlaySound (juce::SynthesiserSound*) override;

    // Audio thread. Builds all per-note state; the wheel position is not used (the sampler applies
    // the wheel after starting).
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;

    // Audio thread. With tail-off starts the release; without, frees the voice at once.
    void stopNote (float velocity, bool allowTailOff) override;

    // Audio thread. Bends every head by the wheel times "pitchWheelRange" semitones.
    void pitchWheelMoved (int newPitchWheelValue) override;

    // Audio thread. Controllers reach voices through the sampler; nothing to do here.
    void controllerMoved (int, int) override {}

    // Audio thread. Adds numSamples samples from startSample into the buffer (channels 0 and 1; a
    // one-channel buffer gets the mono sum at half level).
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    // Audio thread. Recomputes the layer weights for velocity (or pressure) v.
    void calcVelocityLayers (float v);

    // Audio thread (sampler). Resets the note setup and the per-note counters before a new note.
    void resetForNote();

    // Read-outs for the sampler and tests.
    Sound* getCurrentSound() const { return currentSound; }
    const Envelope& getEnvelope() const { return envelope; }
    bool isReleasing() const { return envelope.isReleasing(); }
    int getLayerCount() const { return layerCount; }
    int getLayerCapacity() const { return (int) layerPlayers.size(); }
    int getFirstLayer() const { return firstLayer; }
    int getLastLayer() const { return lastLayer; }
    int getActiveLayers() const { return activeLayers; }
    float getVelocityGain() const { return velocityGain; }
    const LayerPlayer& getLayerPlayer (int index) const { return layerPlayers[(size_t) index]; }

    // Any thread (a counter). Blocks in which a streamed head needed ring frames whose chunk had not
    // arrived and played silence for them instead (real-time rendering only; offline it waits).
    int getStreamUnderruns() const { return streamUnderruns.load (std::memory_order_relaxed); }

    // Per-note state the sampler reads and writes (pressure pick-up).
    float noteOnVelocity = 0.0f;
    bool pickedUp = false;
    int startedNote = -1;
    uint32_t noteOnSerial = 0;  // the sampler's count of the note-on that started the voice

    // Seeds the round-robin generator (tests make random round robin repeatable with it).
    void setRandomSeed (juce::int64 seed) { random.setSeed (seed); }

private:
    float tuningSemitones() const;
    bool setUpLayer (int index, float semitones, float startSeconds);
    static void setUpLoop (LayerPlayer& head, const Zone& zone);
    void startEnvelope();
    void stopAtOnce();
    bool anyRenderedHeadActive() const;
    int renderChunk (float* left, float* right, int numSamples, float leftGain, float rightGain);
    int renderFused (float* left, float* right, int maxSamples, float leftGain, float rightGain);
    int renderChecked (float* left, float* right, int numSamples, float leftGain, float rightGain);
    int renderHeads (float* sumLeft, float* sumRight, int numSamples);

    // Streaming from disk (heads whose loader is set).
    bool canStream (const LayerPlayer& head) const;
    void attachStreamBuffers();
    void releaseStreamBuffers();
    void requestChunks();
    bool requestChunk (LayerPlayer& head, int chunk);
    bool chunkReady (LayerPlayer& head, int chunk);
    bool awaitChunk (LayerPlayer& head, int chunk);
    int streamStepSamples() const;
    float streamedFrame (LayerPlayer& head, int frame, bool rightChannel);
    bool streamedStep (LayerPlayer& head, float* sumLeft, float* sumRight, bool read);
    int renderStreamedHead (LayerPlayer& head, float* sumLeft, float* sumRight, int numSamples);

    EngineState* dataContainer;
    juce::ThreadPool* threadPool;
    StreamBufferPool* streamBuffers;
    Sound* currentSound = nullptr;

    float soundPanLeft = 1.0f;
    float soundPanRight = 1.0f;
    float soundGain = 1.0f;
    float velocityGain = 1.0f;
    std::vector<LayerPlayer> layerPlayers;  // sized at construction
    int layerCount = 0;
    int firstLayer = 0;
    int lastLayer = -1;
    int activeLayers = 0;
    Envelope envelope;
    float releaseTime = 0.0f;       // seconds; -1 for a one-shot sound
    int loadAtFramesLeft = 0;       // streaming: the next chunk is asked for this many frames ahead
    int streamingHeads = 0;         // heads of this note that hold a stream buffer
    bool renderingOffline = false;  // this block: wait for chunks instead of playing silence
    bool missedChunk = false;       // this block: a head needed a chunk that had not arrived
    std::atomic<int> streamUnderruns { 0 };
    juce::Random random;
};
