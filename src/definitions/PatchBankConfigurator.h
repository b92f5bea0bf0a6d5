#pragma once

#include "common/ErrorInfo.h"
#include "definitions/PatchBank.h"

#include <juce_core/juce_core.h>

#include <memory>

// Reads an instrument's setup document into a PatchBank: its sounds, sound groups, patches and licence
// lines. Every problem adds one message to the ErrorInfo and reading goes on, so one pass reports as
// much as it can; a caller treats any recorded message as a failed document. The readers hold no
// state and touch no files except loadSetupDocument; they may run on any thread.
class PatchBankConfigurator
{
public:
    // Reads and parses a setup document file of a bin folder. Returns null after recording
    // "setup.xml could not be loaded from file." or "setup.xml has no Instrument tag.". Any thread.
    static std::unique_ptr<juce::XmlElement> loadSetupDocument (const juce::File& file, ErrorInfo& errors);

    // Parses setup document text; returns null after recording "setup.xml has no Instrument tag."
    // when the text is not well-formed XML or its root is not "Instrument". Any thread.
    static std::unique_ptr<juce::XmlElement> parseSetupDocument (const juce::String& text, ErrorInfo& errors);

    // Reads a whole setup document into a freshly constructed bank. A null root means the bin holds no
    // setup document. Any thread.
    static void readPatchBank (const juce::XmlElement* instrumentElement, PatchBank& bank, ErrorInfo& errors);

    // Fills a freshly constructed sound definition from one top-level "Sound" element. Any thread.
    static void createSoundDefinitionFromXML (SoundDefinition& sound, const juce::XmlElement* soundElement,
                                              ErrorInfo& errors);

    // Reads the children of a "SoundGroups" element, starting at firstChild, and adds one SoundGroup per
    // "SoundGroup" to the bank. The sounds must already be in the bank. The integer is not used. Any thread.
    static void createSoundGroupsDefinitionsFromXML (const juce::XmlElement* firstChild, PatchBank& bank, int unused,
                                                     ErrorInfo& errors);

    // Fills a freshly constructed patch from one "Patch" element. With a bank of version "1.0" it also
    // adds the patch's own sound group to the bank. Any thread.
    static void createPatchDefinitionFromXML (PatchDefinition& patch, const juce::XmlElement* patchElement,
                                              PatchBank& bank, ErrorInfo& errors);

    // Limits of the generated velocity layers: no more layers than there are note-on velocities, and a
    // bound on round robin samples so that a few bytes of document cannot ask for millions of samples.
    static constexpr int maxAutoVelocityLayers = 127;
    static constexpr int maxAutoRoundRobinSamples = 128;

    // Upper bounds of the streaming and voice settings of a patch; the patch activation allocates voices
    // and stream buffers from these numbers. A setup asking for more voices is reported; the engine
    // renders thousands of voices in real time, and each idle voice costs only its memory.
    static constexpr int maxVoices = 4096;
    static constexpr int maxStreamBuffers = 512;
    static constexpr int maxStreamFrames = 1 << 17;
    static constexpr int maxPreloadFrames = 1 << 24;

    // Gains in decibels are read into this range: -100 dB and below is silence, and +24 dB is the most
    // the gain parameters give, so the product of all gains stays a finite float.
    static constexpr float minGainDb = -100.0f;
    static constexpr float maxGainDb = 24.0f;

    // A sound's centre key is read into this range: the MIDI keys widened by a full displacement either
    // way, so that the voice's pitch arithmetic never leaves the integers.
    static constexpr int32_t minCenterNote = -128;
    static constexpr int32_t maxCenterNote = 255;
};
