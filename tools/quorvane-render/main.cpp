// quorvane-render: renders a MIDI file through the plug-in's processor, headless, into a WAV or FLAC file.

#include "LibraryListing.h"
#include "RenderOptions.h"
#include "RenderOutputs.h"

#include "processor/MidiBlockFeeder.h"
#include "processor/MidiFileInput.h"
#include "processor/PluginProcessor.h"

#include <cstdio>
#include <iostream>

namespace
{
// Exit code for a run that started but could not finish: a load, render, write or commit that went
// wrong.
constexpr int exitFailed = 1;
// Exit code for input the user gave wrongly, here MIDI that cannot be read and an unknown
// parameter id; main also returns the parser's own code.
constexpr int exitWrongUsage = 2;

// A host transport that is always playing at a fixed tempo and metre; the position follows the render.
class RenderPlayHead : public juce::AudioPlayHead
{
public:
    // Keeps a reference, so the options must outlive the play head, as they do in render.
    RenderPlayHead (const RenderOptions& o) : options (o) {}

    // Every position is derived from samplePosition alone, e.g. 96000 samples at 48000 Hz and 120
    // bpm give 2.0 s and a PPQ position of 2.0 * 120 / 60 = 4.0.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (options.bpm);
        info.setTimeSignature (TimeSignature { options.sigNumerator, options.sigDenominator });
        info.setTimeInSamples (samplePosition);
        info.setTimeInSeconds ((double) samplePosition / options.sampleRate);
        info.setPpqPosition ((double) samplePosition / options.sampleRate * options.bpm / 60.0);
        info.setIsPlaying (true);
        return info;
    }

    // Set by render to the first sample of each block before that block is processed.
    juce::int64 samplePosition = 0;

private:
    const RenderOptions& options;
};

// Prints messages to standard error, those from index first on.
void printMessages (const juce::StringArray& messages, int first = 0)
{
    for (int i = first; i < messages.size(); ++i)
        std::cerr << messages[i] << std::endl;
}

// Standard input, up to the size a MIDI file may have.
bool readStandardInput (juce::MemoryBlock& bytes, juce::String& error)
{
    // Reads in 64 KiB chunks and checks the limit after each one, so at most one chunk past the
    // limit is held before giving up.
    char chunk[65536];
    size_t read;
    while ((read = std::fread (chunk, 1, sizeof (chunk), stdin)) > 0)
    {
        bytes.append (chunk, read);
        if ((juce::int64) bytes.getSize() > MidiFileInput::maxFileBytes)
        {
            error = "MIDI file is larger than 64 MB: standard input";
            return false;
        }
    }
    // fread returns 0 at end of input and on a read error alike; ferror tells them apart. Empty
    // input passes here and is left to MidiFileInput::read to judge.
    if (std::ferror (stdin))
        error = "cannot read MIDI from standard input";
    return ! std::ferror (stdin);
}

// Filters by channel only when channels were given. JUCE's getChannel returns 0 for messages
// without a channel, such as meta events and sysex, so those are kept only if 0 is in the list.
bool readMidi (const RenderOptions& options, juce::MidiMessageSequence& sequence, juce::String& error)
{
    juce::MidiMessageSequence all;
    if (options.midiFromStandardInput)
    {
        juce::MemoryBlock bytes;
        if (! readStandardInput (bytes, error))
            return false;
        if (! MidiFileInput::read (bytes.getData(), bytes.getSize(), all, error))
        {
            error << ": standard input";
            return false;
        }
    }
    else if (! MidiFileInput::read (options.midiFile, all, error))
        return false;

    if (options.channels.empty())
    {
        // Swapping hands over the whole sequence without copying its events.
        sequence.swapWith (all);
        return true;
    }
    for (auto* event : all)
        if (std::find (options.channels.begin(), options.channels.end(), event->message.getChannel()) != options.channels.end())
            sequence.addEvent (event->message);
    return true;
}

// Empty selects patch 0; up to 8 digits is taken as an index, e.g. "007" gives 7, and the length
// limit keeps getIntValue within int range; anything else is looked up by name. loadInstrument
// rejects any result outside the bank.
int patchIndexOf (const PatchBank& bank, const juce::String& patch)
{
    if (patch.isEmpty())
        return 0;
    if (patch.containsOnly ("0123456789") && patch.length() < 9)
        return patch.getIntValue();
    return bank.getPatchDefinitionNdxByName (patch.toStdString());
}

// Sets a parameter to a plain value; a value outside its range is reported and clamped.
bool setParameter (SimpleSamplerComponentAudioProcessor& processor, const juce::String& id, float plain)
{
    // Only ranged parameters can match an id. snapToLegalValue clamps to the range, so on a range
    // of 0 to 1 a plain 1.5 is reported and stored as normalised 1.0. Returns false when no id
    // matches, which run treats as wrong usage.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->paramID == id)
        {
            const auto& range = ranged->getNormalisableRange();
            const auto legal = range.snapToLegalValue (plain);
            if (plain < range.start || plain > range.end)
                std::cerr << "--set " << id << "=" << plain << " is outside " << range.start << " to " << range.end
                          << "; clamped to " << legal << std::endl;
            ranged->setValueNotifyingHost (ranged->convertTo0to1 (legal));
            return true;
        }
    return false;
}

// Restores a saved state. Says why when the state gives no instrument, also where the processor
// collected no message (a state that is no state at all, or names an instrument the library lacks).
bool restoreState (SimpleSamplerComponentAudioProcessor& processor, const RenderOptions& options)
{
    auto& data = processor.getDataContainer();
    const auto path = options.stateIn.getFullPathName();
    juce::MemoryBlock state;
    if (! options.stateIn.loadFileAsData (state))
    {
        std::cerr << "cannot read state file " << path << std::endl;
        return false;
    }
    // The state is parsed here only to explain a failure afterwards; setStateInformation does the
    // actual restoring.
    const auto xml = SimpleSamplerComponentAudioProcessor::parseStateBlock (state.getData(), (int) state.getSize());
    // Only messages added by this restore are printed, not those already shown at start-up.
    const auto messagesBefore = data.startupErrors.messages.size();
    processor.setStateInformation (state.getData(), (int) state.getSize());
    printMessages (data.startupErrors.messages, messagesBefore);
    // Success is judged by whether a patch is now current, not by whether messages appeared.
    if (data.currentPatch != nullptr)
        return true;
    // New messages already say why, so no second explanation is printed.
    if (data.startupErrors.messages.size() > messagesBefore)
        return false;

    if (xml == nullptr)
        std::cerr << "state file " << path << " is not a saved plug-in state (damaged or cut short)" << std::endl;
    else if (const auto name = xml->getStringAttribute ("instrument"); name.isEmpty())
        std::cerr << "state file " << path << " names no instrument" << std::endl;
    else
        std::cerr << "state file " << path << " names instrument \"" << name << "\", which is not in "
                  << options.binsFolder.getFullPathName() << std::endl;
    return false;
}

// Loads the instrument and patch (or restores a saved state). Returns false after printing why.
bool loadInstrument (SimpleSamplerComponentAudioProcessor& processor, const RenderOptions& options)
{
    // A default File means no state was asked for; a state replaces the instrument and patch
    // options.
    if (options.stateIn != juce::File())
        return restoreState (processor, options);

    auto& data = processor.getDataContainer();
    ErrorInfo errors;
    // A failure that set no error flag means the name matched nothing, so the reason is printed
    // here.
    if (! processor.loadInstrument (options.instrument, errors))
    {
        printMessages (errors.messages);
        if (! errors.error)
            std::cerr << "no instrument named \"" << options.instrument << "\" in " << options.binsFolder.getFullPathName() << std::endl;
        return false;
    }

    auto index = patchIndexOf (*data.patchBank, options.patch);
    if (index < 0 || index >= (int) data.patchBank->patches.size())
    {
        std::cerr << "no patch \"" << options.patch << "\" in " << options.instrument << std::endl;
        return false;
    }
    // The same ErrorInfo still holds loadInstrument's messages, so the next print shows those
    // along with any from setPatch.
    processor.setPatch (index, errors);
    printMessages (errors.messages);
    return ! errors.error && data.currentPatch != nullptr;
}

// Saves the plug-in state under a temporary name beside the asked one; commit with the result.
std::unique_ptr<juce::TemporaryFile> writeState (SimpleSamplerComponentAudioProcessor& processor, const juce::File& file,
                                                 juce::String& error)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // The hidden temporary sits beside the target; the caller moves it into place only after the
    // audio is committed, and dropping the pointer leaves the target untouched.
    auto temporary = std::make_unique<juce::TemporaryFile> (file, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary->getFile());
        if (out.openedOk() && out.write (state.getData(), state.getSize()))
            out.flush();
        // Checks the stream status after the flush, so a write that only failed on flushing is
        // caught as well.
        if (out.openedOk() && out.getStatus().wasOk())
            return temporary;
    }
    error = "could not write the state file " + file.getFullPathName() + " (is the disk full?); nothing was kept";
    return nullptr;
}

int render (SimpleSamplerComponentAudioProcessor& processor, const RenderOptions& options, const juce::MidiMessageSequence& sequence)
{
    RenderPlayHead playHead (options);
    processor.setPlayHead (&playHead);
    const int hostChannels = processor.getTotalNumOutputChannels();

    juce::String error;
    RenderOutputs outputs;
    if (! outputs.open (options, hostChannels, error))
    {
        std::cerr << error << std::endl;
        return exitFailed;
    }

    // Length is the last event time plus the tail, rounded up: last event at 10 s, tail 2 s, 48000
    // Hz gives 576000 samples.
    auto lastEventSeconds = sequence.getNumEvents() > 0 ? sequence.getEndTime() : 0.0;
    auto totalSamples = (juce::int64) std::ceil ((lastEventSeconds + options.tailSeconds) * options.sampleRate);
    juce::AudioBuffer<float> block (hostChannels, options.blockSize);
    juce::MidiBuffer midi;
    MidiBlockFeeder feeder (sequence, options.sampleRate);
    auto started = juce::Time::getMillisecondCounterHiRes();
    int lastReportedTenth = 0;

    // The last block may be shorter: 1000 samples in blocks of 512 give 512, then 488.
    for (juce::int64 position = 0; position < totalSamples; position += options.blockSize)
    {
        const int numSamples = (int) juce::jmin<juce::int64> (options.blockSize, totalSamples - position);
        feeder.fillBlock (position, numSamples, midi);
        playHead.samplePosition = position;
        // Shrinks the buffer for a short last block while keeping its allocation.
        block.setSize (hostChannels, numSamples, false, false, true);
        processor.processBlock (block, midi);
        if (! outputs.write (options, block, numSamples, error))
        {
            std::cerr << error << std::endl;
            return exitFailed;
        }

        // Integer tenths of the work done: halfway gives 5 and prints "rendered 50%". Progress is
        // shown only for renders longer than 30 s of audio, and always on standard error.
        auto tenth = (int) (10 * (position + numSamples) / totalSamples);
        if (totalSamples > 30 * options.sampleRate && tenth > lastReportedTenth)
        {
            lastReportedTenth = tenth;
            std::cerr << "rendered " << tenth * 10 << "%" << std::endl;
        }
    }
    processor.setPlayHead (nullptr);

    // A bin cut short while it streamed leaves silence where its data went missing: the render is not
    // what the instrument plays, so it fails with the reason instead of being kept.
    auto& startupErrors = processor.getDataContainer().startupErrors.messages;
    // Snapshot so only problems found by the check below count.
    const auto messagesBefore = startupErrors.size();
    processor.reportStreamingProblems();
    if (startupErrors.size() > messagesBefore)
    {
        printMessages (startupErrors, messagesBefore);
        std::cerr << "streamed audio went missing during the render; nothing was kept" << std::endl;
        return exitFailed;
    }

    // The state is written before the audio is committed, so a failed state write leaves no audio
    // files either; it is moved into place only after the audio commit succeeds.
    std::unique_ptr<juce::TemporaryFile> state;
    if (options.stateOut != juce::File() && (state = writeState (processor, options.stateOut, error)) == nullptr)
    {
        std::cerr << error << std::endl;
        return exitFailed;
    }
    juce::StringArray written;
    float peak = 0.0f;
    // commit fills in the names of the files written and the peak level reported in the summary.
    if (! outputs.commit (options, written, peak, error))
    {
        std::cerr << error << std::endl;
        return exitFailed;
    }
    if (state != nullptr && ! state->overwriteTargetFileWithTemporary())
    {
        std::cerr << "could not move the state file to " << options.stateOut.getFullPathName() << std::endl;
        return exitFailed;
    }

    // The summary goes to standard output, unless the audio does.
    auto seconds = (double) totalSamples / options.sampleRate;
    // A floor of one microsecond keeps the real-time factor finite on a very fast render.
    auto elapsed = juce::jmax (1.0e-6, (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0);
    // When the audio goes to standard output, the summary goes to standard error so the audio
    // stream holds nothing else.
    auto& summary = options.outToStandardOutput ? std::cerr : std::cout;
    summary << "rendered " << juce::String (seconds, 2) << " s to "
            << (written.isEmpty() ? juce::String ("no file (no bus sounded)") : written.joinIntoString (", ")) << ", peak "
            << juce::String (juce::Decibels::gainToDecibels (peak, -200.0f), 1) << " dBFS, "
            << juce::String (seconds / elapsed, 1) << "x real time" << std::endl;
    return 0;
}

int run (const RenderOptions& options)
{
    // Initialises JUCE for the whole of run, before the processor is built.
    juce::ScopedJuceInitialiser_GUI juce;
    SimpleSamplerComponentAudioProcessor processor ({ {}, {}, options.binsFolder });
    // What setting up the library folder and scanning it collected; later stages print only their own.
    printMessages (processor.getDataContainer().startupErrors.messages);
    // Listing needs only the scanned library, so it returns before any MIDI is read.
    if (options.list)
        return LibraryListing::print (processor, options.instrument, options.json);

    juce::MidiMessageSequence sequence;
    juce::String midiError;
    if (! readMidi (options, sequence, midiError))
    {
        std::cerr << midiError << std::endl;
        return exitWrongUsage;
    }

    // The bus layout, non-realtime mode, rate and block size are all set before prepareToPlay, and
    // all of them before the instrument is loaded.
    processor.setBusesLayout (SimpleSamplerComponentAudioProcessor::allOutputBusesStereo());
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (options.sampleRate, options.blockSize);
    processor.prepareToPlay (options.sampleRate, options.blockSize);

    if (! loadInstrument (processor, options))
        return exitFailed;
    // Parameter settings are applied after the instrument or state is loaded, in the order given;
    // the first unknown id stops the run.
    for (auto& [id, value] : options.parameterSettings)
        if (! setParameter (processor, id, value))
        {
            std::cerr << "unknown parameter " << id << " (--list --instrument <name> lists them)" << std::endl;
            return exitWrongUsage;
        }
    return render (processor, options, sequence);
}
}  // namespace

int main (int argc, char* argv[])
{
    auto parsed = RenderOptions::parse (argc, argv);
    // Without options, the parse produced only text: exit code 0, such as for help, prints it to
    // standard output, and any other code prints it to standard error.
    if (! parsed.options)
    {
        (parsed.exitCode == 0 ? std::cout : std::cerr) << parsed.text;
        return parsed.exitCode;
    }
    return run (*parsed.options);
}
