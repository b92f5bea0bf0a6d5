/*
 * Reads an instrument setup document into a PatchBank of sounds, sound groups and patches.
 * loadSetupDocument or parseSetupDocument produce the "Instrument" root, and readPatchBank checks
 * its version and then passes each child to a reader in document order. "Sounds" fill bank.sounds
 * by name. "SoundGroups" (version 2.0 only) build groups whose strokes copy those sounds.
 * "Patches" build patch definitions that in 1.0 make a new sound group per patch and in 2.0 refer
 * to existing groups. Each lookup happens while reading, so a referenced sound or group must come
 * earlier in the document. Problems go into ErrorInfo and reading continues.
 */
#include "definitions/PatchBankConfigurator.h"

#include "definitions/SetupDocumentNames.h"
#include "definitions/XmlReading.h"

#include <algorithm>

using namespace SetupDocumentNames;
using namespace XmlReading;

namespace
{
// Divides velocity attributes written on the MIDI 0..127 scale, giving the 0..1 scale that layer
// bounds use.
constexpr double midiVelocityRange = 127.0;

std::string byteString (const juce::String& text) { return text.toStdString(); }

// Finds the position of word in words, or -1.
int codeOf (const juce::String& word, std::initializer_list<const char*> words)
{
    int code = 0;
    for (auto* candidate : words)
    {
        if (word == candidate)
            return code;
        ++code;
    }
    return -1;
}

// A gain in decibels, bounded so that no document can make the engine's gains overflow.
float gainDbAttribute (const juce::XmlElement& element)
{
    // An absent attribute reads as 0 dB before the clamp.
    return juce::jlimit (PatchBankConfigurator::minGainDb, PatchBankConfigurator::maxGainDb,
                         floatAttribute (element, Attribute::gainDb, 0.0f));
}

int32_t boundedCenterNote (int32_t key)
{
    // Every center note stored by this reader passes through this clamp, including the -1 that
    // stands for an absent attribute.
    return juce::jlimit (PatchBankConfigurator::minCenterNote, PatchBankConfigurator::maxCenterNote, key);
}

int32_t roundRobinCode (const juce::String& word)
{
    // Unlike readSoundElement, this maps an unknown word to 0 without reporting it.
    return std::max (0, codeOf (word, { "OFF", "CYCLE", "RANDOM" }));
}

//==============================================================================
// The attributes of a top-level "Sound" that generate its velocity layers.
struct AutoDistribution
{
    bool enabled = false;
    juce::String customVelocities;
    float offset = 0.0f;  // o: "autoVeloOffset" / 127
    int32_t velocityLayers = 1;
    // Tells an explicit autoVelLayers="1" apart from the default 1. The even split of
    // SoundElements depends on this flag.
    bool velocityLayersGiven = false;
    int32_t roundRobinSamples = 1;
    int32_t startIndex = 1;
    int32_t increment = 1;
    juce::String separator { "-" };
    juce::String baseSample;
    juce::String roundRobinType { "OFF" };

    static AutoDistribution read (const juce::XmlElement& element, const juce::String& soundName)
    {
        AutoDistribution a;
        a.enabled = boolAttribute (element, Attribute::autoDistribution, false);
        a.customVelocities = textAttribute (element, Attribute::customVelocities);
        // For example, autoVeloOffset 10 gives 10 / 127 ≈ 0.0787. When the attribute is absent the
        // offset is 0.
        a.offset = static_cast<float> (intAttribute (element, Attribute::autoVeloOffset, 0) / midiVelocityRange);
        a.velocityLayersGiven = element.hasAttribute (Attribute::autoVelLayers);
        a.velocityLayers = intAttribute (element, Attribute::autoVelLayers, 1);
        a.roundRobinSamples = intAttribute (element, Attribute::autoRRLayers, 1);
        a.startIndex = intAttribute (element, Attribute::autoStartNdx, 1);
        a.increment = intAttribute (element, Attribute::autoIncrement, 1);
        a.separator = textAttribute (element, Attribute::autoSeparator, "-");
        a.baseSample = textAttribute (element, Attribute::autoBaseSample);
        // Generated sample names fall back to the sound's own name.
        if (a.baseSample.isEmpty())
            a.baseSample = soundName;
        a.roundRobinType = textAttribute (element, Attribute::autoRoundRobinType, "OFF");
        return a;
    }

    // Width of one evenly split layer.
    double layerWidth() const { return (1.0 - offset) / velocityLayers; }

    // The custom lower bounds (velocity / 127), or empty when the list does not give one per layer.
    std::vector<double> customLowerBounds() const
    {
        juce::StringArray tokens;
        // Splits on whitespace, and the quote character keeps a quoted token in one piece. For "0
        // 40 80 110" with 4 layers the result is 0, 0.315, 0.630 and 0.866. A count that differs
        // from velocityLayers gives empty, and the generation then falls back to the even split.
        tokens.addTokens (customVelocities, " \t\r\n", "\"");
        tokens.removeEmptyStrings();
        if (tokens.size() != velocityLayers)
            return {};

        std::vector<double> bounds;
        for (auto& token : tokens)
            bounds.push_back (parseInt (token.unquoted()) / midiVelocityRange);
        return bounds;
    }

    int32_t generatedRoundRobinType() const
    {
        const auto code = roundRobinCode (roundRobinType);
        // An "OFF" or unknown word with two or more round-robin samples becomes 1, so the samples
        // of a layer still alternate.
        return (code == 0 && roundRobinSamples >= 2) ? 1 : code;
    }

    // Builds the layers: layer i holds roundRobinSamples samples numbered on from startIndex.
    void generateLayers (SoundDefinition& sound) const
    {
        const auto custom = customLowerBounds();
        const double o = offset;
        const double w = layerWidth();
        // One counter runs across all layers, so sample numbers keep counting up rather than
        // restarting in each layer.
        int64_t sampleNumber = startIndex;

        for (int i = 0; i < velocityLayers; ++i)
        {
            // Every layer after the first adds the offset once more to its lower bound than the
            // first layer does.
            const double p = i > 0 ? o : 0.0;
            VelocityLayerDefinition layer;
            layer.roundRobinType = generatedRoundRobinType();

            if (! custom.empty())
            {
                // Reaching past the last custom bound gives 1.0. With bounds 0, 0.315, 0.630 and
                // 0.866 and offset 0, layer 3 spans 0.866 to 1.0 and its crossfade ends at 1.0.
                const auto bound = [&] (int index) { return index < velocityLayers ? custom[(size_t) index] : 1.0; };
                layer.velocityFrom = toFloat (bound (i) + p);
                layer.velocityTo = toFloat (bound (i + 1) + o);
                layer.xFadeVelocityTo = toFloat (std::min (1.0, bound (i + 2) + o));
            }
            else
            {
                // With offset 0 and 4 layers, layer 0 spans 0 to 0.25 with its crossfade ending at
                // 0.5, and layer 3 spans 0.75 to 1.0 with its crossfade clipped to 1.0.
                layer.velocityFrom = toFloat (i * w + 2 * p);
                layer.velocityTo = toFloat ((i + 1) * w + 2 * o);
                layer.xFadeVelocityTo = toFloat (std::min (1.0, (i + 2) * w + 2 * o));
            }

            for (int s = 0; s < roundRobinSamples; ++s)
            {
                // Numbers are padded to two digits. With base "Snare", separator "-", start 1,
                // increment 1 and 2 samples per layer, layer 0 gets "Snare-01" and "Snare-02" and
                // layer 1 starts at "Snare-03". A number of 100 or more keeps all its digits.
                const auto name = baseSample + separator + juce::String (sampleNumber).paddedLeft ('0', 2);
                layer.addLoopDefinition (byteString (name), SampleLoopDefinition::noLoop, 0, 0);
                sampleNumber += increment;
            }
            sound.addVelocityLayerDefinition (layer);
        }
    }
};

// The even split that replaces the written velocity bounds of "SoundElement"s, when switched on.
struct EvenSplit
{
    bool on = false;
    // Matches AutoDistribution::layerWidth and offset, and is used only when on is true.
    double width = 0.0;
    double offset = 0.0;
};

// Reads one "SoundElement", the child at position childIndex of its "Sound", into a layer.
VelocityLayerDefinition readSoundElement (const juce::XmlElement& element, int childIndex, const EvenSplit& split,
                                          ErrorInfo& errors)
{
    VelocityLayerDefinition layer;
    layer.velocityFrom = floatAttribute (element, Attribute::velocityRangeFrom, 0.0f);
    layer.velocityTo = floatAttribute (element, Attribute::velocityRangeTo, 0.0f);
    layer.xFadeVelocityTo = floatAttribute (element, Attribute::xFadeVelocityTo, 0.0f);

    // The child's position, not its attributes, decides the bounds here; this uses the same
    // formulas as the custom branch of generateLayers. childIndex counts every child of the
    // "Sound", including ones that are not SoundElements.
    if (split.on)
    {
        const double j = childIndex;
        const double p = childIndex > 0 ? split.offset : 0.0;
        layer.velocityFrom = toFloat (j * split.width + p);
        layer.velocityTo = toFloat ((j + 1) * split.width + split.offset);
        layer.xFadeVelocityTo = toFloat (std::min (1.0, (j + 2) * split.width + split.offset));
    }

    layer.gainDb = gainDbAttribute (element);

    const auto roundRobinType = textAttribute (element, Attribute::roundRobinType, "OFF");
    const auto code = codeOf (roundRobinType, { "OFF", "CYCLE", "RANDOM" });
    // An unknown word is reported and then stored as 0.
    if (code < 0)
        errors.add (1632658420, "<SoundElement> XML invalid RoundRobin Type:" + roundRobinType);
    layer.roundRobinType = std::max (0, code);

    const auto firstSample = textAttribute (element, Attribute::sample);
    // The "sample" attribute, when present, becomes the first sample, played without a loop, ahead
    // of any "Sample" children.
    if (firstSample.isNotEmpty())
        layer.addLoopDefinition (byteString (firstSample), SampleLoopDefinition::noLoop, 0, 0);

    for (auto* sample : element.getChildIterator())
    {
        // Children with other tags are skipped, and so are "Sample" children without a name, with
        // nothing reported in either case.
        if (! hasTag (*sample, Tag::Sample))
            continue;
        const auto name = textAttribute (*sample, Attribute::name);
        if (name.isEmpty())
            continue;
        layer.addLoopDefinition (byteString (name), intAttribute (*sample, Attribute::loopMode, 0),
                                 intAttribute (*sample, Attribute::loopStart, 0), intAttribute (*sample, Attribute::loopEnd, 0));
    }
    return layer;
}

//==============================================================================
// Sets the per-use fields of a sound copy from a "Sound" element of a stroke or a patch.
void applySoundUse (SoundDefinition& use, const juce::XmlElement& element, bool oneShotByDefault)
{
    use.gainDb = gainDbAttribute (element);
    use.tuneSt = intAttribute (element, Attribute::tuneSt, 0);
    use.tuneCt = floatAttribute (element, Attribute::tuneCt, 0.0f);
    use.pan = floatAttribute (element, Attribute::pan, 0.0f);
    use.layer = intAttribute (element, Attribute::layer, 0);
    use.soundSet = intAttribute (element, Attribute::soundSet, 0);
    // Strokes pass true and format 1.0 patch sounds pass false, so an absent oneShot attribute
    // means opposite things in the two places.
    use.oneShot = boolAttribute (element, Attribute::oneShot, oneShotByDefault);
}

void readVariations (const juce::XmlElement& variations, SoundGroup& group, ErrorInfo& errors)
{
    for (auto* child : variations.getChildIterator())
    {
        if (! hasTag (*child, Tag::Variation))
        {
            errors.add (1632658391, "<Variations> XML expected <Variation>, got: " + child->getTagName());
            continue;
        }
        SoundGroupVariation variation;
        variation.name = textAttribute (*child, Attribute::name);
        // A variation without a name is still added after the report, so later lookups by name can
        // match the empty string.
        if (variation.name.isEmpty())
            errors.add (1632658431, "Variation has no name");
        group.addVariation (variation);
    }
}

void readStroke (const juce::XmlElement& stroke, SoundGroup& group, const PatchBank& bank, ErrorInfo& errors)
{
    const auto centerNote = intAttribute (stroke, Attribute::centerNote, -1);
    // When a range end is absent it defaults to the stroke's center note before that note is
    // clamped. No key displacement applies to strokes.
    const auto rangeFrom = intAttribute (stroke, Attribute::noteRangeFrom, centerNote);
    const auto rangeTo = intAttribute (stroke, Attribute::noteRangeTo, centerNote);

    for (auto* child : stroke.getChildIterator())
    {
        if (! hasTag (*child, Tag::Sound))
            return;

        const auto name = textAttribute (*child, Attribute::name);
        // Only sounds already in bank.sounds are found, so the "Sounds" element must come before
        // "SoundGroups" in the document.
        const auto definition = bank.sounds.find (byteString (name));
        if (definition == bank.sounds.end())
        {
            errors.add (1630272604, "<Sound> with unknown name" + name);
            continue;
        }

        const auto variationName = textAttribute (*child, Attribute::varRef);
        // Variations come from the group's "Variations" element, which
        // createSoundGroupsDefinitionsFromXML reads before the strokes whatever their order in the
        // document.
        auto* variation = group.findVariation (variationName);
        if (variation == nullptr)
        {
            errors.add (1630272562, "<Sound> Unknown variation reference:" + variationName);
            continue;
        }

        // Works on a copy, so per-use settings never change the shared definition in bank.sounds.
        // The same sound can appear with different settings in several strokes.
        SoundDefinition use = definition->second;
        use.noteRangeFrom = rangeFrom;
        use.noteRangeTo = rangeTo;
        use.centerNote = boundedCenterNote (centerNote);
        applySoundUse (use, *child, true);
        variation->addVariationSound (use);
    }
}

void readStrokes (const juce::XmlElement& strokes, SoundGroup& group, const PatchBank& bank, ErrorInfo& errors)
{
    for (auto* child : strokes.getChildIterator())
    {
        if (! hasTag (*child, Tag::Stroke))
            return;
        readStroke (*child, group, bank, errors);
    }
}

//==============================================================================
// Patch reading, one child element at a time.
void readSetup (const juce::XmlElement& setup, PatchDefinition& patch, ErrorInfo& errors)
{
    const auto numVoices = intAttribute (setup, Attribute::numVoices, 8);
    // A value above the limit is reported and clamped. A negative value is clamped to 0 without a
    // report.
    if (numVoices > PatchBankConfigurator::maxVoices)
        errors.add (1632658412, "<Setup> numVoices is above the engine's limit of " + juce::String (PatchBankConfigurator::maxVoices) + ": " + juce::String (numVoices));
    patch.numVoices = juce::jlimit (0, PatchBankConfigurator::maxVoices, numVoices);
    patch.gainDb = gainDbAttribute (setup);
    patch.pan = floatAttribute (setup, Attribute::pan, 0.0f);
    patch.tuneSt = intAttribute (setup, Attribute::tuneSt, 0);
    patch.tune = floatAttribute (setup, Attribute::tune, 0.0f);
    patch.veloSens = floatAttribute (setup, Attribute::veloSens, 0.75f);
    patch.monophonic = boolAttribute (setup, Attribute::monophonic, false);
}

void readLayers (const juce::XmlElement& layers, PatchDefinition& patch, ErrorInfo& errors)
{
    for (auto* child : layers.getChildIterator())
    {
        if (! hasTag (*child, Tag::Layer))
        {
            errors.add (1632658397, "<Layers> XML expected <Layer>, got: " + child->getTagName());
            continue;
        }
        const auto nr = intAttribute (*child, Attribute::nr, 0);
        // A layer number outside layerGainsDb is ignored without a report. When the same number
        // appears again, the later element overwrites the earlier gain.
        if (nr >= 0 && nr < static_cast<int> (patch.layerGainsDb.size()))
            patch.layerGainsDb[(size_t) nr] = gainDbAttribute (*child);
    }
}

// The code of a "mode" attribute, or 0 after reporting an unknown word (an absent one included).
int32_t readMode (const juce::XmlElement& element, std::initializer_list<const char*> words, int64_t messageCode,
                  const char* messageText, ErrorInfo& errors)
{
    // An absent attribute reads as an empty word, which matches no entry, so it is reported and
    // mapped to 0.
    const auto mode = textAttribute (element, Attribute::mode);
    const auto code = codeOf (mode, words);
    if (code >= 0)
        return code;
    errors.add (messageCode, messageText + mode);
    return 0;
}

void readPressure (const juce::XmlElement& pressure, PatchDefinition& patch, ErrorInfo& errors)
{
    // The codes follow the list order: VELOCITY is 0, PRESSUREABS is 1 and VELOCITYPRESSUREABS is
    // 2.
    patch.pressureMode = readMode (pressure, { "VELOCITY", "PRESSUREABS", "VELOCITYPRESSUREABS" }, 1632658398,
                                   "invalid Pressure Mode in setup:", errors);
    patch.pressureController = intAttribute (pressure, Attribute::controller, 0);
}

void readPitchwheel (const juce::XmlElement& pitchwheel, PatchDefinition& patch, ErrorInfo& errors)
{
    const auto mode = textAttribute (pitchwheel, Attribute::mode);
    // "NONE" is accepted as code 0 without a report. The other codes run in the same order as the
    // pitchWheelMode choice items.
    if (mode == "NONE")
        patch.pitchwheelMode = 0;
    else
        patch.pitchwheelMode = readMode (pitchwheel, { "OFF", "CONTINUOUS", "SEMITONES", "SEMITONES_RETRIGGER" },
                                         1632658399, "invalid PitchWheel Mode in setup:", errors);
    patch.pitchwheelRangeSt = intAttribute (pitchwheel, Attribute::rangeSt, 12);
    patch.pitchwheelReleaseTime = floatAttribute (pitchwheel, Attribute::releaseTime, 0.0f);
    patch.pitchwheelOffsetTime = floatAttribute (pitchwheel, Attribute::offsetTime, 0.0f);
    patch.pitchwheelAttackTime = floatAttribute (pitchwheel, Attribute::attackTime, 0.0f);
}

void readLegato (const juce::XmlElement& legato, PatchDefinition& patch, ErrorInfo& errors)
{
    patch.legatoMode = readMode (legato, { "OFF", "SIMPLE", "SIMPLE_HAMMERPULL" }, 1632658400,
                                 "invalid Legato Mode in setup:", errors);
    patch.legatoReleaseTime = floatAttribute (legato, Attribute::releaseTime, 0.0f);
    patch.legatoOffsetTime = floatAttribute (legato, Attribute::offsetTime, 0.0f);
    patch.legatoAttackTime = floatAttribute (legato, Attribute::attackTime, 0.0f);
}

void readDfd (const juce::XmlElement& dfd, PatchDefinition& patch)
{
    using Limits = PatchBankConfigurator;
    patch.dfd = boolAttribute (dfd, Attribute::dfd, false);
    patch.numBuffers = juce::jlimit (0, Limits::maxStreamBuffers, intAttribute (dfd, Attribute::numBuffers, 0));
    // Clamped without any report, for example a preloadFrames of 500 becomes 1024.
    patch.preloadFrames = juce::jlimit (1024, Limits::maxPreloadFrames, intAttribute (dfd, Attribute::preloadFrames, 44100));
    patch.loadFrames = juce::jlimit (1024, Limits::maxStreamFrames, intAttribute (dfd, Attribute::loadFrames, 22050));
    patch.loadAtFramesLeft = juce::jlimit (512, Limits::maxStreamFrames, intAttribute (dfd, Attribute::loadAtFramesLeft, 11025));
}

void readEnvelope (const juce::XmlElement& element, AHDSREnvelopeDefinition& envelope)
{
    // Each absent attribute reads as 0. When the element itself is absent, patch.envelope keeps
    // its defaults.
    envelope.offsetTime = floatAttribute (element, Attribute::offsetTime, 0.0f);
    envelope.attackTime = floatAttribute (element, Attribute::attackTime, 0.0f);
    envelope.holdTime = floatAttribute (element, Attribute::holdTime, 0.0f);
    envelope.decayTime = floatAttribute (element, Attribute::decayTime, 0.0f);
    envelope.sustainDb = floatAttribute (element, Attribute::sustainDb, 0.0f);
    envelope.releaseTime = floatAttribute (element, Attribute::releaseTime, 0.0f);
}

void readKeyswitches (const juce::XmlElement& keyswitches, int32_t displacement, PatchDefinition& patch,
                      ErrorInfo& errors)
{
    // The range bounds are shifted by the patch's displacement. The key of each keyswitch is not
    // shifted, because it counts from the start of this range.
    patch.keyswitchRangeFrom = addSaturated (intAttribute (keyswitches, Attribute::rangeFromKey, -1), displacement);
    patch.keyswitchRangeTo = addSaturated (intAttribute (keyswitches, Attribute::rangeToKey, -1), displacement);

    for (auto* child : keyswitches.getChildIterator())
    {
        if (! hasTag (*child, Tag::Keyswitch))
        {
            errors.add (1632658402, "<Keyswitches> XML <Keyswitch> expected, got:" + child->getTagName());
            continue;
        }

        KeyswitchDefinition keyswitch;
        const auto type = textAttribute (*child, Attribute::type, "SOUNDSET");
        const auto code = codeOf (type, { "SOUNDSET", "SIMPLELEGATO", "HAMMERPULL" });
        if (code < 0)
            errors.add (1632658401, "Invalid Keyswitch Type: " + type);
        // An unknown type is reported and stored as SOUNDSET, so its name also goes into
        // soundSetNames.
        keyswitch.type = std::max (0, code);
        keyswitch.name = byteString (textAttribute (*child, Attribute::name));
        keyswitch.key = intAttribute (*child, Attribute::key, -1);
        keyswitch.permanent = boolAttribute (*child, Attribute::permanent, false);
        keyswitch.parameter = intAttribute (*child, Attribute::parameter, -1);

        patch.keyswitches.push_back (keyswitch);
        // soundSetNames follows the document order of the sound-set keyswitches only.
        if (keyswitch.type == KeyswitchDefinition::soundSet)
            patch.soundSetNames.add (juce::String (keyswitch.name));
    }
}

KeyGroupDefinition readKeyGroup (const juce::XmlElement& element, int32_t displacement)
{
    KeyGroupDefinition group;
    group.name = byteString (textAttribute (element, Attribute::name));
    group.mono = boolAttribute (element, Attribute::mono, false);
    group.gainDb = gainDbAttribute (element);
    group.pan = floatAttribute (element, Attribute::pan, 0.0f);
    group.tuneCt = floatAttribute (element, Attribute::tuneCt, 0.0f);
    group.bevel = floatAttribute (element, Attribute::bevel, 0.0f);
    group.tuneSt = intAttribute (element, Attribute::tuneSt, 0);

    const auto from = intAttribute (element, Attribute::rangeFromKey, -1);
    const auto to = intAttribute (element, Attribute::rangeToKey, -1);
    // A range is used only when both ends are 0 or above. Otherwise the group falls back to the
    // midiNotes list, and its range ends are kept unshifted, for example as -1.
    if (from >= 0 && to >= 0)
    {
        group.rangeFromKey = addSaturated (from, displacement);
        group.rangeToKey = addSaturated (to, displacement);
        group.useMidiNotes = false;
        return group;
    }

    group.rangeFromKey = from;
    group.rangeToKey = to;
    group.useMidiNotes = true;

    juce::StringArray tokens;
    // With "36,38," and a displacement of 12 the keys are 48 and 50. When there is no list and no
    // range the group is empty, so containsKey is false for every key.
    tokens.addTokens (textAttribute (element, Attribute::midiNotes), ",", "");
    for (auto& token : tokens)
        if (token.trim().isNotEmpty())  // "36,38," lists two keys, not a third key 0
            group.midiNotes.push_back (addSaturated (parseInt (token), displacement));
    return group;
}

void readKeyGroups (const juce::XmlElement& keyGroups, int32_t displacement, PatchDefinition& patch,
                    ErrorInfo& errors)
{
    for (auto* child : keyGroups.getChildIterator())
    {
        if (! hasTag (*child, Tag::KeyGroup))
        {
            errors.add (1632658403, "<KeyGroups> XML <KeyGroup> expected, got: " + child->getTagName());
            continue;
        }
        patch.keyGroups.push_back (readKeyGroup (*child, displacement));
    }
}

// Format "1.0": the patch names its sounds directly; they become the single variation of a sound
// group named after the patch.
void readPatchSounds (const juce::XmlElement& patchElement, int32_t displacement, PatchDefinition& patch,
                      PatchBank& bank, ErrorInfo& errors)
{
    auto* sounds = findChild (patchElement, Tag::Sounds);
    if (sounds == nullptr)
    {
        errors.add (1632658407, "<Patch> XML <Sounds> not available.");
        return;
    }

    // An unnamed patch uses "NoName". The one variation shares the group's name, which is why the
    // reference below passes groupName twice.
    const juce::String groupName = patch.name.empty() ? juce::String ("NoName") : juce::String (patch.name);
    SoundGroupVariation variation;
    variation.name = groupName;

    for (auto* child : sounds->getChildIterator())
    {
        if (! hasTag (*child, Tag::Sound))
        {
            errors.add (1632658406, "<Sounds> XML <Sound> expected, got:" + child->getTagName());
            continue;
        }

        const auto name = textAttribute (*child, Attribute::name);
        const auto definition = bank.sounds.find (byteString (name));
        if (definition == bank.sounds.end())
        {
            errors.add (1632658405, "<Sounds> XML: " + name + " has not been defined.");
            continue;
        }

        SoundDefinition use = definition->second;
        const auto centerNote = intAttribute (*child, Attribute::centerNote, -1);
        // The center note is shifted and then clamped. Absent range ends default to the unshifted
        // center note and are shifted afterwards: for center note 60 and displacement 2 the center
        // is 62 and the range is 62 to 62.
        use.centerNote = boundedCenterNote (addSaturated (centerNote, displacement));
        use.noteRangeFrom = addSaturated (intAttribute (*child, Attribute::noteRangeFrom, centerNote), displacement);
        use.noteRangeTo = addSaturated (intAttribute (*child, Attribute::noteRangeTo, centerNote), displacement);
        applySoundUse (use, *child, false);
        variation.addVariationSound (use);
    }

    // Each 1.0 patch adds its own new group to the bank, even when it found no sounds.
    SoundGroup group;
    group.name = groupName;
    group.addVariation (variation);
    bank.addSoundGroup (group);
    patch.addSoundGroupRef (SoundGroupRef (groupName, groupName));
}

// Format "2.0": the patch refers to variations of the bank's sound groups.
void readPatchSoundGroups (const juce::XmlElement& patchElement, PatchDefinition& patch, const PatchBank& bank,
                           ErrorInfo& errors)
{
    auto* soundGroups = findChild (patchElement, Tag::SoundGroups);
    if (soundGroups == nullptr)
    {
        errors.add (1632658411, "<Patch> XML <SoundsGroups> not available.");
        return;
    }

    for (auto* child : soundGroups->getChildIterator())
    {
        // Children with other tags are skipped without a report.
        if (! hasTag (*child, Tag::SoundGroup))
            continue;

        const auto groupName = textAttribute (*child, Attribute::name);
        const auto variationName = textAttribute (*child, Attribute::variation);
        if (groupName.isEmpty() || variationName.isEmpty())
        {
            errors.add (1632658410, "<Patch><SoundGroup> has no name or variation");
            continue;
        }

        // Only groups that are already in the bank are found, so "SoundGroups" must come before
        // "Patches" in the document.
        auto* group = bank.findSoundGroup (groupName);
        if (group == nullptr)
        {
            errors.add (1632658409, "<Patch><SoundGroup> refers to a non existing SoundGroup:" + groupName);
            continue;
        }
        if (group->findVariation (variationName) == nullptr)
        {
            errors.add (1632658408, "<Patch><SoundGroup> refers to a non existing Variation:" + variationName);
            continue;
        }
        patch.addSoundGroupRef (SoundGroupRef (groupName, variationName));
    }
}

//==============================================================================
// Top-level children of "Instrument".
void readSounds (const juce::XmlElement& sounds, PatchBank& bank, ErrorInfo& errors)
{
    for (auto* child : sounds.getChildIterator())
    {
        if (! hasTag (*child, Tag::Sound))
        {
            errors.add (1632658389, "<Sounds> XML expected <Sound>, got: " + child->getTagName());
            continue;
        }
        SoundDefinition sound;
        PatchBankConfigurator::createSoundDefinitionFromXML (sound, child, errors);
        // Duplicate names are not reported.
        if (bank.sounds.count (sound.name) == 0)  // an existing name keeps its first definition
            bank.sounds.emplace (sound.name, sound);
    }
}

void readPatches (const juce::XmlElement& patches, PatchBank& bank, ErrorInfo& errors)
{
    for (auto* child : patches.getChildIterator())
    {
        if (! hasTag (*child, Tag::Patch))
        {
            errors.add (1632658396, "<Patches> XML expected <Patch>, got: " + child->getTagName());
            continue;
        }
        PatchDefinition patch;
        PatchBankConfigurator::createPatchDefinitionFromXML (patch, child, bank, errors);
        // The patch is kept even when reading it reported problems, so its position still matches
        // document order.
        bank.patches.push_back (std::move (patch));
    }
}

void readInfos (const juce::XmlElement& infos, PatchBank& bank)
{
    auto* licence = infos.getFirstChildElement();
    // A licence is read only when it is the first child element of "Infos". Each "Line" adds its
    // text and a newline, and several "Infos" elements add to the same licence text.
    if (licence == nullptr || ! hasTag (*licence, Tag::Licence))
        return;

    for (auto* line : licence->getChildIterator())
        if (hasTag (*line, Tag::Line))
            bank.licenceText += byteString (line->getAllSubText()) + "\n";
}
}  // namespace

//==============================================================================
std::unique_ptr<juce::XmlElement> PatchBankConfigurator::loadSetupDocument (const juce::File& file, ErrorInfo& errors)
{
    juce::FileInputStream input (file);
    // A missing file and an unreadable one give the same message and a null result.
    if (! file.existsAsFile() || ! input.openedOk())
    {
        errors.addUncoded ("setup.xml could not be loaded from file.");
        return nullptr;
    }
    return parseSetupDocument (input.readEntireStreamAsString(), errors);
}

std::unique_ptr<juce::XmlElement> PatchBankConfigurator::parseSetupDocument (const juce::String& text,
                                                                             ErrorInfo& errors)
{
    // Returns an owning root only when it is "Instrument". A parse failure and a wrong root tag
    // give the same message.
    auto root = parseDocument (text);
    if (root == nullptr || ! hasTag (*root, Tag::Instrument))
    {
        errors.addUncoded ("setup.xml has no Instrument tag.");
        return nullptr;
    }
    return root;
}

void PatchBankConfigurator::readPatchBank (const juce::XmlElement* instrumentElement, PatchBank& bank,
                                           ErrorInfo& errors)
{
    if (instrumentElement == nullptr)
    {
        errors.add (1632660714, "No Setup configuration available in bin.");
        return;
    }
    if (! hasTag (*instrumentElement, Tag::Instrument))
    {
        errors.add (1632658388, "<Setup> XML expected <Instrument>, got: " + instrumentElement->getTagName());
        return;
    }

    const auto version = textAttribute (*instrumentElement, Attribute::version, "1.0");
    if (version != "1.0" && version != "2.0")
    {
        errors.add (1632647682, "Invalid version in <Instrument>");
        return;
    }
    // The version is set before any children are read, because the patch and group readers choose
    // their format from bank.version.
    bank.version = version;

    // Children are handled in document order, and tags not listed here are ignored without a
    // report.
    for (auto* child : instrumentElement->getChildIterator())
    {
        if (hasTag (*child, Tag::Sounds))
            readSounds (*child, bank, errors);
        else if (hasTag (*child, Tag::SoundGroups))
        {
            if (bank.version == "2.0")
                createSoundGroupsDefinitionsFromXML (child->getFirstChildElement(), bank, 0, errors);
            else
                errors.add (1632658387, "SoundGroups are not supported in version < 2.0");
        }
        else if (hasTag (*child, Tag::Patches))
            readPatches (*child, bank, errors);
        else if (hasTag (*child, Tag::Infos))
            readInfos (*child, bank);
    }
}

void PatchBankConfigurator::createSoundDefinitionFromXML (SoundDefinition& sound, const juce::XmlElement* soundElement,
                                                          ErrorInfo& errors)
{
    if (soundElement == nullptr)
        return;

    const auto name = textAttribute (*soundElement, Attribute::name);
    sound.name = byteString (name);
    sound.xFade = boolAttribute (*soundElement, Attribute::xFade, false);

    const auto distribution = AutoDistribution::read (*soundElement, name);
    EvenSplit split;

    // When the distribution is enabled but has fewer than 1 layer, the code falls through to
    // reading the SoundElement children without a split.
    if (distribution.enabled)
    {
        if (distribution.velocityLayers >= 1 && distribution.baseSample.isNotEmpty())
        {
            // Exceeding the limits is reported and the sound keeps no layers. Its name and xFade
            // are already set, and readSounds still stores it.
            if (distribution.velocityLayers > maxAutoVelocityLayers
                || distribution.roundRobinSamples > maxAutoRoundRobinSamples)
            {
                errors.add (1632658422, "<Sound> XML too many auto distribution layers:" + name);
                return;
            }
            // Generated layers replace the children, so any SoundElements of this sound are not
            // read.
            distribution.generateLayers (sound);
            return;
        }
    }
    else if (distribution.velocityLayersGiven && distribution.velocityLayers >= 1)
    {
        // When the document gives autoVelLayers without enabling the distribution, the written
        // bounds of the SoundElements are replaced by an even split.
        split = { true, distribution.layerWidth(), distribution.offset };
    }

    int childIndex = 0;
    for (auto* child : soundElement->getChildIterator())
    {
        // The position advances for every child before the tag check, so a skipped child still
        // takes up a slot in the split.
        const int position = childIndex++;
        if (! hasTag (*child, Tag::SoundElement))
        {
            errors.add (1632658421, "<Sound> XML expected <SoundElement>, got:" + child->getTagName());
            continue;
        }
        sound.addVelocityLayerDefinition (
            readSoundElement (*child, position, split, errors));
    }
}

void PatchBankConfigurator::createSoundGroupsDefinitionsFromXML (const juce::XmlElement* firstChild, PatchBank& bank,
                                                                 int, ErrorInfo& errors)
{
    for (auto* element = firstChild; element != nullptr; element = element->getNextElement())
    {
        if (! hasTag (*element, Tag::SoundGroup))
        {
            errors.add (1632658390, "<SoundGroups> XML expected <SoundGroup>, got: " + element->getTagName());
            continue;
        }

        SoundGroup group;
        group.name = textAttribute (*element, Attribute::name);
        if (group.name.isEmpty())
            errors.add (1632658430, "SoundGroup has no name");

        // Variations are looked up before strokes, so strokes can refer to them wherever they
        // appear in the element.
        if (auto* variations = findChild (*element, Tag::Variations))
            readVariations (*variations, group, errors);
        else
            errors.add (1632658392, "<SoundGroup> XML expected <Variations>");

        if (auto* strokes = findChild (*element, Tag::Strokes))
            readStrokes (*strokes, group, bank, errors);
        else
            errors.add (1632658395, "<SoundGroup> XML expected <Sounds>");

        // The group is added even when its name or parts were reported missing.
        bank.addSoundGroup (group);
    }
}

void PatchBankConfigurator::createPatchDefinitionFromXML (PatchDefinition& patch, const juce::XmlElement* patchElement,
                                                          PatchBank& bank, ErrorInfo& errors)
{
    if (patchElement == nullptr)
        return;
    const auto& element = *patchElement;

    patch.name = byteString (textAttribute (element, Attribute::name));
    patch.version = textAttribute (element, Attribute::version, "1.0");
    // The displacement shifts the patch range, the keyswitch range, the key-group keys and the
    // notes of 1.0 sounds, but it does not shift the notes of sound-group strokes.
    const auto displacement = intAttribute (element, Attribute::displaceSemiTones, 0);
    patch.rangeFromKey = addSaturated (intAttribute (element, Attribute::rangeFromKey, 0), displacement);
    patch.rangeToKey = addSaturated (intAttribute (element, Attribute::rangeToKey, 127), displacement);

    // A missing Setup is reported, but the other sections are still read.
    if (auto* setup = findChild (element, Tag::Setup))
        readSetup (*setup, patch, errors);
    else
        errors.add (1632658147, "<Patch> XML <Setup> element does not exist");

    if (auto* layers = findChild (element, Tag::Layers))
        readLayers (*layers, patch, errors);
    if (auto* pressure = findChild (element, Tag::Pressure))
        readPressure (*pressure, patch, errors);
    if (auto* pitchwheel = findChild (element, Tag::Pitchwheel))
        readPitchwheel (*pitchwheel, patch, errors);
    if (auto* legato = findChild (element, Tag::Legato))
        readLegato (*legato, patch, errors);
    if (auto* dfd = findChild (element, Tag::Dfd))
        readDfd (*dfd, patch);
    if (auto* envelope = findChild (element, Tag::AHDSREnvelope))
        readEnvelope (*envelope, patch.envelope);
    if (auto* keyswitches = findChild (element, Tag::Keyswitches))
        readKeyswitches (*keyswitches, displacement, patch, errors);
    if (auto* keyGroups = findChild (element, Tag::KeyGroups))
        readKeyGroups (*keyGroups, displacement, patch, errors);

    // The sound section is chosen by the bank's version. The patch's own version attribute is only
    // stored.
    if (bank.version == "1.0")
        readPatchSounds (element, displacement, patch, bank, errors);
    else if (bank.version == "2.0")
        readPatchSoundGroups (element, patch, bank, errors);
}
