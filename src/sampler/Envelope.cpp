#include "Envelope.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace
{
constexpr float noSegment = -1.0f;
// The most a float addition to a value of at most 1 can be off by, twice over.
constexpr float additionSlack = 1.2e-7f;
}

void Envelope::reset (float offsetSeconds, float initialLevel)
{
    offsetTime = offsetSeconds;
    startLevel = initialLevel;
    numPoints = 0;
}

void Envelope::addEnvParameter (float time, float pointLevel)
{
    if (numPoints >= maxPoints)
        return;
    times[(size_t) numPoints] = time;
    levels[(size_t) numPoints] = pointLevel;
    ++numPoints;
}

void Envelope::start (double rate)
{
    sampleRate = rate;
    releasing = false;
    releaseGain = 1.0f;
    releaseStep = 0.0f;
    releaseSamples = 0;
    segment = 0;
    level = startLevel;
    increment = 0.0f;
    samplesLeft = noSegment;
    if (numPoints > 0)
        enterSegment (0, startLevel);
}

void Envelope::enterSegment (int index, float fromLevel)
{
    level = fromLevel;
    samplesLeft = (float) (sampleRate * times[(size_t) index] + 1.0);
    target = levels[(size_t) index];
    increment = (target - level) / samplesLeft;
}

void Envelope::release (int samples)
{
    releaseSamples = samples;
    releaseStep = samples < 1 ? -1.0f : -1.0f / (float) samples;
    releasing = true;
}

void Envelope::releaseWithoutDecay()
{
    releaseStep = 0.0f;
    releasing = true;
}

int Envelope::steadySegmentSteps (int maxSamples) const
{
    // Whole samples come off samplesLeft exactly, so the segment runs while it stays above 0.
    return (int) juce::jlimit (0.0, (double) maxSamples, std::ceil ((double) samplesLeft) - 1.0);
}

int Envelope::steadyReleaseSteps (int maxSamples) const
{
    if (releaseStep == 0.0f)
        return releaseGain > 0.0f ? maxSamples : 0;
    if (! (releaseStep < 0.0f) || ! (releaseGain > 0.0f))
        return 0;

    // Steps after which the gain is still above 0 even if every addition rounded down.
    const double steps = std::floor ((double) releaseGain / ((double) -releaseStep + additionSlack)) - 2.0;
    return (int) juce::jlimit (0.0, (double) maxSamples, steps);
}

int Envelope::render (float* gains, int n)
{
    return releasing ? renderRelease (gains, n) : renderSegments (gains, n);
}

int Envelope::renderRelease (float* gains, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const float gain = level * releaseGain;
        releaseGain += releaseStep;
        if (! (releaseGain > 0.0f) || ! std::isfinite (releaseGain))
            return i;
        gains[i] = gain;
    }
    return n;
}

int Envelope::renderSegments (float* gains, int n)
{
    int i = 0;
    while (i < n)
    {
        if (samplesLeft == noSegment)
        {
            // The sustain: a constant level until it is inaudible.
            if (level <= inaudibleLevel)
                return i;
            for (; i < n; ++i)
                gains[i] = level;
            return n;
        }

        // Steps that leave the segment running: one ramp step per sample, no transition checks.
        // samplesLeft keeps its fraction exactly when whole samples are taken off.
        const int steady = steadySegmentSteps (n - i);
        for (int j = 0; j < steady; ++j)
        {
            level += increment;
            gains[i + j] = level;
        }
        if (steady > 0)
        {
            samplesLeft -= (float) steady;
            i += steady;
            continue;
        }

        if (! advanceOneSample())
            return i;
        gains[i++] = level;
    }
    return n;
}

bool Envelope::advanceOneSample()
{
    if (samplesLeft > 0.0f)
    {
        level += increment;
        samplesLeft -= 1.0f;
    }

    if (samplesLeft <= 0.0f && samplesLeft != noSegment)
    {
        increment = 0.0f;
        samplesLeft = noSegment;
        ++segment;
        if (segment < numPoints)
            enterSegment (segment, target);
        else
            level = target;  // the sustain holds at the last point's level, not at the ramp's rounding
    }

    return ! (samplesLeft == noSegment && level <= inaudibleLevel);
}
