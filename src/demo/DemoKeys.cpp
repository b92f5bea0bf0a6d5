#include "DemoKeys.h"

#include "DemoArtwork.h"

#include <cmath>

namespace
{
constexpr int loopTargetFrames = 22050;  // about half a second of steady tone
constexpr int fadeGuardFrames = 64;      // steady frames kept after the loop end
constexpr double markerAmplitude = 0.5;

struct SetVoicing
{
    const char* name;
    double attackSeconds;
    double decaySeconds;  // from the attack peak to the sustain level, reached well before the loop
    double sustainLevel;
    std::array<double, 3> layerAmplitudes;
};

constexpr SetVoicing glassVoicing { "Glass", 0.003, 0.3, 0.55, { 0.3, 0.55, 0.9 } };
constexpr SetVoicing reedVoicing { "Reed", 0.025, 0.2, 0.85, { 0.35, 0.8, 0.0 } };

const SetVoicing& voicingOf (int soundSet)
{
    return soundSet == DemoKeys::reedSoundSet ? reedVoicing : glassVoicing;
}

int layersOf (int soundSet)
{
    return soundSet == DemoKeys::reedSoundSet ? DemoKeys::reedLayers : DemoKeys::glassLayers;
}

juce::String noteName (int key)
{
    return juce::MidiMessage::getMidiNoteName (key, true, true, 4);
}

// Level of the sample's own envelope at a frame: a linear attack, a quadratic fall to the sustain
// level that ends exactly there (so the loop region is steady), and a fade to silence after the loop.
double envelopeAt (const SetVoicing& voicing, int frame, int loopEnd)
{
    const double t = frame / (double) DemoKeys::sampleRate;
    double level;
    if (t < voicing.attackSeconds)
        level = t / voicing.attackSeconds;
    else
    {
        auto u = juce::jmin (1.0, (t - voicing.attackSeconds) / voicing.decaySeconds);
        level = voicing.sustainLevel + (1.0 - voicing.sustainLevel) * (1.0 - u) * (1.0 - u);
    }

    const int fadeStart = loopEnd + fadeGuardFrames;
    if (frame > fadeStart)
        level *= (double) (DemoKeys::sampleFrames - 1 - frame) / (DemoKeys::sampleFrames - 1 - fadeStart);
    return level;
}

juce::XmlElement* addChild (juce::XmlElement& parent, const char* tag)
{
    return parent.createNewChildElement (tag);
}

void addSoundDefinition (juce::XmlElement& sounds, int soundSet, int rootKey)
{
    auto* sound = addChild (sounds, "Sound");
    sound->setAttribute ("name", DemoKeys::soundName (soundSet, rootKey));
    sound->setAttribute ("xFade", "1");
    const int loopEnd = DemoKeys::loopStartFrame + DemoKeys::loopLengthFrames (rootKey);
    for (int layer = 0; layer < layersOf (soundSet); ++layer)
    {
        auto bounds = soundSet == DemoKeys::reedSoundSet ? DemoKeys::reedLayerBounds[(size_t) layer]
                                                         : DemoKeys::glassLayerBounds[(size_t) layer];
        auto* element = addChild (*sound, "SoundElement");
        element->setAttribute ("velocityRangeFrom", bounds.from);
        element->setAttribute ("velocityRangeTo", bounds.to);
        element->setAttribute ("xFadeVelocityTo", bounds.xFadeTo);
        element->setAttribute ("gainDb", 0);
        element->setAttribute ("roundRobinType", "CYCLE");
        for (int roundRobin = 0; roundRobin < DemoKeys::roundRobins; ++roundRobin)
        {
            auto* sample = addChild (*element, "Sample");
            sample->setAttribute ("name", DemoKeys::sampleName (soundSet, rootKey, layer, roundRobin));
            sample->setAttribute ("loopMode", 1);
            sample->setAttribute ("loopStart", DemoKeys::loopStartFrame);
            sample->setAttribute ("loopEnd", loopEnd);
        }
    }
}

void addStrokeSound (juce::XmlElement& stroke, const juce::String& sound, const char* variation, int soundSet)
{
    auto* use = addChild (stroke, "Sound");
    use->setAttribute ("name", sound);
    use->setAttribute ("varRef", variation);
    use->setAttribute ("soundSet", soundSet);
    use->setAttribute ("oneShot", "0");
}

// One stroke per root key. Variation "Standard" plays Glass in sound set 0 and Reed in sound set 1;
// "Glass Only" plays Glass in both.
void addStroke (juce::XmlElement& strokes, int rootKey, int from, int to)
{
    auto* stroke = addChild (strokes, "Stroke");
    stroke->setAttribute ("name", noteName (rootKey));
    stroke->setAttribute ("centerNote", rootKey);
    stroke->setAttribute ("noteRangeFrom", from);
    stroke->setAttribute ("noteRangeTo", to);
    const auto glass = DemoKeys::soundName (DemoKeys::glassSoundSet, rootKey);
    addStrokeSound (*stroke, glass, "Standard", DemoKeys::glassSoundSet);
    addStrokeSound (*stroke, DemoKeys::soundName (DemoKeys::reedSoundSet, rootKey), "Standard", DemoKeys::reedSoundSet);
    addStrokeSound (*stroke, glass, "Glass Only", DemoKeys::glassSoundSet);
    addStrokeSound (*stroke, glass, "Glass Only", DemoKeys::reedSoundSet);
}

void addEnvelope (juce::XmlElement& patch, double attack, double release)
{
    auto* envelope = addChild (patch, "AHDSREnvelope");
    envelope->setAttribute ("offsetTime", 0);
    envelope->setAttribute ("attackTime", attack);
    envelope->setAttribute ("holdTime", 0);
    envelope->setAttribute ("decayTime", 0);
    envelope->setAttribute ("sustainDb", 0);
    envelope->setAttribute ("releaseTime", release);
}

void addKeyswitch (juce::XmlElement& keyswitches, const char* type, const char* name, int key, int parameter, bool permanent)
{
    auto* keyswitch = addChild (keyswitches, "Keyswitch");
    keyswitch->setAttribute ("type", type);
    keyswitch->setAttribute ("name", name);
    keyswitch->setAttribute ("key", key - DemoKeys::keyswitchRangeFrom);
    keyswitch->setAttribute ("parameter", parameter);
    keyswitch->setAttribute ("permanent", permanent ? "1" : "0");
}

void addKeyGroup (juce::XmlElement& keyGroups, const char* name, int from, int to, bool mono)
{
    auto* group = addChild (keyGroups, "KeyGroup");
    group->setAttribute ("name", name);
    group->setAttribute ("rangeFromKey", from);
    group->setAttribute ("rangeToKey", to);
    group->setAttribute ("mono", mono ? "1" : "0");
}

void addSoundGroupUse (juce::XmlElement& patch, const char* variation)
{
    auto* use = addChild (*addChild (patch, "SoundGroups"), "SoundGroup");
    use->setAttribute ("name", "Keys");
    use->setAttribute ("variation", variation);
}

juce::XmlElement* addPatch (juce::XmlElement& patches, const char* name, int voices)
{
    auto* patch = addChild (patches, "Patch");
    patch->setAttribute ("name", name);
    patch->setAttribute ("rangeFromKey", DemoKeys::lowestKey);
    patch->setAttribute ("rangeToKey", DemoKeys::highestKey);
    auto* setup = addChild (*patch, "Setup");
    setup->setAttribute ("numVoices", voices);
    setup->setAttribute ("gainDb", 0);
    setup->setAttribute ("veloSens", 0.75);
    return patch;
}

// "Keys": both sound sets with their keyswitches, a legato switch, chords and a mono lead group.
void addKeysPatch (juce::XmlElement& patches)
{
    auto* patch = addPatch (patches, "Keys", 16);
    auto* pitchwheel = addChild (*patch, "Pitchwheel");
    pitchwheel->setAttribute ("mode", "CONTINUOUS");
    pitchwheel->setAttribute ("rangeSt", 2);
    auto* legato = addChild (*patch, "Legato");
    legato->setAttribute ("mode", "OFF");
    legato->setAttribute ("releaseTime", 0.05);
    legato->setAttribute ("offsetTime", 0.1);
    legato->setAttribute ("attackTime", 0.03);
    addEnvelope (*patch, 0.002, 0.25);

    auto* keyswitches = addChild (*patch, "Keyswitches");
    keyswitches->setAttribute ("rangeFromKey", DemoKeys::keyswitchRangeFrom);
    keyswitches->setAttribute ("rangeToKey", DemoKeys::keyswitchRangeTo);
    addKeyswitch (*keyswitches, "SOUNDSET", "Glass", DemoKeys::glassKeyswitch, DemoKeys::glassSoundSet, true);
    addKeyswitch (*keyswitches, "SOUNDSET", "Reed", DemoKeys::reedKeyswitch, DemoKeys::reedSoundSet, true);
    addKeyswitch (*keyswitches, "SIMPLELEGATO", "Legato", DemoKeys::legatoKeyswitch, -1, false);

    auto* keyGroups = addChild (*patch, "KeyGroups");
    addKeyGroup (*keyGroups, "Chords", DemoKeys::chordsGroupFrom, DemoKeys::chordsGroupTo, false);
    addKeyGroup (*keyGroups, "Lead", DemoKeys::leadGroupFrom, DemoKeys::leadGroupTo, true);
    addSoundGroupUse (*patch, "Standard");
}

// "Pad": Glass only, slow attack and long release, no keyswitches.
void addPadPatch (juce::XmlElement& patches)
{
    auto* patch = addPatch (patches, "Pad", 12);
    addEnvelope (*patch, 0.3, 1.5);
    addSoundGroupUse (*patch, "Glass Only");
}

juce::XmlElement* addElement (juce::XmlElement& layout, const char* name, int x, int y, int w, int h)
{
    auto* element = addChild (layout, "Element");
    element->setAttribute ("name", name);
    element->setAttribute ("x", x);
    element->setAttribute ("y", y);
    element->setAttribute ("w", w);
    element->setAttribute ("h", h);
    element->setAttribute ("visible", "1");
    element->setAttribute ("showTextBox", "1");
    return element;
}

// A caption drawn under or over a control; the drawn text starts at its left edge.
void addCaption (juce::XmlElement& layout, const char* text, int x, int y, int w)
{
    auto* caption = addChild (layout, "Draw");
    caption->setAttribute ("type", "Text");
    caption->setAttribute ("text", text);
    caption->setAttribute ("x", x);
    caption->setAttribute ("y", y);
    caption->setAttribute ("w", w);
    caption->setAttribute ("h", 16);
    caption->setAttribute ("fontSize", 13);
}

void addLayout (juce::XmlElement& ui, const char* patchName, bool withKeyswitches)
{
    auto* layout = addChild (ui, "Patch");
    layout->setAttribute ("name", patchName);
    layout->setAttribute ("background", "background");
    layout->setAttribute ("w", DemoArtwork::backgroundWidth);
    layout->setAttribute ("h", DemoArtwork::backgroundHeight);
    auto* panel = addChild (*layout, "Draw");
    panel->setAttribute ("type", "FillRoundRect");
    panel->setAttribute ("x", 10);
    panel->setAttribute ("y", 10);
    panel->setAttribute ("w", 620);
    panel->setAttribute ("h", 250);
    panel->setAttribute ("colour", "0x40000000");
    auto* title = addChild (*layout, "Draw");
    title->setAttribute ("type", "Text");
    title->setAttribute ("text", juce::String (DemoKeys::instrumentName) + " - " + patchName);
    title->setAttribute ("x", 20);
    title->setAttribute ("y", 16);
    title->setAttribute ("w", 300);
    title->setAttribute ("h", 24);
    title->setAttribute ("fontSize", 18);

    addElement (*layout, "SlGain", 20, 50, 80, 100);
    addElement (*layout, "SlPan", 110, 50, 80, 100);
    addElement (*layout, "SlEnvAttack", 200, 50, 80, 100);
    addElement (*layout, "SlEnvRelease", 290, 50, 80, 100);
    addElement (*layout, "SlVelSens", 380, 50, 80, 100);
    const std::pair<const char*, int> knobCaptions[] = { { "Gain", 45 }, { "Pan", 140 }, { "Attack", 222 }, { "Release", 309 }, { "Velocity", 397 } };
    for (auto& [text, x] : knobCaptions)
        addCaption (*layout, text, x, 152, 70);
    addCaption (*layout, "Variation", 20, 198, 140);
    addElement (*layout, "CbSg0Var", 20, 170, 140, 24);
    if (withKeyswitches)
    {
        addCaption (*layout, "Sound set", 170, 198, 140);
        addCaption (*layout, "Legato", 320, 198, 140);
        addElement (*layout, "CbSoundSet", 170, 170, 140, 24);
        addElement (*layout, "CbLegatoMode", 320, 170, 140, 24);
        addElement (*layout, "BuKg1Mono", 470, 170, 100, 24)->setAttribute ("param", "Lead mono");
    }
    auto* keyboard = addElement (*layout, "CoMidiKeyboard", 0, 280, 640, 120);
    keyboard->setAttribute ("sizeX", 640);
    keyboard->setAttribute ("sizeY", 120);
}
}  // namespace

int DemoKeys::markerHarmonic (int soundSet, int layer, int roundRobin)
{
    return (soundSet == reedSoundSet ? 8 : 2) + 2 * layer + roundRobin;
}

int DemoKeys::loopLengthFrames (int rootKey)
{
    const double frequency = juce::MidiMessage::getMidiNoteInHertz (rootKey);
    const double periods = std::round (frequency * loopTargetFrames / sampleRate);
    return (int) std::lround (periods * sampleRate / frequency);
}

double DemoKeys::synthesisedFrequency (int rootKey)
{
    const double frequency = juce::MidiMessage::getMidiNoteInHertz (rootKey);
    const double periods = std::round (frequency * loopTargetFrames / sampleRate);
    return periods * sampleRate / loopLengthFrames (rootKey);
}

juce::String DemoKeys::soundName (int soundSet, int rootKey)
{
    return juce::String (voicingOf (soundSet).name) + " " + noteName (rootKey);
}

juce::String DemoKeys::sampleName (int soundSet, int rootKey, int layer, int roundRobin)
{
    return juce::String (voicingOf (soundSet).name) + "_" + noteName (rootKey) + "_L" + juce::String (layer + 1)
           + "_RR" + juce::String (roundRobin + 1);
}

juce::AudioBuffer<float> DemoKeys::synthesiseSample (int soundSet, int rootKey, int layer, int roundRobin)
{
    const auto& voicing = voicingOf (soundSet);
    const double amplitude = voicing.layerAmplitudes[(size_t) layer] / (1.0 + markerAmplitude);
    const int marker = markerHarmonic (soundSet, layer, roundRobin);
    const int loopLength = loopLengthFrames (rootKey);
    const int loopEnd = loopStartFrame + loopLength;
    const double frequency = synthesisedFrequency (rootKey);

    juce::AudioBuffer<float> audio (1, sampleFrames);
    auto* data = audio.getWritePointer (0);
    for (int frame = 0; frame < sampleFrames; ++frame)
    {
        // The phase is taken modulo the loop so that frames one loop apart are bit-identical.
        const int steadyFrame = frame < loopStartFrame ? frame : loopStartFrame + (frame - loopStartFrame) % loopLength;
        const double phase = juce::MathConstants<double>::twoPi * frequency * steadyFrame / sampleRate;
        const double tone = std::sin (phase) + markerAmplitude * std::sin (marker * phase);
        data[frame] = (float) (amplitude * envelopeAt (voicing, frame, loopEnd) * tone);
    }
    return audio;
}

juce::String DemoKeys::metaDocument()
{
    return DemoBinFolder::metaDocument (instrumentName, "Keys", "Synthesised", false);
}

juce::String DemoKeys::setupDocument()
{
    juce::XmlElement instrument ("Instrument");
    instrument.setAttribute ("version", "2.0");

    auto* sounds = addChild (instrument, "Sounds");
    for (int soundSet : { glassSoundSet, reedSoundSet })
        for (int rootKey : { lowRootKey, highRootKey })
            addSoundDefinition (*sounds, soundSet, rootKey);

    auto* group = addChild (*addChild (instrument, "SoundGroups"), "SoundGroup");
    group->setAttribute ("name", "Keys");
    auto* variations = addChild (*group, "Variations");
    addChild (*variations, "Variation")->setAttribute ("name", "Standard");
    addChild (*variations, "Variation")->setAttribute ("name", "Glass Only");
    auto* strokes = addChild (*group, "Strokes");
    addStroke (*strokes, lowRootKey, lowestKey, lowRangeTo);
    addStroke (*strokes, highRootKey, lowRangeTo + 1, highestKey);

    auto* patches = addChild (instrument, "Patches");
    addKeysPatch (*patches);
    addPadPatch (*patches);

    auto* licence = addChild (*addChild (instrument, "Infos"), "Licence");
    addChild (*licence, "Line")->addTextElement ("Demo Keys: every sample synthesised by Quorvane's own demo generator.");
    addChild (*licence, "Line")->addTextElement ("Free to use, copy and change.");
    return instrument.toString();
}

juce::String DemoKeys::uiDocument()
{
    juce::XmlElement ui ("UI");
    ui.setAttribute ("version", "1.0");
    addLayout (ui, "Keys", true);
    addLayout (ui, "Pad", false);
    return ui.toString();
}

DemoBinFolder DemoKeys::build()
{
    DemoBinFolder folder;
    folder.setDocuments (metaDocument(), setupDocument(), uiDocument());
    folder.setIcon (DemoArtwork::icon (juce::Colour (0xff3a6ea5)));
    folder.addImage ("background", DemoArtwork::background (juce::Colour (0xff1d2b3a), juce::Colour (0xff3a6ea5)));
    for (int soundSet : { glassSoundSet, reedSoundSet })
        for (int rootKey : { lowRootKey, highRootKey })
            for (int layer = 0; layer < layersOf (soundSet); ++layer)
                for (int roundRobin = 0; roundRobin < roundRobins; ++roundRobin)
                    folder.addSample (sampleName (soundSet, rootKey, layer, roundRobin),
                                      synthesiseSample (soundSet, rootKey, layer, roundRobin), sampleRate);
    return folder;
}
