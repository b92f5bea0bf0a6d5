/*
 * Generates a large packed instrument for the loading benchmark. write fills a DemoBinFolder with
 * stereo noise samples and builds the setup document in which each sample is a looping entry of
 * one cycling layer. It then writes the folder, packs it into a single .bin with SampleBinWriter
 * and deletes the intermediate folder. The folder must be written before it is packed.
 */
#pragma once

#include "bins/SampleBinWriter.h"
#include "demo/DemoBinFolder.h"

#include <juce_audio_basics/juce_audio_basics.h>

// A generated packed instrument of long stereo samples for the loading benchmark:
// one sound whose single velocity layer cycles through every sample, played on every key.
struct LargeInstrument
{
    static constexpr auto name = "Large";

    // Writes "<folder>/Large.bin" of about megabytes MB of samplesSeconds-long stereo samples at the
    // given depth; returns the bin, or an invalid File after printing the messages.
    static juce::File write (const juce::File& folder, int megabytes, double sampleSeconds, int bitsPerSample)
    {
        constexpr int sampleRate = 48000;
        const int frames = (int) (sampleSeconds * sampleRate);
        const auto bytesPerSample = (juce::int64) frames * 2 * (bitsPerSample / 8);
        // Integer division plus one overshoots the requested size. For example, 10 s at 16 bits
        // gives 480000 frames and 1920000 bytes per sample, so 100 MB yields 54 + 1 = 55 samples.
        // The extra sample also keeps at least one when a single sample exceeds the request.
        const int count = (int) ((juce::int64) megabytes * 1024 * 1024 / bytesPerSample) + 1;

        DemoBinFolder bin;
        bin.setBitsPerSample (bitsPerSample);
        bin.setIcon (juce::Image (juce::Image::ARGB, 32, 32, true));
        juce::String layer;
        // The fixed seed makes the noise, and so the bin, identical on every run; the values stay
        // within ±0.5.
        juce::Random random (1);
        for (int i = 0; i < count; ++i)
        {
            juce::AudioBuffer<float> audio (2, frames);
            for (int channel = 0; channel < 2; ++channel)
                for (int f = 0; f < frames; ++f)
                    audio.setSample (channel, f, 0.5f * (random.nextFloat() * 2.0f - 1.0f));
            auto sampleName = "Long" + juce::String (i);
            bin.addSample (sampleName, std::move (audio), sampleRate);
            // For 480000 frames, the loop runs from 120000 to 479000.
            layer << "<Sample name=\"" << sampleName << "\" loopMode=\"1\" loopStart=\"" << frames / 4 << "\" loopEnd=\"" << frames - 1000 << "\"/>";
        }

        auto setup = "<Instrument version=\"1.0\"><Sounds><Sound name=\"Long\"><SoundElement velocityRangeFrom=\"0\" velocityRangeTo=\"1\" "
                     "xFadeVelocityTo=\"1\" roundRobinType=\"CYCLE\">"
                     + layer + "</SoundElement></Sound></Sounds><Patches><Patch name=\"Long\" rangeFromKey=\"0\" rangeToKey=\"127\">"
                               "<Setup numVoices=\"64\" veloSens=\"1\"/><AHDSREnvelope sustainDb=\"0\" releaseTime=\"0.1\"/>"
                               "<Sounds><Sound name=\"Long\" centerNote=\"60\" noteRangeFrom=\"0\" noteRangeTo=\"127\"/></Sounds></Patch></Patches></Instrument>";
        bin.setDocuments (DemoBinFolder::metaDocument (name, "Benchmark", "Generated", false), setup,
                          "<UI name=\"Long\" w=\"100\" h=\"100\"/>");

        ErrorInfo errors;
        auto binFolder = folder.getChildFile ("BIN_" + juce::String (name));
        auto packed = folder.getChildFile (juce::String (name) + ".bin");
        if (! bin.write (binFolder, errors) || ! SampleBinWriter::packFolder (binFolder, packed, errors))
        {
            for (auto& message : errors.messages)
                fprintf (stderr, "%s\n", message.toRawUTF8());
            // On failure the BIN_ folder is left on disk.
            return {};
        }
        binFolder.deleteRecursively();
        return packed;
    }
};
