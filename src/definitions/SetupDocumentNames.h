/*
 * Keeps every element name and attribute name of the setup document in two X-macro lists. Each
 * list is expanded twice with helper macros from common/DocumentNames.h: once into named constants
 * and once into arrays of text. A name added to a list therefore appears in both forms, and the
 * two forms keep the same order.
 */
#pragma once

#include "common/DocumentNames.h"

// The element (tag) and attribute names of the setup document, the only names its reader reads.
// clang-format off
#define QUORVANE_SETUP_TAGS(X) \
    X (AHDSREnvelope) X (Dfd) X (Infos) X (Instrument) X (KeyGroup) X (KeyGroups) X (Keyswitch) X (Keyswitches) \
    X (Layer) X (Layers) X (Legato) X (Licence) X (Line) X (Patch) X (Patches) X (Pitchwheel) X (Pressure) \
    X (Sample) X (Setup) X (Sound) X (SoundElement) X (SoundGroup) X (SoundGroups) X (Sounds) X (Stroke) \
    X (Strokes) X (Variation) X (Variations)

// Each entry is a bare token, and the same token yields both the constant and the text, so it must
// be spelled exactly as in the document.
#define QUORVANE_SETUP_ATTRIBUTES(X) \
    X (attackTime) X (autoBaseSample) X (autoDistribution) X (autoIncrement) X (autoRRLayers) \
    X (autoRoundRobinType) X (autoSeparator) X (autoStartNdx) X (autoVelLayers) X (autoVeloOffset) X (bevel) \
    X (centerNote) X (controller) X (customVelocities) X (decayTime) X (dfd) X (displaceSemiTones) X (gainDb) \
    X (holdTime) X (key) X (layer) X (loadAtFramesLeft) X (loadFrames) X (loopEnd) X (loopMode) X (loopStart) \
    X (midiNotes) X (mode) X (mono) X (monophonic) X (name) X (noteRangeFrom) X (noteRangeTo) X (nr) \
    X (numBuffers) X (numVoices) X (offsetTime) X (oneShot) X (pan) X (parameter) X (permanent) \
    X (preloadFrames) X (rangeFromKey) X (rangeSt) X (rangeToKey) X (releaseTime) X (roundRobinType) X (sample) \
    X (soundSet) X (sustainDb) X (tune) X (tuneCt) X (tuneSt) X (type) X (varRef) X (variation) X (veloSens) \
    X (velocityRangeFrom) X (velocityRangeTo) X (version) X (xFade) X (xFadeVelocityTo)
// clang-format on

namespace SetupDocumentNames
{
namespace Tag
{
    // Element names sit in Tag and attribute names in Attribute, so a name such as layer can exist
    // in both without a clash.
    QUORVANE_SETUP_TAGS (QUORVANE_NAME_CONSTANT)
}
namespace Attribute
{
    QUORVANE_SETUP_ATTRIBUTES (QUORVANE_NAME_CONSTANT)
}
// Being inline, these arrays can be defined in a header that several files include without
// duplicate-definition errors.
inline constexpr const char* tags[] = { QUORVANE_SETUP_TAGS (QUORVANE_NAME_TEXT) };
inline constexpr const char* attributes[] = { QUORVANE_SETUP_ATTRIBUTES (QUORVANE_NAME_TEXT) };
}  // namespace SetupDocumentNames
