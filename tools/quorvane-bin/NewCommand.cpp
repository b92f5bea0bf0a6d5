// quorvane-bin new: writes a minimal bin folder from a folder of samples, as a starting point.

#include "Command.h"

#include "bins/FileAccessHelpers.h"
#include "demo/DemoArtwork.h"
#include "demo/DemoBinFolder.h"
#include "demo/DemoInstruments.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// Lowest key of the new patch; keys run up to 127, so at most 128 - 36 = 92 samples fit.
constexpr int firstKey = 36;
// Frames times channels: the AIFF file of a sample stays far below the 4 GB its sizes can describe.
constexpr juce::int64 maxSampleValues = 1 << 28;

// One sample of the new instrument: a file of the samples folder, read only while the bin folder is
// written.
struct NewSample
{
    // The file name without its extension names both the sound and the sample, so it must be
    // unique across extensions: kick.wav and kick.aif clash.
    juce::String name;
    juce::File file;
    // The whole file length in frames, later passed as the length to copy from frame 0.
    juce::int64 numFrames = 0;
    int bits = 16;  // of the AIFF file: 24 when the source has more than 16 bits
};

// Every AIFF, WAV and FLAC file directly in the folder, by name, its header checked.
bool readSamples (const juce::File& folder, std::vector<NewSample>& samples, ErrorInfo& errors)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto files = folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*.aif;*.aiff;*.wav;*.flac");
    // Sorted by full path, which within one folder puts the files in file-name order and so
    // decides their keys.
    files.sort();
    juce::StringArray names;
    for (auto& file : files)
    {
        const auto name = file.getFileNameWithoutExtension();
        const auto reader = FileAccessHelpers::openAudioFile (formats, file);
        // Each file is checked for being unreadable, then for a duplicate name, then against the
        // size, channel and rate limits; 1 << 28 values at 3 bytes each for 24 bits is 805,306,368
        // bytes. Every failing file adds a message and the scan goes on, so every bad file is
        // reported in one run.
        if (reader == nullptr)
            errors.addUncoded ("Cannot read the sample " + file.getFullPathName());
        else if (names.contains (name))
            errors.addUncoded ("Two samples are named " + name + "; rename one of them.");
        else if (reader->lengthInSamples < 1 || reader->lengthInSamples * reader->numChannels > maxSampleValues
                 || reader->numChannels > 2 || reader->sampleRate < 1 || reader->sampleRate > 384000)
            errors.addUncoded ("The sample " + file.getFullPathName() + " is empty, too long, has more than two channels or an unusable rate.");
        else
        {
            // Depth rounds up to 24 above 16 bits, so 20- and 32-bit sources become 24-bit AIFF
            // and 8-bit ones become 16-bit.
            samples.push_back ({ name, file, reader->lengthInSamples, reader->bitsPerSample > 16 ? 24 : 16 });
            names.add (name);
        }
    }
    // Both totals are checked only when no file failed, so their messages never mix with per-file
    // ones.
    if (! errors.error && samples.empty())
        errors.addUncoded ("No AIFF, WAV or FLAC samples in " + folder.getFullPathName());
    // For example, 93 samples give 36 + 93 = 129 > 128, which is refused with the limit 92 in the
    // message.
    if (! errors.error && firstKey + (int) samples.size() > 128)
        errors.addUncoded ("A new instrument takes at most " + juce::String (128 - firstKey) + " samples, one a key from "
                           + juce::String (firstKey) + "; the folder holds " + juce::String ((int) samples.size()) + ".");
    return ! errors.error;
}

// One sound a sample, each on its own key from firstKey upward, in one patch.
juce::String setupDocument (const std::vector<NewSample>& samples)
{
    // Each sample appears twice: it is defined once as a Sound under Sounds and placed once in the
    // patch's own Sounds list.
    juce::XmlElement instrument ("Instrument");
    instrument.setAttribute ("version", "1.0");
    auto* sounds = instrument.createNewChildElement ("Sounds");
    auto* patch = instrument.createNewChildElement ("Patches")->createNewChildElement ("Patch");
    patch->setAttribute ("name", "Default");
    patch->setAttribute ("rangeFromKey", firstKey);
    // With three samples, the patch spans keys 36 to 38.
    patch->setAttribute ("rangeToKey", firstKey + (int) samples.size() - 1);
    patch->createNewChildElement ("Setup")->setAttribute ("numVoices", 16);
    auto* envelope = patch->createNewChildElement ("AHDSREnvelope");
    envelope->setAttribute ("sustainDb", 0);
    envelope->setAttribute ("releaseTime", 0.2);
    auto* uses = patch->createNewChildElement ("Sounds");

    int key = firstKey;
    for (auto& sample : samples)
    {
        auto* sound = sounds->createNewChildElement ("Sound");
        sound->setAttribute ("name", sample.name);
        auto* layer = sound->createNewChildElement ("SoundElement");
        // A single layer spanning velocity 0 to 1 holds the one sample.
        layer->setAttribute ("velocityRangeFrom", 0);
        layer->setAttribute ("velocityRangeTo", 1);
        layer->createNewChildElement ("Sample")->setAttribute ("name", sample.name);

        auto* use = uses->createNewChildElement ("Sound");
        use->setAttribute ("name", sample.name);
        // centerNote equals the key, so each sample sits on exactly one key, one higher than the
        // previous sample's.
        use->setAttribute ("centerNote", key);
        use->setAttribute ("noteRangeFrom", key);
        use->setAttribute ("noteRangeTo", key);
        ++key;
    }
    return instrument.toString();
}

// One page for every patch: the name, gain, pan, release and velocity controls, and a keyboard.
juce::String uiDocument (const juce::String& name)
{
    // A 640 by 400 page: the title at the top, four 80-wide controls 90 pixels apart from x 20 to
    // 370, and the keyboard filling y 280 to 400 across the full width.
    juce::XmlElement ui ("UI");
    ui.setAttribute ("name", "Default");
    ui.setAttribute ("w", 640);
    ui.setAttribute ("h", 400);
    auto* title = ui.createNewChildElement ("Draw");
    title->setAttribute ("type", "Text");
    title->setAttribute ("text", name);
    title->setAttribute ("x", 20);
    title->setAttribute ("y", 16);
    title->setAttribute ("w", 300);
    title->setAttribute ("h", 24);
    title->setAttribute ("fontSize", 18);
    const std::pair<const char*, int> controls[] = { { "SlGain", 20 }, { "SlPan", 110 }, { "SlEnvRelease", 200 }, { "SlVelSens", 290 } };
    for (auto& [control, x] : controls)
    {
        auto* element = ui.createNewChildElement ("Element");
        element->setAttribute ("name", control);
        element->setAttribute ("x", x);
        element->setAttribute ("y", 50);
        element->setAttribute ("w", 80);
        element->setAttribute ("h", 100);
        element->setAttribute ("visible", "1");
        element->setAttribute ("showTextBox", "1");
    }
    auto* keyboard = ui.createNewChildElement ("Element");
    keyboard->setAttribute ("name", "CoMidiKeyboard");
    keyboard->setAttribute ("x", 0);
    keyboard->setAttribute ("y", 280);
    keyboard->setAttribute ("w", 640);
    keyboard->setAttribute ("h", 120);
    keyboard->setAttribute ("visible", "1");
    return ui.toString();
}

// Declared early because newCommand stores it and runNew passes newCommand back to parseArguments.
int runNew (const juce::StringArray& arguments);
}  // namespace

// extern makes the const definition visible to main.cpp.
extern const Command newCommand;
const Command newCommand {
    "new", "<samples_folder> <BIN_folder>", "Writes a minimal bin folder from a folder of samples, as a starting point.",
    "Every AIFF, WAV and FLAC file directly in the samples folder becomes a sound of its own, named after\n"
    "the file, on one key from 36 upward in name order, in one patch \"Default\". The bin folder gets\n"
    "meta.xml (the instrument named after the folder, without \"BIN_\"), setup.xml, a layout of one page\n"
    "(gain, pan, release, velocity, a keyboard), an icon and the samples as AIFF (24-bit when the source\n"
    "has more than 16 bits, 16-bit otherwise). The bin folder must not exist yet; on any problem nothing\n"
    "is left behind and the exit status is 1.",
    runNew
};

namespace
{
int runNew (const juce::StringArray& arguments)
{
    std::string samplesName, targetName;
    CLI::App app;
    app.add_option ("samples", samplesName)->required();
    app.add_option ("folder", targetName)->required();
    if (! parseArguments (newCommand, app, arguments))
        return ExitStatus::wrongUsage;

    const auto samplesFolder = fileFromArgument (samplesName);
    const auto target = fileFromArgument (targetName);
    // The instrument name is what follows the prefix; the check below requires the prefix at the
    // start and something after it, so the prefix alone is refused as wrong usage.
    const auto name = target.getFileName().fromFirstOccurrenceOf (DemoInstruments::binFolderPrefix, false, false);
    if (! target.getFileName().startsWith (DemoInstruments::binFolderPrefix) || name.isEmpty())
        return usageError (newCommand, "the bin folder's name starts with \"BIN_\" and then names the instrument");

    ErrorInfo errors;
    std::vector<NewSample> samples;
    // Checked in this order, each only if the previous one passed: samples folder present, target
    // absent, samples readable.
    if (! samplesFolder.isDirectory())
        errors.addUncoded ("Samples folder " + samplesFolder.getFullPathName() + " does not exist.");
    else if (target.exists())
        errors.addUncoded ("Output folder " + target.getFullPathName() + " already exists.");
    else if (readSamples (samplesFolder, samples, errors))
    {
        DemoBinFolder folder;
        folder.setDocuments (DemoBinFolder::metaDocument (name, "Instrument", "Sampled", false, "Unknown"), setupDocument (samples),
                             uiDocument (name));
        folder.setIcon (DemoArtwork::icon (juce::Colours::steelblue));
        for (auto& sample : samples)
            folder.addSampleFromFile (sample.name, sample.file, 0, sample.numFrames, sample.bits);

        // Written into a sibling folder and renamed when complete, so a failure leaves nothing behind.
        auto partial = target.getSiblingFile (target.getFileName() + ".partial").getNonexistentSibling();
        // getNonexistentSibling picks a fresh name if a .partial folder already exists, so an old
        // one is never overwritten. When the move succeeds, partial no longer exists and the
        // cleanup below does nothing.
        if (folder.write (partial, errors) && ! partial.moveFileTo (target))
            errors.addUncoded ("Could not create " + target.getFullPathName());
        // Runs after a failed write or a failed move alike.
        if (partial.exists())
            partial.deleteRecursively();
    }

    if (errors.error)
    {
        printMessages (errors);
        return ExitStatus::problems;
    }
    return ExitStatus::success;
}
}  // namespace
