/*
 * Builds the synthesised demo drum kit. Six mono samples are computed from formulas, and the
 * setup, metadata and UI documents refer to those samples by name and to the kit's keys through
 * DemoDrums constants. build gathers the documents, artwork and samples into a DemoBinFolder for
 * writing or packing. A separate pattern document, with one rock style, is produced by
 * patternDocument and saved by writePatternFile. The sample names given to addSample in build must
 * equal the Sample names used in setupDocument.
 */
#include "DemoDrums.h"

#include "DemoArtwork.h"
#include "DemoLayoutWriter.h"

#include <cmath>
#include <functional>
#include <iterator>

namespace
{
using Steps = std::vector<DemoDrums::Step>;

constexpr double twoPi = juce::MathConstants<double>::twoPi;

// voice is called once per frame, in order, so a voice may keep state between calls, as the
// mutable lambdas below do. t is the frame's time in seconds. The output is one channel, clamped
// to [-1, 1].
juce::AudioBuffer<float> render (double seconds, const std::function<double (int frame, double t)>& voice)
{
    // For example, 0.5 s gives 0.5 × sampleRate frames, rounded to the nearest whole frame.
    const int frames = (int) std::lround (seconds * DemoDrums::sampleRate);
    juce::AudioBuffer<float> audio (1, frames);
    auto* data = audio.getWritePointer (0);
    for (int frame = 0; frame < frames; ++frame)
    {
        // A short fade at the end so that no sample stops on a click.
        const double tail = juce::jmin (1.0, (frames - 1 - frame) / 64.0);
        // tail stays at 1 until the last 64 frames and then falls linearly. With 32 frames left it
        // is 0.5, and on the final frame it is 0.
        data[frame] = (float) juce::jlimit (-1.0, 1.0, voice (frame, frame / (double) DemoDrums::sampleRate) * tail);
    }
    return audio;
}

// A sine whose pitch falls from 150 Hz to 48 Hz, with a click at the start.
juce::AudioBuffer<float> kick()
{
    // The phase is summed frame by frame because the frequency keeps changing; sin(2π f t) with a
    // falling f would not give a smooth sweep.
    double phase = 0.0;
    return render (0.5, [phase] (int, double t) mutable {
        // At t = 0 this is 48 + 102 = 150 Hz. After 40 ms the excess has dropped to 102/e, about
        // 37.5 Hz, giving roughly 85.5 Hz.
        const double frequency = 48.0 + 102.0 * std::exp (-t / 0.04);
        phase += twoPi * frequency / DemoDrums::sampleRate;
        // The click is a ramp from 0.4 down to 0 over the first 4 ms, added on top of the sine.
        const double click = t < 0.004 ? 0.4 * (1.0 - t / 0.004) : 0.0;
        return 0.9 * std::exp (-t / 0.18) * std::sin (phase) + click;
    });
}

// A tone under brightened noise; the two round robin samples differ in tone pitch and noise seed.
juce::AudioBuffer<float> snare (int roundRobin)
{
    // Fixed seeds make every build produce identical samples. Round robin 0 and 1 use seeds 1000
    // and 1001.
    juce::Random noise (1000 + roundRobin);
    const double tone = roundRobin == 0 ? 185.0 : 172.0;
    double previous = 0.0;
    return render (0.35, [noise, tone, previous] (int, double t) mutable {
        const double white = noise.nextDouble() * 2.0 - 1.0;
        const double bright = white - 0.6 * previous;  // tilts the noise towards high frequencies
        previous = white;
        // The noise fades with a 0.12 s time constant and the tone with 0.06 s, so the tail is
        // mostly noise.
        return 0.5 * std::exp (-t / 0.12) * bright + 0.45 * std::exp (-t / 0.06) * std::sin (twoPi * tone * t);
    });
}

// Three quick noise bursts and a decaying tail.
juce::AudioBuffer<float> clap()
{
    juce::Random noise (2000);
    return render (0.3, [noise] (int, double t) mutable {
        const double white = noise.nextDouble() * 2.0 - 1.0;
        const double burst = std::fmod (t, 0.011);
        // fmod restarts the envelope every 11 ms, so the first 33 ms hold bursts at 0, 11 and 22
        // ms. From 33 ms the tail starts again at level 1 and decays with a 0.07 s time constant.
        double level = t < 0.033 ? std::exp (-burst / 0.003) : std::exp (-(t - 0.033) / 0.07);
        return 0.7 * level * white;
    });
}

// High-passed noise: a difference of successive noise values, decaying at the given rate.
juce::AudioBuffer<float> hat (double seconds, double decay, int seed)
{
    juce::Random noise (seed);
    double previous = 0.0;
    return render (seconds, [noise, previous, decay] (int, double t) mutable {
        const double white = noise.nextDouble() * 2.0 - 1.0;
        // Each noise value lies in [-1, 1), so halving the difference of two keeps the result
        // within [-1, 1].
        const double high = 0.5 * (white - previous);
        previous = white;
        return 0.8 * std::exp (-t / decay) * high;
    });
}

juce::XmlElement* addChild (juce::XmlElement& parent, const char* tag)
{
    return parent.createNewChildElement (tag);
}

// Defines a named sound over the whole velocity range. With more than one sample, the samples are
// cycled in the order given; this is how the snare's two recordings alternate.
void addSoundDefinition (juce::XmlElement& sounds, const char* name, const juce::StringArray& samples)
{
    auto* sound = addChild (sounds, "Sound");
    sound->setAttribute ("name", name);
    auto* layer = addChild (*sound, "SoundElement");
    layer->setAttribute ("velocityRangeFrom", 0);
    layer->setAttribute ("velocityRangeTo", 1);
    layer->setAttribute ("xFadeVelocityTo", 1);
    layer->setAttribute ("roundRobinType", samples.size() > 1 ? "CYCLE" : "OFF");
    for (auto& sample : samples)
        addChild (*layer, "Sample")->setAttribute ("name", sample);
}

// Places an already defined sound, looked up by name, on a single key: its centre, lowest and
// highest note are all that key.
void addSoundUse (juce::XmlElement& sounds, const char* name, int key, bool oneShot)
{
    auto* use = addChild (sounds, "Sound");
    use->setAttribute ("name", name);
    use->setAttribute ("centerNote", key);
    use->setAttribute ("noteRangeFrom", key);
    use->setAttribute ("noteRangeTo", key);
    use->setAttribute ("oneShot", oneShot ? "1" : "0");
}

// One row of a variant: id numbers the track within the variant, and note is the key its steps
// play.
struct Track
{
    int id;
    int note;
    Steps steps;
};

void addVariant (juce::XmlElement& part, const char* name, double weight, const std::vector<Track>& tracks)
{
    auto* variant = addChild (part, "Variant");
    variant->setAttribute ("name", name);
    // The weight is written with two decimals, so 1.0 becomes 1.00. The weights of each part's
    // variants add up to 1.
    variant->setAttribute ("prob", juce::String (weight, 2));
    variant->setAttribute ("beats", DemoDrums::stepsPerBar);
    for (auto& track : tracks)
    {
        auto* element = addChild (*variant, "Track");
        element->setAttribute ("id", track.id);
        element->setAttribute ("beats", DemoDrums::stepString (track.note, track.steps, DemoDrums::stepsPerBar));
    }
}

juce::XmlElement* addNamed (juce::XmlElement& parent, const char* tag, const char* name, int key)
{
    auto* element = addChild (parent, tag);
    element->setAttribute ("name", name);
    element->setAttribute ("key", key);
    return element;
}

// Steps fall on from, from + 2 and so on while not past to. everyOther (0, 12, ...) gives 0, 2, 4,
// 6, 8, 10 and 12, seven steps.
Steps everyOther (int from, int to, int velocity, double length)
{
    Steps steps;
    for (int index = from; index <= to; index += 2)
        steps.push_back ({ index, velocity, length });
    return steps;
}

std::vector<Track> basicBeat()
{
    // Each variant lists all five tracks in the same id order, with an empty step list where a
    // sound is silent.
    return { { 0, DemoDrums::kickKey, { { 0, 120, 1.0 }, { 8, 120, 1.0 } } },
             { 1, DemoDrums::snareKey, { { 4, 110, 1.0 }, { 12, 110, 1.0 } } },
             { 2, DemoDrums::clapKey, {} },
             { 3, DemoDrums::closedHatKey, everyOther (0, 12, 80, 0.5) },
             { 4, DemoDrums::openHatKey, { { 14, 90, 2.0 } } } };
}

std::vector<Track> busyBeat()
{
    Steps hats;
    for (int index = 0; index < DemoDrums::stepsPerBar; ++index)
        hats.push_back ({ index, index % 2 == 0 ? 90 : 50, 0.5 });
    return { { 0, DemoDrums::kickKey, { { 0, 120, 1.0 }, { 3, 100, 1.0 }, { 8, 120, 1.0 }, { 11, 100, 1.0 } } },
             { 1, DemoDrums::snareKey, { { 4, 110, 1.0 }, { 12, 110, 1.0 }, { 15, 40, 1.0 } } },
             { 2, DemoDrums::clapKey, { { 12, 100, 1.0 } } },
             { 3, DemoDrums::closedHatKey, hats },
             { 4, DemoDrums::openHatKey, {} } };
}

std::vector<Track> roll()
{
    Steps snares;
    for (int index = 8; index < DemoDrums::stepsPerBar; ++index)
        snares.push_back ({ index, 60 + 8 * (index - 8), 0.5 });
    return { { 0, DemoDrums::kickKey, { { 0, 120, 1.0 } } },
             { 1, DemoDrums::snareKey, snares },
             { 2, DemoDrums::clapKey, { { 4, 100, 1.0 } } },
             { 3, DemoDrums::closedHatKey, everyOther (0, 6, 80, 0.5) },
             { 4, DemoDrums::openHatKey, {} } };
}
}  // namespace

juce::String DemoDrums::stepString (int note, const std::vector<Step>& steps, int numSteps)
{
    // The result is numSteps cells of ten characters each, joined with no separator. A step not
    // listed keeps ten dashes.
    juce::StringArray references;
    for (int index = 0; index < numSteps; ++index)
        references.add ("----------");
    // Each cell is the note in 3 digits, the velocity in 3, then the length × 100 in 4. For
    // example, note 38, velocity 110 and length 0.5 give 0381100050. A later step with the same
    // index replaces an earlier one.
    for (auto& step : steps)
        references.set (step.index, juce::String (note).paddedLeft ('0', 3) + juce::String (step.velocity).paddedLeft ('0', 3)
                                        + juce::String ((int) std::lround (step.length * 100)).paddedLeft ('0', 4));
    return references.joinIntoString ({});
}

std::unique_ptr<juce::XmlElement> DemoDrums::patternDocument()
{
    auto patterns = std::make_unique<juce::XmlElement> ("Patterns");
    patterns->setAttribute ("key", patternKey);
    patterns->setAttribute ("stopKey", stopKey);
    patterns->setAttribute ("muteKey", muteKey);
    patterns->setAttribute ("version", "1.0");

    // Genre, Style and Part nest in that order, each with a name and its own key.
    auto* genre = addNamed (*patterns, "Genre", "Rock", genreKey);
    genre->setAttribute ("fromMan", 1);
    auto* style = addNamed (*genre, "Style", "Straight", styleKey);
    auto* beat = addNamed (*style, "Part", "Beat", beatPartKey);
    beat->setAttribute ("bars", 1);
    // Basic is weighted 0.75 and Busy 0.25; the Fill part below has a single variant, Roll, at
    // 1.0.
    addVariant (*beat, "Basic", 0.75, basicBeat());
    addVariant (*beat, "Busy", 0.25, busyBeat());
    auto* fill = addNamed (*style, "Part", "Fill", fillPartKey);
    fill->setAttribute ("bars", 1);
    addVariant (*fill, "Roll", 1.0, roll());
    return patterns;
}

bool DemoDrums::writePatternFile (const juce::File& file, ErrorInfo& errors)
{
    juce::XmlElement::TextFormat format;
    // This file gets Windows line ends, unlike the bin documents, which are written with Unix line
    // ends.
    format.newLineChars = "\r\n";
    // A fresh document is built for each call and freed after the write. A failure adds one
    // message.
    if (patternDocument()->writeTo (file, format))
        return true;
    errors.addUncoded ("Could not write " + file.getFullPathName());
    return false;
}

juce::String DemoDrums::metaDocument()
{
    // Marked as a kit that plays patterns; the patterns themselves are written separately, by
    // writePatternFile.
    return DemoBinFolder::metaDocument (instrumentName, "Drums", "Synthesised", true);
}

juce::String DemoDrums::setupDocument()
{
    juce::XmlElement instrument ("Instrument");
    instrument.setAttribute ("version", "1.0");
    auto* sounds = addChild (instrument, "Sounds");
    // These names are the ones addSoundUse refers to below. The snare, with two samples, is the
    // only round robin sound.
    addSoundDefinition (*sounds, "Kick", { "Kick" });
    addSoundDefinition (*sounds, "Snare", { "Snare_RR1", "Snare_RR2" });
    addSoundDefinition (*sounds, "Clap", { "Clap" });
    addSoundDefinition (*sounds, "ClosedHat", { "ClosedHat" });
    addSoundDefinition (*sounds, "OpenHat", { "OpenHat" });

    auto* patch = addChild (*addChild (instrument, "Patches"), "Patch");
    patch->setAttribute ("name", "Kit");
    // The patch spans lowestKey to highestKey, and each sound below sits on one key inside that
    // range.
    patch->setAttribute ("rangeFromKey", lowestKey);
    patch->setAttribute ("rangeToKey", highestKey);
    auto* setup = addChild (*patch, "Setup");
    setup->setAttribute ("numVoices", 16);
    setup->setAttribute ("veloSens", 1.0);
    // Headroom for the whole kit struck at once at full velocity, which peaks 8 dB above the kick.
    setup->setAttribute ("gainDb", -10);
    auto* envelope = addChild (*patch, "AHDSREnvelope");
    envelope->setAttribute ("sustainDb", 0);
    envelope->setAttribute ("releaseTime", 0.05);
    // The two hat keys form one key group with mono set; the Hats tab presents this setting as the
    // choke.
    auto* hats = addChild (*addChild (*patch, "KeyGroups"), "KeyGroup");
    hats->setAttribute ("name", "Hats");
    hats->setAttribute ("midiNotes", juce::String (closedHatKey) + "," + juce::String (openHatKey));
    hats->setAttribute ("mono", "1");
    auto* uses = addChild (*patch, "Sounds");
    addSoundUse (*uses, "Kick", kickKey, true);
    addSoundUse (*uses, "Snare", snareKey, true);
    addSoundUse (*uses, "Clap", clapKey, true);
    addSoundUse (*uses, "ClosedHat", closedHatKey, false);
    addSoundUse (*uses, "OpenHat", openHatKey, false);
    return instrument.toString();
}

juce::String DemoDrums::uiDocument()
{
    // The single-layout form: the root is the layout of every patch.
    juce::XmlElement ui ("UI");
    // The page has the background image's size, so the image fills it exactly.
    DemoLayoutWriter page (ui, "Kit", DemoArtwork::backgroundWidth, DemoArtwork::backgroundHeight);
    // Colours are ARGB values: 0x70000000 is black at alpha 0x70, and 0x00000000 is fully clear.
    page.addLookAndFeel ("Copper", { { "SliderFillColour", 0xffe9804f }, { "SliderThumbColour", 0xfffff0e6 },
                                     { "SliderOutlineColour", 0xff3b2119 }, { "textBoxBackgroundColour", 0x70000000 },
                                     { "textBoxOutlineColour", 0x00000000 }, { "textBoxTextColour", 0xfffff0e6 },
                                     { "comboBoxBackgroundColour", 0xff3b2119 }, { "popupMenuBackgroundColour", 0xff3b2119 } });

    // The header: a shaded band with the name, and the kit's keys as a strip of coloured pads.
    auto& band = page.draw ("FillRect", 0, 0, 640, 40, 0xd0160c0a);
    // A horizontal gradient runs from the band's dark colour to the kit colour at low alpha,
    // across the full 640 px.
    band.setAttribute ("fill", "HGradient");
    band.setAttribute ("colourTo", "0x30b5523b");
    band.setAttribute ("gx", 0);
    band.setAttribute ("gxTo", 640);
    page.caption (instrumentName, 16, 8, 200, 20.0f, 0xfffff4ee);
    page.caption ("Kit", 136, 13, 100, 14.0f, 0xffe0a890);
    page.line ("BevLine", 0, 40, 638, 40, 0xff5a2f24);

    // The tabs span y 48 to 274, which leaves room for the keyboard placed at y 280.
    page.tabs (8, 48, 624, 226, { "Kit", "Hats" });
    // Controls added from here use the Copper look until it is cleared near the end.
    page.withLookAndFeel ("Copper");

    page.onTab ("Kit");
    const std::pair<const char*, const char*> kit[] = { { "SlGain", "Gain" },       { "SlPan", "Pan" },
                                                        { "SlTuneSt", "Tune" },     { "SlVelSens", "Velocity" },
                                                        { "SlVelCurve", "Curve" },  { "SlEnvRelease", "Release" } };
    page.draw ("FillRoundRect", 6, 6, 396, 112, 0x38000000).setAttribute ("cornerSize", 6);
    page.caption ("Whole kit", 14, 9, 200, 12.0f, 0xffe0a890);
    // Six knobs 64 px apart, from x 14 to 334. The last ends at 394, inside the 396 px panel that
    // starts at x 6.
    for (size_t i = 0; i < std::size (kit); ++i)
        page.captionedKnob (kit[i].first, kit[i].second, 14 + 64 * (int) i, 22, 60, 72);

    // The pads: one per sound, lit from the centre, with its key.
    const struct
    {
        const char* name;
        const char* key;
        juce::uint32 colour;
    } pads[] = { { "KICK", "C1", 0xffd2553a }, { "SNARE", "D1", 0xffd28a3a }, { "CLAP", "D#1", 0xffc9b041 }, { "HATS", "F#1 A#1", 0xff5aa88a } };
    for (int i = 0; i < 4; ++i)
    {
        // Pads sit 52 px apart from x 410: at 410, 462, 514 and 566, with the last ending at 612.
        const int x = 410 + 52 * i, y = 10;
        auto& pad = page.draw ("FillRect", x, y, 46, 104, pads[i].colour);
        pad.setAttribute ("fill", "RGradient");
        pad.setAttribute ("colourTo", "0xff200d09");
        // The radial gradient is centred on the pad's middle column, 40 px down. It reaches the
        // dark colour at y + 120, beyond the pad's bottom edge at y + 104.
        pad.setAttribute ("gx", x + 23);
        pad.setAttribute ("gy", y + 40);
        pad.setAttribute ("gxTo", x + 23);
        pad.setAttribute ("gyTo", y + 120);
        page.draw ("RoundRect", x, y, 46, 104, 0x60ffffff).setAttribute ("cornerSize", 3);
        page.caption (pads[i].name, x + 4, y + 70, 44, 11.0f, 0xffffffff);
        page.caption (pads[i].key, x + 4, y + 86, 44, 10.0f, 0xc0ffffff);
    }

    page.draw ("FillRoundRect", 6, 124, 612, 64, 0x38000000).setAttribute ("cornerSize", 6);
    page.caption ("Strike envelope", 14, 127, 200, 12.0f, 0xffe0a890);
    const std::pair<const char*, const char*> strike[] = { { "SlEnvAttack", "Attack" }, { "SlEnvHold", "Hold" }, { "SlEnvDecay", "Decay" } };
    for (size_t i = 0; i < std::size (strike); ++i)
    {
        // Three envelope controls 200 px apart, at x 14, 214 and 414, each with its caption 44 px
        // to its right.
        const int x = 14 + 200 * (int) i;
        page.control (strike[i].first, x, 140, 40, 40);
        page.caption (strike[i].second, x + 44, 151, 110);
    }

    // The Kg0 controls on this tab sit under the Hats caption; Hats is the only KeyGroup that
    // setupDocument creates.
    page.onTab ("Hats");
    page.draw ("FillRoundRect", 6, 6, 612, 112, 0x38000000).setAttribute ("cornerSize", 6);
    page.caption ("Hi-hat group: closed F#1, open A#1", 14, 9, 300, 12.0f, 0xffe0a890);
    page.control ("BuKg0Mono", 14, 44, 130, 24).setAttribute ("param", "Choke open hat");
    const std::pair<const char*, const char*> hats[] = { { "SlKg0GainDb", "Gain" }, { "SlKg0Pan", "Pan" }, { "SlKg0TuneSt", "Tune" },
                                                         { "SlKg0Tune", "Fine" },   { "SlKg0Bevel", "Bevel" } };
    // Five knobs from x 156 to 412, the last ending at 472, just before the output box at 486.
    for (size_t i = 0; i < std::size (hats); ++i)
        page.captionedKnob (hats[i].first, hats[i].second, 156 + 64 * (int) i, 22, 60, 72);
    page.caption ("Output", 486, 36, 80);
    page.control ("CbKg0OutputBus", 486, 56, 120, 24);
    page.line ("DashLine", 14, 130, 610, 130, 0x50ffffff).setAttribute ("drawPx", 4);
    page.caption ("With the choke on, a closed hat silences a ringing open hat, as on a real hi-hat.", 14, 144, 600, 13.0f, 0xd0ffffff);

    // Both the tab and the Copper look are cleared, so the keyboard sits below the tabs in the
    // default look. It spans the full width and the last 120 px of the page, from 280 to 400.
    page.onTab ({});
    page.withLookAndFeel ({});
    page.control ("CoMidiKeyboard", 0, 280, 640, 120);
    return ui.toString();
}

DemoBinFolder DemoDrums::build()
{
    DemoBinFolder folder;
    folder.setDocuments (metaDocument(), setupDocument(), uiDocument());
    // The icon and the background share the kit colour 0xffb5523b, which the header band also
    // uses, faded.
    folder.setIcon (DemoArtwork::icon (juce::Colour (0xffb5523b)));
    folder.addImage ("background", DemoArtwork::background (juce::Colour (0xff2e1d1a), juce::Colour (0xffb5523b)));
    // All six samples are mono at sampleRate. Their names must match the Sample names in
    // setupDocument.
    folder.addSample ("Kick", kick(), sampleRate);
    folder.addSample ("Snare_RR1", snare (0), sampleRate);
    folder.addSample ("Snare_RR2", snare (1), sampleRate);
    folder.addSample ("Clap", clap(), sampleRate);
    // Both hats use the same noise shape. The closed hat is 0.15 s long with a 35 ms decay; the
    // open hat is 0.6 s with a 250 ms decay, on a different seed.
    folder.addSample ("ClosedHat", hat (0.15, 0.035, 3000), sampleRate);
    folder.addSample ("OpenHat", hat (0.6, 0.25, 3001), sampleRate);
    return folder;
}
