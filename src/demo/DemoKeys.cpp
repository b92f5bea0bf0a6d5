/*
 * Builds the "Demo Keys" bin folder in memory: meta, setup and UI documents as XML text, an icon,
 * a background image and every synthesised sample. setupDocument names each Sample through
 * sampleName and gives it loop points from loopStartFrame and loopLengthFrames. build synthesises
 * the audio under the same names with the same loop arithmetic, so the two must change together.
 * Each sample is a sine tuned so a whole number of periods fills the loop, plus a quieter integer
 * harmonic that differs by layer and round robin, shaped by envelopeAt. The UI document lays out
 * one page per patch through DemoLayoutWriter.
 */
#include "DemoKeys.h"

#include "DemoArtwork.h"
#include "DemoLayoutWriter.h"

#include <cmath>
#include <iterator>

namespace
{
// This is only a target: loopLengthFrames rounds it to a whole number of periods of each root key,
// so real loops come out slightly shorter or longer.
constexpr int loopTargetFrames = 22050;  // about half a second of steady tone
// Frames from loopEnd up to loopEnd + 64 keep full level. The modulo phase in synthesiseSample
// makes them repeat the loop's start.
constexpr int fadeGuardFrames = 64;      // steady frames kept after the loop end
// This is the marker harmonic's level relative to the fundamental. synthesiseSample divides by 1 +
// this value so the summed tone's peak stays within the layer amplitude.
constexpr double markerAmplitude = 0.5;

// Per-sound-set synthesis settings: the sample's own envelope shape and one peak amplitude per
// velocity layer, indexed by layer number.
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

// Any index other than reedSoundSet gets the Glass settings, so an unknown sound set falls back to
// Glass.
const SetVoicing& voicingOf (int soundSet)
{
    return soundSet == DemoKeys::reedSoundSet ? reedVoicing : glassVoicing;
}

int layersOf (int soundSet)
{
    return soundSet == DemoKeys::reedSoundSet ? DemoKeys::reedLayers : DemoKeys::glassLayers;
}

// JUCE note name with sharps and the octave number, counting middle C as octave 4, so key 60 gives
// "C4". Sound, sample and stroke names are built from it.
juce::String noteName (int key)
{
    return juce::MidiMessage::getMidiNoteName (key, true, true, 4);
}

// Level of the sample's own envelope at a frame: a linear attack, a quadratic fall to the sustain
// level that ends exactly there (so the loop region is steady), and a fade to silence after the loop.
double envelopeAt (const SetVoicing& voicing, int frame, int loopEnd)
{
    // Glass example (attack 0.003 s, decay 0.3 s, sustain 0.55): at t = 0.15 s, u = 0.147 / 0.3 =
    // 0.49 and level = 0.55 + 0.45 × 0.51² ≈ 0.667. From t = 0.303 s on, u is clamped to 1 and the
    // level stays at 0.55.
    const double t = frame / (double) DemoKeys::sampleRate;
    double level;
    if (t < voicing.attackSeconds)
        level = t / voicing.attackSeconds;
    else
    {
        auto u = juce::jmin (1.0, (t - voicing.attackSeconds) / voicing.decaySeconds);
        level = voicing.sustainLevel + (1.0 - voicing.sustainLevel) * (1.0 - u) * (1.0 - u);
    }

    // After fadeStart the level is scaled linearly down to 0 at the last frame (sampleFrames - 1),
    // so every sample ends in silence.
    const int fadeStart = loopEnd + fadeGuardFrames;
    if (frame > fadeStart)
        level *= (double) (DemoKeys::sampleFrames - 1 - frame) / (DemoKeys::sampleFrames - 1 - fadeStart);
    return level;
}

juce::XmlElement* addChild (juce::XmlElement& parent, const char* tag)
{
    return parent.createNewChildElement (tag);
}

// Adds one Sound per sound set and root key, one SoundElement per velocity layer, and one looped
// Sample per round robin. All samples of one root key share the same loop points.
void addSoundDefinition (juce::XmlElement& sounds, int soundSet, int rootKey)
{
    auto* sound = addChild (sounds, "Sound");
    sound->setAttribute ("name", DemoKeys::soundName (soundSet, rootKey));
    sound->setAttribute ("xFade", "1");
    // This must equal loopEnd in synthesiseSample. If they differ, the player would loop between
    // frames that are not a whole number of periods apart.
    const int loopEnd = DemoKeys::loopStartFrame + DemoKeys::loopLengthFrames (rootKey);
    for (int layer = 0; layer < layersOf (soundSet); ++layer)
    {
        // The layer index here is the same one that sampleName and synthesiseSample use, so each
        // bound pairs with the matching amplitude.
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

// Maps one (variation, sound set) pair of a stroke to the Sound that plays for it. oneShot is "0",
// so these sounds are not one-shots.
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
    // One stroke per root key, named after that key with noteName.
    auto* stroke = addChild (strokes, "Stroke");
    stroke->setAttribute ("name", noteName (rootKey));
    stroke->setAttribute ("centerNote", rootKey);
    stroke->setAttribute ("noteRangeFrom", from);
    stroke->setAttribute ("noteRangeTo", to);
    const auto glass = DemoKeys::soundName (DemoKeys::glassSoundSet, rootKey);
    addStrokeSound (*stroke, glass, "Standard", DemoKeys::glassSoundSet);
    addStrokeSound (*stroke, DemoKeys::soundName (DemoKeys::reedSoundSet, rootKey), "Standard", DemoKeys::reedSoundSet);
    addStrokeSound (*stroke, glass, "Glass Only", DemoKeys::glassSoundSet);
    // "Glass Only" maps sound set 1 to Glass too, so the sound set keyswitch changes nothing in
    // that variation.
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
    // Keys are stored relative to keyswitchRangeFrom: a key equal to the range start is written as
    // 0, and one two keys above it as 2.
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
    // Each call adds a new SoundGroups element, so each patch calls this once. The name "Keys"
    // must match the group name written in setupDocument.
    auto* use = addChild (*addChild (patch, "SoundGroups"), "SoundGroup");
    use->setAttribute ("name", "Keys");
    use->setAttribute ("variation", variation);
}

juce::XmlElement* addPatch (juce::XmlElement& patches, const char* name, int voices)
{
    auto* patch = addChild (patches, "Patch");
    patch->setAttribute ("name", name);
    // Every patch spans the instrument's whole key range, lowestKey to highestKey.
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
    // The SOUNDSET switches carry the sound set index as their parameter and are permanent. The
    // legato switch has parameter -1 and is not permanent.
    addKeyswitch (*keyswitches, "SOUNDSET", "Glass", DemoKeys::glassKeyswitch, DemoKeys::glassSoundSet, true);
    addKeyswitch (*keyswitches, "SOUNDSET", "Reed", DemoKeys::reedKeyswitch, DemoKeys::reedSoundSet, true);
    addKeyswitch (*keyswitches, "SIMPLELEGATO", "Legato", DemoKeys::legatoKeyswitch, -1, false);

    auto* keyGroups = addChild (*patch, "KeyGroups");
    // Order sets the group indices the UI relies on: Chords is group 0 and Lead is group 1, as
    // used by the SlKg0, SlKg1 and BuKg1Mono controls.
    addKeyGroup (*keyGroups, "Chords", DemoKeys::chordsGroupFrom, DemoKeys::chordsGroupTo, false);
    addKeyGroup (*keyGroups, "Lead", DemoKeys::leadGroupFrom, DemoKeys::leadGroupTo, true);
    addSoundGroupUse (*patch, "Standard");
}

// "Pad": Glass only, slow attack and long release, no keyswitches.
void addPadPatch (juce::XmlElement& patches)
{
    // Twelve voices against the Keys patch's sixteen, with the slow envelope and the Glass-only
    // variation.
    auto* patch = addPatch (patches, "Pad", 12);
    addEnvelope (*patch, 0.3, 1.5);
    addSoundGroupUse (*patch, "Glass Only");
}

// The colours of the Keys pages: cool blue controls, amber for the envelope.
void addLookAndFeels (DemoLayoutWriter& page)
{
    // These names are the ones withLookAndFeel selects for each tab. A name there that is not
    // registered here would not match any look.
    page.addLookAndFeel ("Blue", { { "SliderFillColour", 0xff58a6e0 }, { "SliderThumbColour", 0xffe8f4ff },
                                   { "SliderOutlineColour", 0xff20303f }, { "textBoxBackgroundColour", 0x70000000 },
                                   { "textBoxOutlineColour", 0x00000000 }, { "textBoxTextColour", 0xffd8e8f8 },
                                   { "comboBoxBackgroundColour", 0xff1b2c40 }, { "popupMenuBackgroundColour", 0xff1b2c40 },
                                   { "textButtonColour", 0xff1b2c40 } });
    page.addLookAndFeel ("Amber", { { "SliderFillColour", 0xffffb347 }, { "SliderThumbColour", 0xfffff1dc },
                                    { "SliderOutlineColour", 0xff3a2c1a }, { "textBoxBackgroundColour", 0x70000000 },
                                    { "textBoxOutlineColour", 0x00000000 }, { "textBoxTextColour", 0xfffff1dc },
                                    { "comboBoxBackgroundColour", 0xff3a2c1a }, { "popupMenuBackgroundColour", 0xff3a2c1a } });
}

// A darkened, rounded panel with a small heading in its top-left corner.
void addPanel (DemoLayoutWriter& page, const char* heading, int x, int y, int w, int h)
{
    // The same rectangle is drawn twice, as a translucent fill and then an outline with the same
    // corner size, before the heading is placed on top.
    page.draw ("FillRoundRect", x, y, w, h, 0x38000000).setAttribute ("cornerSize", 6);
    page.draw ("RoundRect", x, y, w, h, 0x2080c0ff).setAttribute ("cornerSize", 6);
    page.caption (heading, x + 8, y + 3, 200, 12.0f, 0xff8fb8dc);
}

// A knob without a text box (its value shows on hover) with its caption to the right.
void addSmallKnob (DemoLayoutWriter& page, const char* name, const char* caption, int x, int y)
{
    page.control (name, x, y, 40, 40);
    page.caption (caption, x + 44, y + 11, 110);
}

// The amplitude envelope drawn as a curve: attack, hold, decay to the sustain level, release.
void addEnvelopeGraph (DemoLayoutWriter& page, int x, int y)
{
    page.draw ("FillRoundRect", x, y, 212, 112, 0x60000000).setAttribute ("cornerSize", 6);
    for (int level : { 30, 60, 90 })
        page.line ("DashLine", x + 6, y + level, x + 206, y + level, 0x30ffffff).setAttribute ("drawPx", 3);
    // Corners are offsets inside the 212 × 112 box. The loop below joins each corner to the one
    // before it, giving five segments for six points.
    const juce::Point<int> corners[] = { { 8, 104 }, { 40, 18 }, { 62, 18 }, { 96, 50 }, { 164, 50 }, { 204, 104 } };
    for (size_t i = 1; i < std::size (corners); ++i)
        page.line ("Line", x + corners[i - 1].x, y + corners[i - 1].y, x + corners[i].x, y + corners[i].y, 0xffffb347, 2.0f);
    // Each dot is 6 px wide and shifted by 3 px, which centres it on its corner.
    for (auto& corner : corners)
        page.draw ("FillEllipse", x + corner.x - 3, y + corner.y - 3, 6, 6, 0xfffff1dc);
    const std::pair<const char*, int> phases[] = { { "A", 20 }, { "H", 46 }, { "D", 74 }, { "S", 126 }, { "R", 186 } };
    for (auto& [letter, at] : phases)
        page.caption (letter, x + at, y + 92, 12, 11.0f, 0xa0ffffff);
}

void addPlayTab (DemoLayoutWriter& page, bool withKeyswitches)
{
    page.onTab ("Play");
    page.withLookAndFeel ("Blue");
    addPanel (page, "Tone", 6, 6, 396, 112);
    const std::pair<const char*, const char*> tone[] = { { "SlGain", "Gain" },     { "SlPan", "Pan" },
                                                         { "SlTuneSt", "Tune" },   { "SlTune", "Fine" },
                                                         { "SlVelSens", "Velocity" }, { "SlVelCurve", "Curve" } };
    // Knobs sit 64 px apart from x 14, so the sixth (i = 5) spans 334 to 394, inside the Tone
    // panel that ends at 402.
    for (size_t i = 0; i < std::size (tone); ++i)
        page.captionedKnob (tone[i].first, tone[i].second, 14 + 64 * (int) i, 22, 60, 72);
    addPanel (page, "Velocity layers", 410, 6, 208, 112);
    const char* layers[] = { "Soft", "Medium", "Hard" };
    // Always draws the knobs SlLayer0Gain to SlLayer2Gain, whatever the layer count of the current
    // sound set.
    for (int layer = 0; layer < 3; ++layer)
        page.captionedKnob ("SlLayer" + juce::String (layer) + "Gain", layers[layer], 418 + 66 * layer, 22, 60, 72);

    addPanel (page, "Sound", 6, 124, 612, 64);
    page.caption ("Variation", 14, 142, 150);
    page.control ("CbSg0Var", 14, 160, 150, 22);
    // The Pad patch has no keyswitches, legato or key groups, so its Play tab stops after the
    // variation box.
    if (! withKeyswitches)
        return;
    page.caption ("Sound set", 176, 142, 150);
    page.control ("CbSoundSet", 176, 160, 150, 22);
    page.caption ("Legato", 338, 142, 150);
    page.control ("CbLegatoMode", 338, 160, 150, 22);
    // The button refers to key group 1, which addKeysPatch makes the mono Lead group.
    page.control ("BuKg1Mono", 500, 159, 110, 24).setAttribute ("param", "Mono lead");
}

void addEnvelopeTab (DemoLayoutWriter& page, bool withLegato)
{
    page.onTab ("Envelope");
    page.withLookAndFeel ("Amber");
    addPanel (page, "Amplitude envelope", 6, 6, 396, 112);
    const std::pair<const char*, const char*> stages[] = { { "SlEnvOffset", "Offset" }, { "SlEnvAttack", "Attack" },
                                                           { "SlEnvHold", "Hold" },     { "SlEnvDecay", "Decay" },
                                                           { "SlEnvSustain", "Sustain" }, { "SlEnvRelease", "Release" } };
    for (size_t i = 0; i < std::size (stages); ++i)
        page.captionedKnob (stages[i].first, stages[i].second, 14 + 64 * (int) i, 22, 60, 72);
    addEnvelopeGraph (page, 406, 6);
    // addLayout passes withKeyswitches here, and only the Keys patch writes a Legato element.
    if (! withLegato)
        return;
    addPanel (page, "Legato transition", 6, 124, 612, 64);
    addSmallKnob (page, "SlLegatoRelease", "Release", 14, 140);
    addSmallKnob (page, "SlLegatoOffset", "Offset", 214, 140);
    addSmallKnob (page, "SlLegatoAttack", "Attack", 414, 140);
}

void addGroupsTab (DemoLayoutWriter& page)
{
    page.onTab ("Wheel & Groups");
    page.withLookAndFeel ("Blue");
    const struct
    {
        int group;
        const char* heading;
        int x;
    } groups[] = { { 0, "Chords group (C2-B4)", 6 }, { 1, "Lead group (C5-C6)", 314 } };
    for (auto& g : groups)
    {
        // Builds control names such as "SlKg0GainDb" and "SlKg1Pan" from the group index.
        const auto prefix = "SlKg" + juce::String (g.group);
        addPanel (page, g.heading, g.x, 6, 304, 112);
        page.captionedKnob (prefix + "GainDb", "Gain", g.x + 8, 22, 60, 72);
        page.captionedKnob (prefix + "Pan", "Pan", g.x + 72, 22, 60, 72);
        // In the third slot, Chords gets a Tune knob and Lead gets a Bevel knob.
        page.captionedKnob (prefix + (g.group == 0 ? "TuneSt" : "Bevel"), g.group == 0 ? "Tune" : "Bevel", g.x + 136, 22, 60, 72);
        page.caption ("Output", g.x + 208, 36, 80);
        page.control ("CbKg" + juce::String (g.group) + "OutputBus", g.x + 208, 56, 84, 24);
    }
    addPanel (page, "Pitch wheel and ranges", 6, 124, 612, 64);
    page.control ("CbPitchWheelMode", 14, 148, 150, 24);
    addSmallKnob (page, "SlPitchWheelRange", "Wheel range", 176, 140);
    addSmallKnob (page, "SlPlayRangeShift", "Play shift", 322, 140);
    addSmallKnob (page, "SlKeySwitchRangeShift", "Switch shift", 468, 140);
}

void addLayout (juce::XmlElement& ui, const char* patchName, bool withKeyswitches)
{
    // The page is sized to DemoArtwork's background, so the layout's coordinates assume that size;
    // the header and keyboard are 640 px wide.
    DemoLayoutWriter page (*ui.createNewChildElement ("Patch"), patchName, DemoArtwork::backgroundWidth, DemoArtwork::backgroundHeight);
    addLookAndFeels (page);

    // The header: a shaded band with the instrument's and the patch's names and a lit "power" lamp.
    auto& band = page.draw ("FillRect", 0, 0, 640, 40, 0xd00c1520);
    band.setAttribute ("fill", "HGradient");
    band.setAttribute ("colourTo", "0x303a6ea5");
    band.setAttribute ("gx", 0);
    band.setAttribute ("gxTo", 640);
    page.caption (DemoKeys::instrumentName, 16, 8, 200, 20.0f, 0xfff4f8ff);
    page.caption (patchName, 130, 13, 200, 14.0f, 0xff8fb8dc);
    page.line ("BevLine", 0, 40, 638, 40, 0xff2a4a6a);
    page.draw ("FillEllipse", 612, 14, 12, 12, 0xff60d070);
    page.draw ("Ellipse", 610, 12, 16, 16, 0x8060d070).setAttribute ("thickness", 1.5);
    page.caption ("on", 590, 13, 20, 12.0f, 0xa0ffffff);

    // These names must match the strings passed to onTab in addPlayTab, addEnvelopeTab and
    // addGroupsTab. Pad gets only the first two tabs.
    page.tabs (8, 48, 624, 226, withKeyswitches ? juce::StringArray { "Play", "Envelope", "Wheel & Groups" }
                                                : juce::StringArray { "Play", "Envelope" });
    addPlayTab (page, withKeyswitches);
    addEnvelopeTab (page, withKeyswitches);
    if (withKeyswitches)
        addGroupsTab (page);

    // Clears the current tab and look, so the keyboard placed below the tabs (which end at y 274)
    // belongs to no tab and uses the default look.
    page.onTab ({});
    page.withLookAndFeel ({});
    auto& keyboard = page.control ("CoMidiKeyboard", 0, 280, 640, 120);
    keyboard.setAttribute ("sizeX", 640);
    keyboard.setAttribute ("sizeY", 120);
}
}  // namespace

int DemoKeys::markerHarmonic (int soundSet, int layer, int roundRobin)
{
    // Glass layer 0, round robin 0 gets harmonic 2; layer 1, round robin 1 gets 2 + 2 + 1 = 5;
    // Reed starts at 8. An integer harmonic completes whole cycles wherever the fundamental does,
    // so the loop stays seamless.
    return (soundSet == reedSoundSet ? 8 : 2) + 2 * layer + roundRobin;
}

int DemoKeys::loopLengthFrames (int rootKey)
{
    const double frequency = juce::MidiMessage::getMidiNoteInHertz (rootKey);
    // For example, at a sampleRate of 44100, key 60 (261.626 Hz) needs round(130.81) = 131
    // periods. The loop is then lround(22081.55) = 22082 frames.
    const double periods = std::round (frequency * loopTargetFrames / sampleRate);
    return (int) std::lround (periods * sampleRate / frequency);
}

double DemoKeys::synthesisedFrequency (int rootKey)
{
    const double frequency = juce::MidiMessage::getMidiNoteInHertz (rootKey);
    const double periods = std::round (frequency * loopTargetFrames / sampleRate);
    // Divides by the rounded loop length so exactly `periods` cycles fit the loop. In the example
    // above, this gives 131 × 44100 / 22082 ≈ 261.620 Hz instead of 261.626 Hz.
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
    // The tone's peak, sin + 0.5·sin, can reach 1.5, so dividing by 1.5 keeps the output at or
    // below the layer amplitude.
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
        // frequency × loopLength / sampleRate is a whole number, so jumping back to loopStartFrame
        // continues the waveform without a step.
        const double phase = juce::MathConstants<double>::twoPi * frequency * steadyFrame / sampleRate;
        const double tone = std::sin (phase) + markerAmplitude * std::sin (marker * phase);
        // The envelope is taken at the real frame, not at steadyFrame, so the attack, decay and
        // final fade follow real time.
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
    // The Sound definitions follow the same set-then-root-key order that build uses when adding
    // samples.
    for (int soundSet : { glassSoundSet, reedSoundSet })
        for (int rootKey : { lowRootKey, highRootKey })
            addSoundDefinition (*sounds, soundSet, rootKey);

    auto* group = addChild (*addChild (instrument, "SoundGroups"), "SoundGroup");
    group->setAttribute ("name", "Keys");
    auto* variations = addChild (*group, "Variations");
    addChild (*variations, "Variation")->setAttribute ("name", "Standard");
    addChild (*variations, "Variation")->setAttribute ("name", "Glass Only");
    auto* strokes = addChild (*group, "Strokes");
    // The low stroke covers lowestKey to lowRangeTo and the high stroke starts one key above it,
    // so the two ranges meet with no gap or overlap.
    addStroke (*strokes, lowRootKey, lowestKey, lowRangeTo);
    addStroke (*strokes, highRootKey, lowRangeTo + 1, highestKey);

    auto* patches = addChild (instrument, "Patches");
    addKeysPatch (*patches);
    addPadPatch (*patches);

    // The licence lines are stored as text elements inside Infos/Licence.
    auto* licence = addChild (*addChild (instrument, "Infos"), "Licence");
    addChild (*licence, "Line")->addTextElement ("Demo Keys: every sample synthesised by Quorvane's own demo generator.");
    addChild (*licence, "Line")->addTextElement ("Free to use, copy and change.");
    return instrument.toString();
}

juce::String DemoKeys::uiDocument()
{
    juce::XmlElement ui ("UI");
    ui.setAttribute ("version", "1.0");
    // Two UI pages: Keys with its keyswitch, legato and group controls, and Pad without them.
    addLayout (ui, "Keys", true);
    addLayout (ui, "Pad", false);
    return ui.toString();
}

DemoBinFolder DemoKeys::build()
{
    DemoBinFolder folder;
    // The three documents are built fresh on each call, with no state shared between them.
    folder.setDocuments (metaDocument(), setupDocument(), uiDocument());
    folder.setIcon (DemoArtwork::icon (juce::Colour (0xff3a6ea5)));
    folder.addImage ("background", DemoArtwork::background (juce::Colour (0xff1d2b3a), juce::Colour (0xff3a6ea5)));
    // Uses the same loops and sampleName arguments as addSoundDefinition, so every Sample the
    // setup lists gets audio: 2 sound sets × 2 root keys × layers × round robins.
    for (int soundSet : { glassSoundSet, reedSoundSet })
        for (int rootKey : { lowRootKey, highRootKey })
            for (int layer = 0; layer < layersOf (soundSet); ++layer)
                for (int roundRobin = 0; roundRobin < roundRobins; ++roundRobin)
                    folder.addSample (sampleName (soundSet, rootKey, layer, roundRobin),
                                      synthesiseSample (soundSet, rootKey, layer, roundRobin), sampleRate);
    return folder;
}
