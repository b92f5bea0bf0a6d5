#pragma once

#include <array>
#include <cstddef>

// A linear envelope: an offset time, a start level and up to maxPoints (time, level) points, run
// one sample at a time, followed by a linear release. Segment i ramps from the previous point's
// level to point i's level over sampleRate * time + 1 samples; after the last point the level holds
// (the sustain) and the voice ends once it is inaudible. Fixed capacity: no allocation. Audio thread.
class Envelope
{
public:
    static constexpr int maxPoints = 8;
    static constexpr float inaudibleLevel = 6.3e-8f;

    // Clears the points and sets the offset time (seconds) and the level before the first point.
    void reset (float offsetSeconds, float initialLevel);

    // Appends one point; points beyond maxPoints are ignored.
    void addEnvParameter (float time, float level);

    int getNumPoints() const { return numPoints; }
    float getPointTime (int index) const { return times[(size_t) index]; }
    float getPointLevel (int index) const { return levels[(size_t) index]; }
    void setPointTime (int index, float time) { times[(size_t) index] = time; }
    float getOffsetTime() const { return offsetTime; }

    // Starts the first segment from the start level.
    void start (double sampleRate);

    // Starts (or restarts, with a new step) the release from the current release gain and the
    // level held at this moment: the gain falls to zero over releaseSamples samples; below 1 the
    // note ends on the next sample.
    void release (int releaseSamples);

    // A release that never falls: the level holds until the voice ends for another reason (a
    // one-shot sound playing to the end of its samples).
    void releaseWithoutDecay();

    bool isReleasing() const { return releasing; }
    float getLevel() const { return level; }
    float getReleaseGain() const { return releaseGain; }
    int getSegment() const { return segment; }

    // Writes the gain of up to n samples. Returns how many samples have a gain: a value below n
    // means the envelope ended at that sample (which is not to be written) and the voice stops.
    int render (float* gains, int n);

    // Runs the envelope for up to maxSamples samples in which nothing but the per-sample step
    // happens (no segment change, no end), calling sink (index, gain) for each; the caller fuses
    // its own per-sample work into the same loop. Gives exactly the gains render() gives. Returns
    // how many samples ran: fewer when a segment change or the end is near (render() then takes
    // over for the next sample).
    template <typename Sink>
    int renderSteady (int maxSamples, Sink&& sink)
    {
        if (releasing)
            return renderSteadyRelease (maxSamples, sink);

        if (samplesLeft == noSegmentRunning)
        {
            if (level <= inaudibleLevel)
                return 0;
            const float gain = level;
            for (int i = 0; i < maxSamples; ++i)
                sink (i, gain);
            return maxSamples;
        }

        const int steps = steadySegmentSteps (maxSamples);
        float ramp = level;
        const float step = increment;
        for (int i = 0; i < steps; ++i)
        {
            ramp += step;
            sink (i, ramp);
        }
        level = ramp;
        samplesLeft -= (float) steps;
        return steps;
    }

private:
    static constexpr float noSegmentRunning = -1.0f;

    template <typename Sink>
    int renderSteadyRelease (int maxSamples, Sink& sink)
    {
        const int steps = steadyReleaseSteps (maxSamples);
        float gain = releaseGain;
        const float step = releaseStep;
        const float held = level;
        for (int i = 0; i < steps; ++i)
        {
            sink (i, held * gain);
            gain += step;
        }
        releaseGain = gain;
        return steps;
    }

    int steadySegmentSteps (int maxSamples) const;
    int steadyReleaseSteps (int maxSamples) const;
    int renderRelease (float* gains, int n);
    int renderSegments (float* gains, int n);
    bool advanceOneSample();
    void enterSegment (int index, float fromLevel);

    float offsetTime = 0.0f;
    float startLevel = 0.0f;
    std::array<float, maxPoints> times {};
    std::array<float, maxPoints> levels {};
    int numPoints = 0;

    double sampleRate = 44100.0;
    int segment = 0;
    float target = 0.0f;
    float increment = 0.0f;
    float level = 0.0f;
    float samplesLeft = -1.0f;  // -1: no segment running (the sustain)
    bool releasing = false;
    int releaseSamples = 0;
    float releaseGain = 1.0f;
    float releaseStep = 0.0f;
};
