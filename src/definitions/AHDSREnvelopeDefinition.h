#pragma once

// Amplitude envelope settings of a patch: times in seconds, sustain level in decibels.
class AHDSREnvelopeDefinition
{
public:
    AHDSREnvelopeDefinition() = default;
    AHDSREnvelopeDefinition (const AHDSREnvelopeDefinition&) = default;
    AHDSREnvelopeDefinition& operator= (const AHDSREnvelopeDefinition&) = default;
    virtual ~AHDSREnvelopeDefinition() = default;

    float offsetTime = 0.0f;
    float attackTime = 0.0f;
    float holdTime = 0.0f;
    float decayTime = 0.0f;
    float sustainDb = 0.0f;
    float releaseTime = 0.0f;
};
