#include "Voice.h"

#include "EngineState.h"
#include "PerformanceModes.h"
#include "Sound.h"

#include "bins/DFD.h"
#include "bins/StreamBufferPool.h"
#include "definitions/SoundDefinition.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Pan factors: a pan to the right lowers the left side and the other way round. Sums of pans beyond
// the full width are held at it, so a factor never turns negative (an inverted channel).
float leftPanFactor (float pan)
{
    return pan > 0.0f ? 1.0f - juce::jmin (pan, 1.0f) : 1.0f;
}

float rightPanFactor (float pan)
{
    return pan < 0.0f ? 1.0f + juce::jmax (pan, -1.0f) : 1.0f;
}

float wheelSemitones (int wheelValue, int range)
{
    const float x = wheelValue < 8192 ? (float) (wheelValue - 8192) / 8192.0f : (float) (wheelValue - 8192) / 8191.0f;
    return x * (float) range;
}

// Linear interpolation between two frames, weighted, in the order the mix formula states it.
inline float interpolate (const float* data, int frame, float fraction, float weight)
{
    return (data[frame + 1] * fraction + data[frame] * (1.0f - fraction)) * weight;
}

// Plays `count` samples of a head that cannot reach a loop point or the end of its data in that
// span: no checks per sample. Positions advance by repeated addition, exactly as the checked step
// does, so splitting a block into spans never changes a sample.
// `firstFrame` is the frame that left[0] and right[0] hold (a chunk in a stream buffer's ring starts
// at its own frame); the position and the fraction are those of the whole sample either way, so a
// streamed head computes exactly the samples of the same head reading the whole sample from memory.
template <bool stereo>
void readSpan (const float* __restrict left, const float* __restrict right, float* __restrict sumLeft,
               float* __restrict sumRight, double& position, double increment, float weight, int count,
               int firstFrame = 0)
{
    double p = position;
    for (int j = 0; j < count; ++j)
    {
        const int frame = (int) p;
        const float fraction = (float) (p - frame);
        const float l = interpolate (left, frame - firstFrame, fraction, weight);
        sumLeft[j] += l;
        sumRight[j] += stereo ? interpolate (right, frame - firstFrame, fraction, weight) : l;
        p += increment;
    }
    position = p;
}

void skipSpan (double& position, double increment, int count)
{
    double p = position;
    for (int j = 0; j < count; ++j)
        p += increment;
    position = p;
}

// Samples for which the position stays below `limit` before and after every advance, with a
// margin for the rounding of the repeated additions.
int safeSpan (double position, double increment, double limit, int available)
{
    const double margin = std::ldexp (std::abs (limit) + 1.0, -50);
    const double steps = std::floor ((limit - position) / (increment + margin)) - 1.0;
    if (! (steps > 0.0))
        return 0;
    return (int) std::min (steps, (double) available);
}

// One sample of a head with every check: read when two frames are there, advance by the loop mode.
// Returns false when the head has run past its data.
bool checkedStep (LayerPlayer& h, float* sumLeft, float* sumRight, bool read)
{
    const int frame = (int) h.position;
    if (read && frame + 1 < h.length)
    {
        const float fraction = (float) (h.position - frame);
        *sumLeft += interpolate (h.leftData, frame, fraction, h.weight);
        *sumRight += interpolate (h.rightData, frame, fraction, h.weight);
    }
    else if (read && frame + 1 == h.length && h.loopMode == LoopMode::forward)
    {
        // A forward loop that runs to the last frame: the frame after it is the loop start.
        const float fraction = (float) (h.position - frame);
        *sumLeft += (h.leftData[h.loopStart] * fraction + h.leftData[frame] * (1.0f - fraction)) * h.weight;
        *sumRight += (h.rightData[h.loopStart] * fraction + h.rightData[frame] * (1.0f - fraction)) * h.weight;
    }

    switch (h.loopMode)
    {
        case LoopMode::forward:
            h.position += h.increment;
            // A loop end at the sample's length wraps on reaching it: that position is the loop start.
            if (h.position > h.loopEnd || h.position >= h.length)
                h.position -= h.loopLength;
            break;
        case LoopMode::backAndForth:
            if (h.direction > 0)
            {
                h.position += h.increment;
                if (h.position > h.loopEnd)
                {
                    h.position = std::max (0.0, h.position - 2.0 * h.increment);
                    h.direction = -1;
                }
            }
            else
            {
                h.position -= h.increment;
                if (h.position < h.loopStart)
                {
                    h.position = std::min ((double) (h.length - 1), h.position + 2.0 * h.increment);
                    h.direction = 1;
                }
            }
            break;
        case LoopMode::none:
            h.position += h.increment;
            break;
    }

    return h.position < h.length;
}

// Renders one head into the sums for up to numSamples samples. Returns the sample at which the head
// ran past its data (its last sample), or -1 while it still plays.
int renderHead (LayerPlayer& h, float* sumLeft, float* sumRight, int numSamples)
{
    const bool read = h.weight != 0.0f;
    const bool stereo = h.rightData != h.leftData;
    const bool spans = h.loopMode != LoopMode::backAndForth;
    const double limit = h.loopMode == LoopMode::forward ? (double) std::min (h.loopEnd, h.length - 1) : (double) (h.length - 1);

    int i = 0;
    while (i < numSamples)
    {
        if (spans)
        {
            const int span = safeSpan (h.position, h.increment, limit, numSamples - i);
            if (span > 0)
            {
                if (! read)
                    skipSpan (h.position, h.increment, span);
                else if (stereo)
                    readSpan<true> (h.leftData, h.rightData, sumLeft + i, sumRight + i, h.position, h.increment, h.weight, span);
                else
                    readSpan<false> (h.leftData, h.leftData, sumLeft + i, sumRight + i, h.position, h.increment, h.weight, span);
                i += span;
                if (i >= numSamples)
                    break;
            }
        }

        if (! checkedStep (h, sumLeft + i, sumRight + i, read))
            return i;
        ++i;
    }
    return -1;
}

// Samples a head can play with no loop point, turn or end of data in reach: the stretch for which
// the fused loop may read two frames without checks.
int headSpan (const LayerPlayer& h, int available)
{
    if (h.direction < 0)
    {
        // Moving back in a back-and-forth loop: positions fall towards the loop start.
        if (h.position >= h.length - 1)
            return 0;
        const double margin = std::ldexp (h.position + 1.0, -50);
        const double steps = std::floor ((h.position - h.loopStart) / (h.increment + margin)) - 1.0;
        return steps > 0.0 ? (int) std::min (steps, (double) available) : 0;
    }
    const double limit = h.loopMode != LoopMode::none ? (double) std::min (h.loopEnd, h.length - 1) : (double) (h.length - 1);
    return safeSpan (h.position, h.increment, limit, available);
}

inline float interpolateAt (const float* data, double position, float weight)
{
    const int frame = (int) position;
    return interpolate (data, frame, (float) (position - frame), weight);
}
}  // namespace

Voice::Voice (EngineState* container, juce::ThreadPool* streamingPool, StreamBufferPool* streamBufferPool, int layerCapacity)
    : dataContainer (container), threadPool (streamingPool), streamBuffers (streamBufferPool),
      layerPlayers ((size_t) juce::jmax (1, layerCapacity))
{
}

Voice::~Voice()
{
    releaseStreamBuffers();
}

bool Voice::canPlaySound (juce::SynthesiserSound* candidate)
{
    return dynamic_cast<Sound*> (candidate) != nullptr;
}

void Voice::resetForNote()
{
    resetNoteSetup();
    layerCount = 0;
    soundGain = 1.0f;
    activeLayers = 0;
    startedNote = -1;
    pickedUp = false;
    firstLayer = 0;
}

float Voice::tuningSemitones() const
{
    const auto& p = dataContainer->parameters;
    const auto& definition = *currentSound->definition;
    // The sound's own semitone tuning counts too: it is part of how a patch uses the sound.
    return (float) keyGroupTuneSt + plainValue (*p.tune) + (float) roundedValue (*p.tuneSt) + definition.tuneCt / 100.0f
           + keyGroupTune + (float) definition.tuneSt;
}

void Voice::startNote (int midiNoteNumber, float velocityToPlay, juce::SynthesiserSound* soundToPlay, int)
{
    auto* playedSound = dynamic_cast<Sound*> (soundToPlay);
    if (playedSound == nullptr || playedSound->definition == nullptr || dataContainer == nullptr
        || dataContainer->parameters.gain == nullptr || getSampleRate() <= 0.0)
    {
        stopAtOnce();
        return;
    }

    const auto& p = dataContainer->parameters;
    const auto& definition = *playedSound->definition;

    releaseStreamBuffers();  // a voice restarted without being stopped gives back what it held
    currentSound = playedSound;
    startedNote = midiNoteNumber;
    noteOnVelocity = velocityToPlay;
    pickedUp = false;
    soundLayer = definition.layer;
    if (playNote < 0)
        playNote = midiNoteNumber;

    // Streaming follows the settings the samples were loaded with, not the host's parameters: a
    // sample with frames on disk streams them whatever the parameters say now.
    loadAtFramesLeft = streamBuffers != nullptr ? juce::jmax (1, streamBuffers->getSettings().loadAtFramesLeft) : 1;

    const float semitones = tuningSemitones();
    releaseTime = definition.oneShot ? -1.0f : plainValue (*p.releaseT);
    startEnvelope();

    const float startSeconds = offsetOverride >= 0.0f ? offsetOverride : envelope.getOffsetTime();
    layerCount = std::min ({ (int) definition.velocityLayers.size(), (int) playedSound->velocityLayers.size(),
                             (int) layerPlayers.size() });
    activeLayers = 0;
    for (int i = 0; i < layerCount; ++i)
        if (setUpLayer (i, semitones, startSeconds))
            ++activeLayers;

    calcVelocityLayers (modeOf<PressureMode> (*p.pressureMode) == PressureMode::absolute ? pressure : velocityToPlay);
    attachStreamBuffers();

    soundPanLeft = leftPanFactor (definition.pan);
    soundPanRight = rightPanFactor (definition.pan);
    offsetOverride = -1.0f;
    releaseOverride = -1.0f;
    soundGain = decibelsToGain (definition.gainDb);
}

void Voice::startEnvelope()
{
    const auto& p = dataContainer->parameters;
    const float attack = plainValue (*p.attackT);
    envelope.reset (plainValue (*p.offsetT), 0.0f);
    envelope.addEnvParameter (attack, 1.0f);
    envelope.addEnvParameter (plainValue (*p.holdT), 1.0f);
    envelope.addEnvParameter (plainValue (*p.decayT), plainValue (*p.sustainDb));

    // A legato or retrigger transition may only lengthen the attack.
    if (attackOverride >= 0.0f && attackOverride >= attack)
        envelope.setPointTime (0, attackOverride);
    attackOverride = 0.0f;

    envelope.start (getSampleRate());
}

bool Voice::setUpLayer (int index, float semitones, float startSeconds)
{
    auto& head = layerPlayers[(size_t) index];
    head = LayerPlayer();

    const auto& layerDefinition = currentSound->definition->velocityLayers[(size_t) index];
    head.velocityFrom = layerDefinition.velocityFrom;
    head.velocityTo = layerDefinition.velocityTo;
    head.xFadeVelocityTo = layerDefinition.xFadeVelocityTo;
    head.layerGain = decibelsToGain (layerDefinition.gainDb);

    // A layer without a playable zone keeps an inactive head, so head i is always layer i.
    auto* zone = currentSound->velocityLayers[(size_t) index]->chooseZone (random.nextInt() & 0x7fffffff);
    if (zone == nullptr)
        return false;

    const double ratio = std::pow (2.0, (playNote - currentSound->definition->centerNote + semitones) / 12.0);
    head.increment = ratio * zone->sampleRate / getSampleRate();

    const double startFrame = std::trunc ((double) startSeconds * zone->sampleRate);
    head.position = juce::jlimit (0.0, (double) std::numeric_limits<int>::max(), startFrame);

    // A head reads only the frames held in memory. A streamed sample (its tail on disk) plays its
    // preloaded frames; reading further needs a stream buffer, which this head does not hold.
    head.length = zone->framesInMemory();
    head.preloadFrames = head.length;
    // A streamed head must start early enough in its preload for the first chunk to be asked for in time.
    head.active = ! zone->streamed || startFrame <= std::max (0, head.preloadFrames - loadAtFramesLeft);
    head.leftData = zone->data->getReadPointer (0);
    head.rightData = zone->data->getNumChannels() > 1 ? zone->data->getReadPointer (1) : head.leftData;
    head.zone = zone;
    head.direction = 1;

    setUpLoop (head, *zone);

    if (head.position >= head.length)
        head.active = false;
    return head.active;
}

void Voice::setUpLoop (LayerPlayer& head, const Zone& zone)
{
    // A loop must lie inside the frames that are there; a loop that would read outside them plays as
    // no loop. Its end may be the sample's length (the frame after the last is the loop start), but
    // not the end of a streamed sample's preload: the frame there lies on disk.
    const auto& loop = zone.loop;
    const bool wholeSample = head.length == zone.length;
    const int lastEnd = wholeSample ? head.length : head.length - 1;
    int loopEnd = loop.loopEnd;
    // Back and forth turns at the last frame at the latest.
    if (loop.loopMode == SampleLoopDefinition::backAndForth && wholeSample && loopEnd == head.length)
        loopEnd = head.length - 1;

    const bool fits = loop.loopStart >= 0 && loop.loopStart < loopEnd && loopEnd <= lastEnd;
    if (! fits || (loop.loopMode != SampleLoopDefinition::forward && loop.loopMode != SampleLoopDefinition::backAndForth))
        return;

    head.loopMode = loop.loopMode == SampleLoopDefinition::forward ? LoopMode::forward : LoopMode::backAndForth;
    head.loopStart = loop.loopStart;
    head.loopEnd = loopEnd;
    head.loopLength = loopEnd - loop.loopStart;
}

void Voice::calcVelocityLayers (float v)
{
    if (currentSound == nullptr)
        return;

    firstLayer = 0;
    lastLayer = layerCount - 1;

    const float sensitivity = plainValue (*dataContainer->parameters.veloSens);
    velocityGain = sensitivity <= 1.0f ? sensitivity * v + (1.0f - sensitivity) : std::pow (v, sensitivity);

    if (currentSound->definition->xFade)
    {
        for (int i = 0; i < layerCount; ++i)
        {
            auto& head = layerPlayers[(size_t) i];
            float w = 0.0f;
            if (head.velocityFrom < v && v <= head.velocityTo)
                w = (v - head.velocityFrom) / (head.velocityTo - head.velocityFrom);
            else if (head.velocityTo < v && v <= head.xFadeVelocityTo)
                w = 1.0f - (v - head.velocityTo) / (head.xFadeVelocityTo - head.velocityTo);
            head.weight = w * velocityGain * head.layerGain;
        }
    }
    else
    {
        // The layer is chosen by the note-on velocity; v only sets the gain.
        for (int i = 0; i < layerCount; ++i)
        {
            auto& head = layerPlayers[(size_t) i];
            if (head.velocityFrom < noteOnVelocity && noteOnVelocity <= head.velocityTo)
            {
                firstLayer = lastLayer = i;
                head.weight = velocityGain * head.layerGain;
                break;
            }
            head.weight = 0.0f;
        }
    }

    // The heads that still play in the rendered range; the voice ends when none is left.
    activeLayers = 0;
    for (int i = firstLayer; i <= lastLayer; ++i)
        if (layerPlayers[(size_t) i].active)
            ++activeLayers;
}

void Voice::stopNote (float, bool allowTailOff)
{
    if (! allowTailOff || currentSound == nullptr)
    {
        stopAtOnce();
        releaseOverride = -1.0f;
        return;
    }

    const double rate = getSampleRate();
    auto samplesOf = [rate] (float seconds) { return (int) juce::jlimit (0.0, 1.0e9, std::trunc ((double) seconds * rate)); };

    if (releaseOverride >= 0.0f)
        envelope.release (samplesOf (releaseOverride));
    else if (! envelope.isReleasing())
    {
        if (releaseTime < 0.0f)
            envelope.releaseWithoutDecay();
        else
            envelope.release (samplesOf (releaseTime));
    }
    releaseOverride = -1.0f;
}

void Voice::stopAtOnce()
{
    currentSound = nullptr;
    soundLayer = -1;
    for (int i = 0; i < layerCount; ++i)
        layerPlayers[(size_t) i].active = false;
    releaseStreamBuffers();
    activeLayers = 0;
    clearCurrentNote();
}

void Voice::pitchWheelMoved (int newPitchWheelValue)
{
    if (currentSound == nullptr || getSampleRate() <= 0.0)
        return;

    const float wheel = wheelSemitones (newPitchWheelValue, roundedValue (*dataContainer->parameters.pitchWheelRange));
    const float semitones = tuningSemitones();
    const double ratio = std::pow (2.0, (playNote - currentSound->definition->centerNote + wheel + semitones) / 12.0);

    // Each head keeps the zone it plays; its rate is the one that counts for its pitch.
    for (int i = 0; i < layerCount; ++i)
    {
        auto& head = layerPlayers[(size_t) i];
        if (head.zone != nullptr)
            head.increment = head.zone->sampleRate * ratio / getSampleRate();
    }
}

int Voice::renderChunk (float* left, float* right, int numSamples, float leftGain, float rightGain)
{
    int done = 0;
    while (done < numSamples)
    {
        float* chunkRight = right != nullptr ? right + done : nullptr;
        const int fused = renderFused (left + done, chunkRight, numSamples - done, leftGain, rightGain);

        // Without a fused stretch, one sample (at a loop point, segment change or end) or, when
        // the fused loop does not apply at all, the rest goes through the checked path.
        int checked = 0;
        if (fused > 0)
            done += fused;
        else
            checked = fused == 0 ? 1 : numSamples - done;

        if (checked > 0)
        {
            const int rendered = renderChecked (left + done, chunkRight, checked, leftGain, rightGain);
            if (rendered < checked)
                return done + rendered;
            done += checked;
        }
    }
    return numSamples;
}

int Voice::renderFused (float* left, float* right, int maxSamples, float leftGain, float rightGain)
{
    // The common case in one loop: one or two sounding heads into a stereo bus, all in memory.
    if (right == nullptr || activeLayers <= 0 || activeLayers > 2 || streamingHeads > 0)
        return -1;

    LayerPlayer* heads[2] = { nullptr, nullptr };
    int count = 0;
    for (int i = firstLayer; i <= lastLayer; ++i)
    {
        auto& head = layerPlayers[(size_t) i];
        if (! head.active)
            continue;
        if (head.weight == 0.0f || count == 2)
            return -1;
        heads[count++] = &head;
    }
    if (count == 0)
        return -1;

    int span = headSpan (*heads[0], maxSamples);
    if (count == 2)
        span = std::min (span, headSpan (*heads[1], maxSamples));
    if (span <= 0)
        return 0;

    auto& a = *heads[0];
    double positionA = a.position;
    const double stepA = a.direction < 0 ? -a.increment : a.increment;
    if (count == 1)
    {
        const int done = envelope.renderSteady (span, [&] (int i, float gain) {
            const float l = interpolateAt (a.leftData, positionA, a.weight);
            const float r = interpolateAt (a.rightData, positionA, a.weight);
            left[i] += l * gain * leftGain;
            right[i] += r * gain * rightGain;
            positionA += stepA;
        });
        a.position = positionA;
        return done;
    }

    auto& b = *heads[1];
    double positionB = b.position;
    const double stepB = b.direction < 0 ? -b.increment : b.increment;
    const int done = envelope.renderSteady (span, [&] (int i, float gain) {
        float l = interpolateAt (a.leftData, positionA, a.weight);
        float r = interpolateAt (a.rightData, positionA, a.weight);
        l += interpolateAt (b.leftData, positionB, b.weight);
        r += interpolateAt (b.rightData, positionB, b.weight);
        left[i] += l * gain * leftGain;
        right[i] += r * gain * rightGain;
        positionA += stepA;
        positionB += stepB;
    });
    a.position = positionA;
    b.position = positionB;
    return done;
}

void Voice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (currentSound == nullptr || numSamples <= 0 || outputBuffer.getNumChannels() < 1)
        return;
    if (startSample < 0 || startSample + numSamples > outputBuffer.getNumSamples())
        return;

    const auto& p = dataContainer->parameters;
    const float layerGainParameter = soundLayer >= 0 && soundLayer < PluginParameters::numLayerGains
                                         ? plainValue (*p.layerGainDb[(size_t) soundLayer])
                                         : 1.0f;
    const float mix = plainValue (*p.gain) * layerGainParameter * keyGroupGain * bevelGain;
    const float pan = plainValue (*p.pan);
    const float leftGain = soundPanLeft * soundGain * mix * leftPanFactor (pan) * leftPanFactor (keyGroupPan);
    const float rightGain = soundGain * soundPanRight * mix * rightPanFactor (pan) * rightPanFactor (keyGroupPan);

    float* left = outputBuffer.getWritePointer (0, startSample);
    float* right = outputBuffer.getNumChannels() > 1 ? outputBuffer.getWritePointer (1, startSample) : nullptr;

    // Streamed heads ask for their next chunks before every step of the block, not only at its
    // start: a large host block (an offline bounce) must not jump over the point at which a chunk
    // is due, and the step is short enough that a chunk is asked for well before it is read.
    renderingOffline = dataContainer->nonRealtime.load (std::memory_order_relaxed);
    missedChunk = false;

    while (numSamples > 0)
    {
        int chunk = std::min (numSamples, renderChunkSamples);
        if (streamingHeads > 0)
        {
            requestChunks();
            chunk = std::min (chunk, streamStepSamples());
        }
        const int rendered = renderChunk (left, right, chunk, leftGain, rightGain);
        if (rendered < chunk)
        {
            stopAtOnce();
            break;
        }
        left += chunk;
        if (right != nullptr)
            right += chunk;
        numSamples -= chunk;
    }

    if (missedChunk)
        streamUnderruns.fetch_add (1, std::memory_order_relaxed);
}

int Voice::renderChecked (float* left, float* right, int numSamples, float leftGain, float rightGain)
{
    alignas (32) float gains[renderChunkSamples];
    alignas (32) float sumLeft[renderChunkSamples];
    alignas (32) float sumRight[renderChunkSamples];

    if (activeLayers <= 0)
        return 0;

    const int withGain = envelope.render (gains, numSamples);
    std::memset (sumLeft, 0, sizeof (float) * (size_t) withGain);
    std::memset (sumRight, 0, sizeof (float) * (size_t) withGain);
    const int count = std::min (withGain, renderHeads (sumLeft, sumRight, withGain));

    if (right != nullptr)
    {
        for (int i = 0; i < count; ++i)
        {
            left[i] += sumLeft[i] * gains[i] * leftGain;
            right[i] += sumRight[i] * gains[i] * rightGain;
        }
    }
    else
    {
        for (int i = 0; i < count; ++i)
            left[i] += (sumLeft[i] * gains[i] * leftGain + sumRight[i] * gains[i] * rightGain) * 0.5f;
    }
    return count;
}

int Voice::renderHeads (float* sumLeft, float* sumRight, int numSamples)
{
    int lastEnd = -1;
    for (int i = firstLayer; i <= lastLayer; ++i)
    {
        auto& head = layerPlayers[(size_t) i];
        if (! head.active)
            continue;

        const int end = head.loader != nullptr ? renderStreamedHead (head, sumLeft, sumRight, numSamples)
                                               : renderHead (head, sumLeft, sumRight, numSamples);
        if (end >= 0)
        {
            head.active = false;
            --activeLayers;
            lastEnd = std::max (lastEnd, end);
        }
    }

    // When the last head ends, the voice stops at that sample (the sample is not written).
    return activeLayers > 0 ? numSamples : std::max (lastEnd, 0);
}

// ---- Streaming from disk ----------------------------------------------------------------------
//
// A streamed head reads frames below its preload from the sample's data and later ones from its
// stream buffer: chunk n (frames preload + n * loadFrames onwards) lands in half n % 2 of the ring.
// Chunk n is asked for once the position is within loadAtFramesLeft frames of its first frame and
// the half it goes to no longer holds a chunk that is being played (for n >= 1: the position has
// reached chunk n - 1).

bool Voice::canStream (const LayerPlayer& head) const
{
    const auto* zone = head.zone;
    // The head reads its preload from the sample's data and the rest through a stream buffer; a loop
    // inside the preload never needs the ring.
    return threadPool != nullptr && streamBuffers != nullptr && zone != nullptr && zone->streamed
           && zone->streamReader != nullptr && head.active && head.loopMode == LoopMode::none
           && zone->length > head.preloadFrames;
}

void Voice::attachStreamBuffers()
{
    streamingHeads = 0;
    if (currentSound == nullptr)
        return;

    // Only heads that can be heard take a buffer: outside a crossfade, the one layer the velocity
    // chose. A head without one keeps its place and stops at the end of its preloaded frames.
    const bool crossfaded = currentSound->definition->xFade;
    for (int i = firstLayer; i <= lastLayer; ++i)
    {
        auto& head = layerPlayers[(size_t) i];
        if (! canStream (head) || (head.weight == 0.0f && ! crossfaded))
            continue;
        auto* buffer = streamBuffers->take();
        if (buffer == nullptr)
            break;  // none free: this head and the later ones play their preloads only
        head.loader = buffer;
        head.loadFrames = buffer->getLoadFrames();
        head.length = head.zone->length;
        head.nextChunk = 0;
        ++streamingHeads;
    }
}

void Voice::releaseStreamBuffers()
{
    for (auto& head : layerPlayers)
    {
        if (head.loader == nullptr)
            continue;
        head.loader->release();
        head.loader = nullptr;
        head.length = head.preloadFrames;
    }
    streamingHeads = 0;
}

bool Voice::requestChunk (LayerPlayer& head, int chunk)
{
    const int loadFrames = head.loadFrames;
    const int half = chunk & 1;
    const juce::int64 firstFrame = head.preloadFrames + (juce::int64) chunk * loadFrames;
    // The last chunk asks for the frames left in the sample, never for frames past its end.
    const int frames = (int) juce::jmin<juce::int64> (loadFrames, head.length - firstFrame);
    if (frames <= 0)
        return false;

    auto& buffer = *head.loader;
    if (! buffer.request (*threadPool, head.zone->streamReader, half, chunk, firstFrame, frames))
        return false;
    buffer.requested[half] = true;
    buffer.requested[1 - half] = false;
    head.nextChunk = std::max (head.nextChunk, chunk + 1);
    return true;
}

void Voice::requestChunks()
{
    for (int i = firstLayer; i <= lastLayer; ++i)
    {
        auto& head = layerPlayers[(size_t) i];
        if (! head.active || head.loader == nullptr)
            continue;

        const int loadFrames = head.loadFrames;
        const auto position = (juce::int64) head.position;
        // At most two: a head that moved far in one step may owe both halves.
        for (int n = 0; n < 2; ++n)
        {
            const juce::int64 firstFrame = head.preloadFrames + (juce::int64) head.nextChunk * loadFrames;
            if (firstFrame >= head.length || position <= firstFrame - loadAtFramesLeft)
                break;
            if (head.nextChunk > 0 && position < firstFrame - loadFrames)
                break;
            if (! requestChunk (head, head.nextChunk))
                break;
        }
    }
}

int Voice::streamStepSamples() const
{
    // Short enough that a chunk asked for at the start of a step is not needed within it.
    double fastest = 0.0;
    for (int i = firstLayer; i <= lastLayer; ++i)
    {
        const auto& head = layerPlayers[(size_t) i];
        if (head.active && head.loader != nullptr)
            fastest = std::max (fastest, head.increment);
    }
    if (! (fastest > 0.0))
        return renderChunkSamples;
    const double samples = loadAtFramesLeft / (2.0 * fastest);
    return (int) juce::jlimit (1.0, (double) renderChunkSamples, samples);
}

bool Voice::chunkReady (LayerPlayer& head, int chunk)
{
    if (head.loader->holds (chunk & 1, chunk))
        return true;
    if (renderingOffline)
        return awaitChunk (head, chunk);
    // Real time never waits: the frames of a chunk that has not arrived play as silence.
    missedChunk = true;
    return false;
}

bool Voice::awaitChunk (LayerPlayer& head, int chunk)
{
    // Offline the host waits for the block, so the voice waits for the chunk (asking for it if the
    // request rule never did, e.g. after a very fast passage). A bound keeps a lost job from
    // hanging a bounce; the frames then play as silence.
    constexpr int waitStepMs = 2;
    constexpr int maxWaitMs = 30000;
    auto& buffer = *head.loader;
    const int half = chunk & 1;
    for (int waited = 0; waited < maxWaitMs; waited += waitStepMs)
    {
        if (buffer.holds (half, chunk))
            return true;
        if (! buffer.hasAskedFor (half, chunk))
            requestChunk (head, chunk);
        buffer.waitForChunk (waitStepMs);
    }
    missedChunk = ! buffer.holds (half, chunk);
    return ! missedChunk;
}

float Voice::streamedFrame (LayerPlayer& head, int frame, bool rightChannel)
{
    if (frame < head.preloadFrames)
        return (rightChannel ? head.rightData : head.leftData)[frame];

    const int loadFrames = head.loadFrames;
    const int chunk = (frame - head.preloadFrames) / loadFrames;
    if (! chunkReady (head, chunk))
        return 0.0f;
    const bool stereo = head.rightData != head.leftData;
    const int index = (frame - head.preloadFrames) % (2 * loadFrames);
    return head.loader->audio.getReadPointer (rightChannel && stereo ? 1 : 0)[index];
}

bool Voice::streamedStep (LayerPlayer& head, float* sumLeft, float* sumRight, bool read)
{
    // The two frames may lie in different places (the preload and the ring, or the two halves).
    const int frame = (int) head.position;
    if (read && frame + 1 < head.length)
    {
        const float fraction = (float) (head.position - frame);
        const float l0 = streamedFrame (head, frame, false);
        const float l1 = streamedFrame (head, frame + 1, false);
        const float r0 = streamedFrame (head, frame, true);
        const float r1 = streamedFrame (head, frame + 1, true);
        *sumLeft += (l1 * fraction + l0 * (1.0f - fraction)) * head.weight;
        *sumRight += (r1 * fraction + r0 * (1.0f - fraction)) * head.weight;
    }
    // A streamed head plays straight through: the ring cannot jump back to a loop start.
    head.position += head.increment;
    return head.position < head.length;
}

int Voice::renderStreamedHead (LayerPlayer& head, float* sumLeft, float* sumRight, int numSamples)
{
    const bool read = head.weight != 0.0f;
    const bool stereo = head.rightData != head.leftData;
    const int preload = head.preloadFrames;
    const int loadFrames = head.loadFrames;

    int i = 0;
    while (i < numSamples)
    {
        // The stretch of frames that lies in one place: the preload, or one chunk in the ring.
        const int frame = (int) head.position;
        const float* left = head.leftData;
        const float* right = head.rightData;
        int firstFrame = 0;
        int end = preload;
        bool ready = true;
        if (frame >= preload)
        {
            const int chunk = (frame - preload) / loadFrames;
            firstFrame = preload + chunk * loadFrames;
            end = (int) std::min<juce::int64> ((juce::int64) firstFrame + loadFrames, head.length);
            ready = ! read || chunkReady (head, chunk);
            const int offset = (chunk & 1) * loadFrames;
            left = head.loader->audio.getReadPointer (0, offset);
            right = stereo ? head.loader->audio.getReadPointer (1, offset) : left;
        }

        const int span = safeSpan (head.position, head.increment, (double) (end - 1), numSamples - i);
        if (span > 0)
        {
            if (! read || ! ready)
                skipSpan (head.position, head.increment, span);
            else if (stereo)
                readSpan<true> (left, right, sumLeft + i, sumRight + i, head.position, head.increment, head.weight, span, firstFrame);
            else
                readSpan<false> (left, left, sumLeft + i, sumRight + i, head.position, head.increment, head.weight, span, firstFrame);
            i += span;
            continue;
        }

        if (! streamedStep (head, sumLeft + i, sumRight + i, read))
            return i;
        ++i;
    }
    return -1;
}
