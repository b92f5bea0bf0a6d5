#pragma once

#include "ActionBroadcasterHandler.h"
#include "BlockEventOrder.h"
#include "DataContainer.h"
#include "MessageLog.h"

#include "bins/InstrumentLibrary.h"
#include "bins/StreamBufferPool.h"
#include "patterns/PatternBlockTempo.h"
#include "sampler/Sampler.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class InstrumentEditor;

// The plug-in's audio processor and the root of the running instrument. It owns the shared data,
// the broadcasters, the sampler and the streaming pool; it renders blocks on the audio thread and
// answers the editor's requests on the message thread.
class SimpleSamplerComponentAudioProcessor : public juce::AudioProcessor, public juce::ChangeListener
{
public:
    static constexpr int numOutputBuses = PluginParameters::numOutputBuses;
    static constexpr int numBroadcasters = 36;

    // Message thread. The library locations decide where instruments are looked for.
    explicit SimpleSamplerComponentAudioProcessor (
        const InstrumentLibrary::Locations& libraryLocations = InstrumentLibrary::Locations::ofThisProcess());
    ~SimpleSamplerComponentAudioProcessor() override;

    const juce::String getName() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    // Any thread. The longest a note of the current patch can ring after its note-off: the release
    // time, or a one-shot sound playing to its end; infinite only when a one-shot sound loops.
    double getTailLengthSeconds() const override;

    // The plug-in shell gives the processor a way to make its editor; tools and engine tests run
    // without one.
    using EditorFactory = std::function<juce::AudioProcessorEditor*(SimpleSamplerComponentAudioProcessor&)>;
    void setEditorFactory (EditorFactory factory) { editorFactory = std::move (factory); }
    bool hasEditor() const override { return editorFactory != nullptr; }
    // Message thread. A new editor shows the loaded instrument at once.
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    // The largest layout: all eight output buses stereo, as tools and tests render them.
    static BusesLayout allOutputBusesStereo();

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    // Any thread, before or between blocks. Offline rendering lets streamed voices wait for their
    // chunks, so that a bounce never has dropouts.
    void setNonRealtime (bool isNonRealtime) noexcept override;

    // Audio thread.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    // Any thread. The state document of a block written by getStateInformation, or null when the block is
    // not one or was cut short.
    static std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes);

    // Message thread. From now on every message the processor collects also goes to writer; the
    // messages collected so far (library setup) go at once.
    void logMessagesTo (MessageLog::Writer writer);

    // Message thread: requests from the editor arrive here.
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // Message thread: the user chose an instrument (message 24). Loads it and its first patch; reports
    // the outcome through broadcaster 20 (error) or 21 (done).
    void selectInstrument (const juce::String& name);

    // Message thread. Loads the named instrument of the library; true on success. A name equal to the
    // current instrument's reloads nothing. An unknown name gives false without a message.
    bool loadInstrument (const juce::String& name, ErrorInfo& errors);

    // Message thread. Drops the loaded instrument: voices stop, sounds go, documents and bin are freed,
    // no patch is current, no instrument is named.
    void freeInstrument();

    // Message thread. Opens the instrument's bin and reads its setup, layout and pattern documents.
    void loadSampleBin (const Instrument& instrument, ErrorInfo& errors);

    // Message thread. Reads the setup document of the open bin into a new patch bank.
    void loadPatchBank (ErrorInfo& errors);

    // Message thread (takes the message manager lock). Activates patch index of the bank: parameters
    // from the patch, samples loaded, voices created, key map rebuilt.
    void setPatch (int index, ErrorInfo& errors);

    // Streaming settings of the current patch (preloadFrames -1 when it does not stream) and its
    // stream buffers; message thread.
    const StreamingSettings& getStreamingSettings() const { return streamBuffers.getSettings(); }
    const std::vector<std::unique_ptr<StreamBuffer>>& getStreamBuffers() const { return streamBuffers.getBuffers(); }
    StreamBufferPool& getStreamBufferPool() { return streamBuffers; }

    // Message thread; does nothing while a sample load runs. Reports each streamed sample whose bin
    // file turned out cut short while it played, once: into the startup messages and to the editor.
    // The housekeeping timer calls it; tools without a message loop call it themselves.
    void reportStreamingProblems();

    DataContainer& getDataContainer() { return *dataContainer; }
    ActionBroadcasterHandler& getBroadcasterHandler() { return *broadcasterHandler; }
    Sampler& getSampler() { return *sampler; }
    juce::ThreadPool& getStreamingPool() { return threadPool; }
    const PatternBlockTempo& getBlockTempo() const { return blockTempo; }

    // Message thread. Name of the loaded instrument; with none loaded, the name of the instrument that a
    // restored project named but that did not load, kept so that saving the project keeps it. Empty
    // otherwise.
    juce::String currentInstrumentName;

private:
    static BusesProperties makeBusesProperties();
    bool canShowProgressWindow() const;
    void readUIConfigurations (ErrorInfo& errors);
    void readPatternFile (const Instrument& instrument, ErrorInfo& errors);
    void resetSampler();
    void stopAllVoicesAndClearSounds();
    void setParametersFromPatch (const PatchDefinition& patch);
    void loadPatchSamples (ErrorInfo& errors);
    // The patch's voices, not yet in the sampler.
    std::vector<std::unique_ptr<Voice>> createVoices (int count);
    void selectSoundGroupVariation (int refIndex, int variationNumber);
    bool loadSoundGroupVariation (int refIndex, int variationNumber, ErrorInfo& errors);
    void restoreState (const juce::XmlElement& state, ErrorInfo& errors);
    void applyStoredValues (const juce::XmlElement& state);
    void restoreInstrument (const juce::String& instrument, const juce::String& patchName, ErrorInfo& errors);
    void restorePatch (int index, ErrorInfo& errors);
    void saveModifiedPatterns();
    void measureRingAfterNoteOff();
    void handleRequest (int type, const BroadcastPayload& request);
    void selectPatchFromEditor (int number);
    InstrumentEditor* instrumentEditor() const;
    void resetEditor();
    void rebuildEditor();
    void sendError (const ErrorInfo& errors, int kind);
    void sendBroadcast (int index);
    void createParameters();
    void pointBusBuffersAtHostChannels (juce::AudioBuffer<float>& buffer);
    void storeBlockTempo (int numSamples);
    void processWithPatterns (int numBuses, const juce::MidiBuffer& midi, int numSamples);

    EditorFactory editorFactory;

    // Requests from the editor (variation, patch, instrument), handled one after the other. A request
    // arriving while one is handled (the progress window keeps the message loop running) waits here.
    struct Request
    {
        int type;
        BroadcastPayload payload;
    };
    std::deque<Request> pendingRequests;
    bool handlingRequests = false;

    juce::ThreadPool threadPool { 1 };
    std::unique_ptr<DataContainer> dataContainer;
    std::unique_ptr<ActionBroadcasterHandler> broadcasterHandler;
    std::vector<std::unique_ptr<juce::AudioBuffer<float>>> outputBusBuffers;
    std::unique_ptr<Sampler> sampler;

    // The current patch's stream buffers and the settings its samples were loaded with; changed on the
    // message thread, read by voices under the sampler's lock.
    StreamBufferPool streamBuffers { threadPool };

    // Message thread only. Hands the pattern player's notifications to the broadcasters, destroys the
    // retired sounds and stream buffers that voices have finished playing and reports streams that lost
    // their data. It skips a tick while a host state call runs (see hostStateLock).
    struct HousekeepingTimer : juce::Timer
    {
        explicit HousekeepingTimer (SimpleSamplerComponentAudioProcessor& p)
            : processor (p), data (*p.dataContainer), sampler (*p.sampler), buffers (p.streamBuffers) {}
        void timerCallback() override;
        SimpleSamplerComponentAudioProcessor& processor;
        DataContainer& data;
        Sampler& sampler;
        StreamBufferPool& buffers;
    };
    std::unique_ptr<HousekeepingTimer> housekeepingTimer;
    // Held for the whole of a host's state save or restore. Without an editor, hosts make these calls
    // from threads of their own while JUCE's message thread runs the housekeeping timer, and a restore
    // replaces the pattern player, the bin and the messages that the timer reads.
    juce::CriticalSection hostStateLock;
    MessageLog messageLog;

    // How the sounds loaded now ring after a note-off; written on the message thread whenever sounds
    // change, read by getTailLengthSeconds from any thread.
    std::atomic<bool> ringsWithRelease { false };
    std::atomic<double> longestOneShotSeconds { 0.0 };

    // Message thread. The patch of a restored project whose instrument did not load (missing, damaged
    // or with a bad patch): saved with the instrument's name until another instrument is chosen.
    juce::String keptPatchName;

    // Audio thread only; sized in prepareToPlay so that ordinary blocks allocate nothing.
    juce::AudioPlayHead::PositionInfo positionInfo;
    PatternBlockTempo blockTempo;
    BlockEventOrder eventOrder;
    juce::MidiBuffer orderedMidi;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleSamplerComponentAudioProcessor)
};
