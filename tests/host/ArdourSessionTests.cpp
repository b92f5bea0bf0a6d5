// The plug-in in Ardour, run without a display by the shared ardour-headless tool: a session with a MIDI
// track playing through the plug-in loads a user preset naming a demo instrument, exports, saves, is
// reopened (the plug-in restores its own state) and exports again. Both formats, a few sessions each.
//
// Ardour 7.3 (Debian's) itself aborts with heap corruption in many of its headless export runs, with its
// own synth as well: after the export, in its export channels' teardown or in the next allocation. A
// session that Ardour aborted is therefore run again, up to a limit, and the aborts are reported; a hang
// (as a preset load once was) or a wrong export fails at once.

#include "demo/DemoInstruments.h"
#include "processor/PluginProcessor.h"
#include "support/JuceTestEnvironment.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
const juce::File ardourRender { juce::File (QUORVANE_ARDOUR_RENDER).getFullPathName() };
constexpr auto presetLabel = "DemoKeys";

juce::String skipReason()
{
    if (! ardourRender.existsAsFile())
        return "the ardour-headless tool is not at " + ardourRender.getFullPathName();
    juce::ChildProcess which;
    if (! which.start (juce::StringArray { "/bin/sh", "-c", "command -v ardour7-lua" }) || which.readAllProcessOutput().trim().isEmpty())
        return "Ardour is not installed (no ardour7-lua; package ardour)";
    return {};
}

std::unique_ptr<juce::AudioBuffer<float>> readWav (const juce::File& wav)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (wav.createInputStream().release(), true));
    if (reader == nullptr)
        return nullptr;
    auto buffer = std::make_unique<juce::AudioBuffer<float>> ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (buffer.get(), 0, (int) reader->lengthInSamples, 0, true, true);
    return buffer;
}

bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (channel, i) != b.getSample (channel, i))
                return false;
    return true;
}

// The class ID under which JUCE registers the plug-in's VST3 component; a .vstpreset names it.
juce::String vst3ComponentId()
{
    auto hexOf = [] (const char* code) { return juce::String::toHexString ((int) juce::ByteOrder::bigEndianInt (code)).paddedLeft ('0', 8); };
    return ("ABCDEF019182FAEB" + hexOf (QUORVANE_MANUFACTURER_CODE) + hexOf (QUORVANE_PLUGIN_CODE)).toUpperCase();
}

class ArdourSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto reason = skipReason();
        if (reason.isNotEmpty())
            GTEST_SKIP() << "Ardour host test skipped: " << reason;

        ErrorInfo errors;
        ASSERT_TRUE (DemoInstruments::writeAll (library, errors)) << errors.messages.joinIntoString ("\n");
        SimpleSamplerComponentAudioProcessor processor ({ {}, {}, library });
        ASSERT_TRUE (processor.loadInstrument (DemoInstruments::keysName, errors));
        processor.setPatch (0, errors);
        ASSERT_FALSE (errors.error) << errors.messages.joinIntoString ("\n");
        processor.getStateInformation (state);
        events.replaceWithText ("0.0 on 1 60 100\n0.5 off 1 60\n0.5 on 1 64 90\n1.0 off 1 64\n1.0 on 1 67 110\n2.0 off 1 67\n");
    }

    // A fresh scratch home for one session: the shared documents library and the user presets.
    juce::File makeHome (const juce::String& name)
    {
        auto home = folder.child (name);
        auto documents = home.getChildFile ("Documents/Glimmerack/Quorvane");
        EXPECT_TRUE (documents.createDirectory());
        for (auto& file : library.findChildFiles (juce::File::findFiles, false, "*.bin;*.ptn"))
            EXPECT_TRUE (file.copyFileTo (documents.getChildFile (file.getFileName())));

        auto lv2Preset = home.getChildFile (".lv2/quorvane-demo-preset.lv2");
        lv2Preset.createDirectory();
        const juce::String prefixes = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                      "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                      "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                      "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n";
        lv2Preset.getChildFile ("manifest.ttl")
            .replaceWithText (prefixes + "<preset.ttl> a pset:Preset ; lv2:appliesTo <" QUORVANE_LV2_URI "> ; rdfs:seeAlso <preset.ttl> .\n");
        lv2Preset.getChildFile ("preset.ttl")
            .replaceWithText (prefixes + "<> a pset:Preset ; lv2:appliesTo <" QUORVANE_LV2_URI "> ; rdfs:label \"" + presetLabel
                              + "\" ;\n\tstate:state [ <" QUORVANE_LV2_URI ":StateString> \"" + state.toBase64Encoding() + "\" ] .\n");

        // A .vstpreset: header (class ID, offset of the chunk list), the component state, the chunk list.
        juce::MemoryOutputStream preset;
        preset.write ("VST3", 4);
        preset.writeInt (1);
        preset.write (vst3ComponentId().toRawUTF8(), 32);
        preset.writeInt64 (48 + (juce::int64) state.getSize());
        preset.write (state.getData(), state.getSize());
        preset.write ("List", 4);
        preset.writeInt (1);
        preset.write ("Comp", 4);
        preset.writeInt64 (48);
        preset.writeInt64 ((juce::int64) state.getSize());
        auto vst3Preset = home.getChildFile (".vst3/presets/" QUORVANE_COMPANY_NAME "/" QUORVANE_DISPLAY_NAME "/" + juce::String (presetLabel) + ".vstpreset");
        vst3Preset.getParentDirectory().createDirectory();
        EXPECT_TRUE (vst3Preset.replaceWithData (preset.getData(), preset.getDataSize()));
        return home;
    }

    enum class Outcome { clean, ardourAborted, failed };

    // One session with the tool; on failure the reason goes to the test's output.
    Outcome runSession (const juce::String& kind, const juce::File& bundle, const juce::String& pluginId, const juce::String& name)
    {
        auto home = makeHome (name + "-home");
        auto out = folder.child (name);
        // Without a display JUCE's X11 code connects to ":0.0"; an X server there that closes in the
        // middle of the session makes Xlib end the host. A display that does not exist keeps it out.
        juce::StringArray command { juce::String ("/usr/bin/env"), juce::String ("DISPLAY=:4093"), "ARDOUR_HOME=" + home.getFullPathName(),
                                    "XDG_DOCUMENTS_DIR=" + home.getChildFile ("Documents").getFullPathName(), "PLUGIN_ID=" + pluginId,
                                    ardourRender.getFullPathName(), kind, bundle.getFullPathName(), events.getFullPathName(),
                                    out.getFullPathName(), juce::String ("3"), juce::String (presetLabel) };
        juce::ChildProcess tool;
        if (! tool.start (command))
            return report ("could not start " + ardourRender.getFullPathName());
        const auto printed = tool.readAllProcessOutput();
        tool.waitForProcessToFinish (15 * 60 * 1000);
        const auto logs = out.getChildFile ("create.log").loadFileAsString() + out.getChildFile ("reload.log").loadFileAsString();

        if (printed.contains ("hung"))
            return report (name + " hung:\n" + printed);
        if (printed.contains ("crashed"))
        {
            ++ardourAborts;
            std::cout << name << ": Ardour aborted, run again:\n" << printed << std::flush;
            return Outcome::ardourAborted;
        }
        if (! logs.contains ("load_preset " + juce::String (presetLabel) + " true"))
            return report (name + ": the preset was not loaded\n" + printed + logs.getLastCharacters (2000));
        if (tool.getExitCode() != 0)
            return report (name + " failed:\n" + printed + logs.getLastCharacters (2000));

        auto first = readWav (out.getChildFile ("render.wav"));
        auto reopened = readWav (out.getChildFile ("reload.wav"));
        if (first == nullptr || reopened == nullptr)
            return report (name + ": an export is missing\n" + printed);
        if (first->getMagnitude (0, first->getNumSamples()) < 0.1f)
            return report (name + ": the first export is silent: the preset's instrument did not play");
        if (! identical (*first, *reopened))
            return report (name + ": the reopened session's export differs from the first");
        return Outcome::clean;
    }

    Outcome report (const juce::String& failure)
    {
        ADD_FAILURE() << failure;
        return Outcome::failed;
    }

    // Sessions until the wanted number ran clean; any failure other than Ardour's own abort ends it.
    void runSessions (const juce::String& kind, const juce::File& bundle, const juce::String& pluginId)
    {
        constexpr int wanted = 2, attempts = 8;
        int clean = 0;
        for (int attempt = 0; attempt < attempts && clean < wanted; ++attempt)
        {
            const auto outcome = runSession (kind, bundle, pluginId, kind + juce::String (attempt));
            if (outcome == Outcome::failed)
                return;
            clean += outcome == Outcome::clean ? 1 : 0;
        }
        EXPECT_EQ (clean, wanted) << "Ardour aborted " << ardourAborts << " of the sessions";
        RecordProperty ("ardour_aborts", ardourAborts);
    }

    quorvane::test::TemporaryFolder folder;
    juce::File library { folder.child ("library") };
    juce::File events { folder.child ("notes.txt") };
    juce::MemoryBlock state;
    int ardourAborts = 0;
};
}  // namespace

TEST_F (ArdourSession, lv2PresetSessionsSaveReopenAndExportTheSameAudio)
{
    runSessions ("LV2", juce::File (QUORVANE_LV2_BUNDLE), QUORVANE_LV2_URI);
}

TEST_F (ArdourSession, vst3PresetSessionsSaveReopenAndExportTheSameAudio)
{
    runSessions ("VST3", juce::File (QUORVANE_VST3_BUNDLE), QUORVANE_DISPLAY_NAME);
}
