/*
 * Turns an ImportedInstrument into a DemoBinFolder: a meta, a setup and a UI document, an icon, a
 * background image and the sample files. setupDocument writes every sound twice, once as a
 * definition holding its layers and samples and once as a use in the single patch holding its
 * keys, gain and tuning; the two are linked only by the sound's name. The same patch also gets the
 * envelope, keyswitches and choke groups. uiDocument writes a fixed layout of controls,
 * metaDocument delegates to DemoBinFolder, and build puts them together with artwork coloured from
 * the instrument's name.
 */
#include "ImportedBinBuilder.h"

#include "demo/DemoArtwork.h"

namespace
{
// Written as the patch's numVoices.
constexpr int voices = 32;
// The keyboard spans the full width, and the controls and keyboard fill the height down to 400.
constexpr int layoutWidth = 640;
constexpr int layoutHeight = 400;

void addSoundDefinition (juce::XmlElement& sounds, const ImportedSound& sound)
{
    auto* definition = sounds.createNewChildElement ("Sound");
    definition->setAttribute ("name", sound.name);
    for (auto& layer : sound.layers)
    {
        auto* element = definition->createNewChildElement ("SoundElement");
        element->setAttribute ("velocityRangeFrom", layer.velocityFrom);
        element->setAttribute ("velocityRangeTo", layer.velocityTo);
        element->setAttribute ("xFadeVelocityTo", layer.velocityTo);
        element->setAttribute ("gainDb", layer.gainDb);
        // Round robin cycles only when a layer holds more than one sample.
        element->setAttribute ("roundRobinType", layer.samples.size() > 1 ? "CYCLE" : "OFF");
        for (auto& use : layer.samples)
        {
            auto* sample = element->createNewChildElement ("Sample");
            sample->setAttribute ("name", use.sample);
            // A sample with loop mode 0 gets no loop attributes at all.
            if (use.loopMode == 0)
                continue;
            sample->setAttribute ("loopMode", use.loopMode);
            sample->setAttribute ("loopStart", use.loopStart);
            sample->setAttribute ("loopEnd", use.loopEnd);
        }
    }
}

void addSoundUse (juce::XmlElement& uses, const ImportedSound& sound)
{
    auto* use = uses.createNewChildElement ("Sound");
    use->setAttribute ("name", sound.name);
    use->setAttribute ("centerNote", sound.centerNote);
    use->setAttribute ("noteRangeFrom", sound.keyFrom);
    use->setAttribute ("noteRangeTo", sound.keyTo);
    use->setAttribute ("gainDb", sound.gainDb);
    use->setAttribute ("pan", sound.pan);
    use->setAttribute ("tuneSt", sound.tuneSt);
    use->setAttribute ("tuneCt", sound.tuneCt);
    use->setAttribute ("soundSet", sound.soundSet);
    use->setAttribute ("oneShot", sound.oneShot ? "1" : "0");
}

void addEnvelope (juce::XmlElement& patch, const ImportedEnvelope& envelope)
{
    auto* element = patch.createNewChildElement ("AHDSREnvelope");
    element->setAttribute ("offsetTime", envelope.offsetTime);
    element->setAttribute ("attackTime", envelope.attackTime);
    element->setAttribute ("holdTime", envelope.holdTime);
    element->setAttribute ("decayTime", envelope.decayTime);
    element->setAttribute ("sustainDb", envelope.sustainDb);
    element->setAttribute ("releaseTime", envelope.releaseTime);
}

// No Keyswitches element is written for an instrument without keyswitches; each keyswitch selects
// its sound set and is marked permanent.
void addKeyswitches (juce::XmlElement& patch, const ImportedInstrument& instrument)
{
    if (instrument.keyswitches.empty())
        return;
    auto* keyswitches = patch.createNewChildElement ("Keyswitches");
    keyswitches->setAttribute ("rangeFromKey", instrument.keyswitchFrom);
    keyswitches->setAttribute ("rangeToKey", instrument.keyswitchTo);
    for (auto& keyswitch : instrument.keyswitches)
    {
        auto* element = keyswitches->createNewChildElement ("Keyswitch");
        element->setAttribute ("type", "SOUNDSET");
        element->setAttribute ("name", keyswitch.name);
        element->setAttribute ("key", keyswitch.key);
        element->setAttribute ("parameter", keyswitch.soundSet);
        element->setAttribute ("permanent", "1");
    }
}

// Groups are numbered "Choke 1", "Choke 2" and so on in list order, with their keys written as
// comma-separated text such as "36,38".
void addChokeGroups (juce::XmlElement& patch, const ImportedInstrument& instrument)
{
    if (instrument.chokeGroups.empty())
        return;
    auto* groups = patch.createNewChildElement ("KeyGroups");
    int number = 1;
    for (auto& keys : instrument.chokeGroups)
    {
        juce::StringArray notes;
        for (auto key : keys)
            notes.add (juce::String (key));
        auto* group = groups->createNewChildElement ("KeyGroup");
        group->setAttribute ("name", "Choke " + juce::String (number++));
        group->setAttribute ("rangeFromKey", -1);
        group->setAttribute ("rangeToKey", -1);
        group->setAttribute ("midiNotes", notes.joinIntoString (","));
        group->setAttribute ("mono", "1");
    }
}

// Every control gets the same 70×90 box with its text box shown.
void addControl (juce::XmlElement& ui, const char* name, int x, int y)
{
    auto* element = ui.createNewChildElement ("Element");
    element->setAttribute ("name", name);
    element->setAttribute ("x", x);
    element->setAttribute ("y", y);
    element->setAttribute ("w", 70);
    element->setAttribute ("h", 90);
    element->setAttribute ("visible", "1");
    element->setAttribute ("showTextBox", "1");
}

// An explicit depth wins; 0 derives one per sample: sources above 16 bits become 24, all others
// 16.
int depthOf (const ImportedSample& sample, int bits)
{
    if (bits != 0)
        return bits;
    return sample.sourceBits > 16 ? 24 : 16;
}

juce::Colour colourOf (const juce::String& name)
{
    // The hash, read as unsigned and divided by 2^32, gives a hue in 0..1, so the same name always
    // gives the same colour.
    return juce::Colour::fromHSV ((float) (juce::uint32) name.hashCode() / 4294967296.0f, 0.55f, 0.75f, 1.0f);
}
}  // namespace

// Spans from the lowest keyFrom to the highest keyTo: sounds on 36..38 and 40 give 36..40. With no
// sounds the start stays above the end and an empty range is returned.
juce::Range<int> ImportedBinBuilder::playedKeys (const ImportedInstrument& instrument)
{
    int lowest = 127, highest = 0;
    for (auto& sound : instrument.sounds)
    {
        lowest = juce::jmin (lowest, sound.keyFrom);
        highest = juce::jmax (highest, sound.keyTo);
    }
    return lowest > highest ? juce::Range<int>() : juce::Range<int> (lowest, highest);
}

juce::String ImportedBinBuilder::setupDocument (const ImportedInstrument& instrument)
{
    juce::XmlElement root ("Instrument");
    root.setAttribute ("version", "1.0");
    auto* sounds = root.createNewChildElement ("Sounds");
    for (auto& sound : instrument.sounds)
        addSoundDefinition (*sounds, sound);

    const auto keys = playedKeys (instrument);
    auto* patch = root.createNewChildElement ("Patches")->createNewChildElement ("Patch");
    patch->setAttribute ("name", instrument.name);
    patch->setAttribute ("rangeFromKey", keys.getStart());
    // The range's end is written as the top key itself, so rangeToKey is inclusive.
    patch->setAttribute ("rangeToKey", keys.getEnd());
    auto* setup = patch->createNewChildElement ("Setup");
    setup->setAttribute ("numVoices", voices);
    setup->setAttribute ("veloSens", 1.0);
    addEnvelope (*patch, instrument.envelope);
    addKeyswitches (*patch, instrument);
    addChokeGroups (*patch, instrument);
    auto* uses = patch->createNewChildElement ("Sounds");
    for (auto& sound : instrument.sounds)
        addSoundUse (*uses, sound);

    // The Infos element is written only when licence lines exist.
    if (! instrument.licenceLines.isEmpty())
    {
        auto* licence = root.createNewChildElement ("Infos")->createNewChildElement ("Licence");
        for (auto& line : instrument.licenceLines)
            licence->createNewChildElement ("Line")->addTextElement (line);
    }
    return root.toString();
}

juce::String ImportedBinBuilder::uiDocument (const ImportedInstrument& instrument)
{
    // The single-layout form: the root is the layout of the one patch.
    juce::XmlElement ui ("UI");
    ui.setAttribute ("name", instrument.name);
    ui.setAttribute ("background", "background");
    ui.setAttribute ("w", layoutWidth);
    ui.setAttribute ("h", layoutHeight);
    auto* title = ui.createNewChildElement ("Draw");
    title->setAttribute ("type", "Text");
    title->setAttribute ("text", instrument.name);
    title->setAttribute ("x", 20);
    title->setAttribute ("y", 14);
    title->setAttribute ("w", 600);
    title->setAttribute ("h", 24);
    title->setAttribute ("fontSize", 18);

    const char* firstRow[] = { "SlGain", "SlPan", "SlTuneSt", "SlTune", "SlVelSens" };
    const char* secondRow[] = { "SlEnvAttack", "SlEnvHold", "SlEnvDecay", "SlEnvSustain", "SlEnvRelease" };
    // Two rows of five controls, 80 apart from x 20, at y 50 and y 160.
    for (int i = 0; i < 5; ++i)
    {
        addControl (ui, firstRow[i], 20 + 80 * i, 50);
        addControl (ui, secondRow[i], 20 + 80 * i, 160);
    }
    // The sound-set box appears only with keyswitches, to the right of the control rows.
    if (! instrument.keyswitches.empty())
    {
        auto* soundSet = ui.createNewChildElement ("Element");
        soundSet->setAttribute ("name", "CbSoundSet");
        soundSet->setAttribute ("x", 440);
        soundSet->setAttribute ("y", 50);
        soundSet->setAttribute ("w", 180);
        soundSet->setAttribute ("h", 24);
        soundSet->setAttribute ("visible", "1");
    }
    auto* keyboard = ui.createNewChildElement ("Element");
    keyboard->setAttribute ("name", "CoMidiKeyboard");
    keyboard->setAttribute ("x", 0);
    // Placed at y 280 with height 120, so it ends exactly at the layout's bottom edge.
    keyboard->setAttribute ("y", 280);
    keyboard->setAttribute ("w", layoutWidth);
    keyboard->setAttribute ("h", 120);
    keyboard->setAttribute ("visible", "1");
    return ui.toString();
}

juce::String ImportedBinBuilder::metaDocument (const ImportedInstrument& instrument)
{
    // A kit's source format gives the description "Imported drum kit"; an empty author becomes
    // "Unknown", and the patterns flag is set when a patterns document is present.
    return DemoBinFolder::metaDocument (instrument.name, instrument.type, "Imported " + instrument.sourceFormat,
                                        instrument.patterns != nullptr,
                                        instrument.author.isNotEmpty() ? instrument.author : juce::String ("Unknown"));
}

// A bits value of 0 lets each sample's depth follow its source.
DemoBinFolder ImportedBinBuilder::build (const ImportedInstrument& instrument, int bits)
{
    DemoBinFolder folder;
    folder.setDocuments (metaDocument (instrument), setupDocument (instrument), uiDocument (instrument));
    const auto colour = colourOf (instrument.name);
    folder.setIcon (DemoArtwork::icon (colour));
    // The background runs from a darker shade of the name's colour to the colour itself.
    folder.addImage ("background", DemoArtwork::background (colour.darker (0.8f), colour));
    for (auto& sample : instrument.samples)
        folder.addSampleFromFile (sample.name, sample.source, sample.startFrame, sample.numFrames, depthOf (sample, bits));
    return folder;
}
