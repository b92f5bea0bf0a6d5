#include "PluginProcessor.h"

#include "InstrumentEditor.h"
#include "MidiBufferAppender.h"

#include "bins/LoadSamplesTask.h"
#include "bins/SampleBin.h"
#include "definitions/PatchBankConfigurator.h"
#include "definitions/XmlReading.h"
#include "patterns/PatternPlayData.h"
#include "sampler/Sound.h"
#include "sampler/Voice.h"
#include "ui/UIConfiguration.h"
#include "ui/UIConfigurator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace
{
constexpr int expectedEventsPerBlock = 2048;
// Often enough for the pattern page's read-outs to feel immediate, rarely enough that an idle
// plug-in does not keep waking the message thread.
constexpr int housekeepingIntervalMs = 50;
constexpr int expectedMidiBytesPerBlock = 2048 * 4;

// 1 + the position of the variation that a sound-group reference loads in its group; 0 when the group
// or the variation is not in the bank.
int loadedVariationNumber (const PatchBank& bank, const SoundGroupRef& ref)
{
    if (auto* group = bank.findSoundGroup (ref.groupName))
        for (size_t v = 0; v < group->variations.size(); ++v)
            if (group->variations[v].name == ref.loadVariationName)
                return (int) v + 1;
    return 0;
}
}  // namespace

juce::AudioProcessor::BusesProperties SimpleSamplerComponentAudioProcessor::makeBusesProperties()
{
    BusesProperties properties;
    for (int i = 0; i < numOutputBuses; ++i)
        properties.addBus (false, "Output #" + juce::String (i + 1), juce::AudioChannelSet::stereo(), i == 0 || i == numOutputBuses - 1);
    return properties;
}

SimpleSamplerComponentAudioProcessor::SimpleSamplerComponentAudioProcessor (const InstrumentLibrary::Locations& libraryLocations)
    : juce::AudioProcessor (makeBusesProperties())
{
    dataContainer = std::make_unique<DataContainer>();
    broadcasterHandler = std::make_unique<ActionBroadcasterHandler>();

    for (int i = 0; i < getBusCount (false); ++i)
        outputBusBuffers.push_back (std::make_unique<juce::AudioBuffer<float>>());

    sampler = std::make_unique<Sampler> (dataContainer.get());

    for (int i = 0; i < numBroadcasters; ++i)
        broadcasterHandler->addBroadcaster (i);

    auto libraryFolder = InstrumentLibrary::resolveLibraryFolder (libraryLocations, dataContainer->startupErrors);
    dataContainer->binsFolder = libraryFolder.getFullPathName();

    // The parameters exist whatever happened to the library folder: hosts need a fixed parameter set.
    createParameters();
    if (! dataContainer->startupErrors.error)
        dataContainer->instrumentLibrary.scanLibraryFolder (libraryFolder, dataContainer->startupErrors);

    for (int index : { 24, 25, 26, 27, 23, 22, 17, 18, 19 })
        broadcasterHandler->getBroadcaster (index)->addChangeListener (this);

    housekeepingTimer = std::make_unique<HousekeepingTimer> (*this);
    housekeepingTimer->startTimer (housekeepingIntervalMs);
}

SimpleSamplerComponentAudioProcessor::~SimpleSamplerComponentAudioProcessor()
{
    {
        const juce::ScopedLock noHousekeepingRunning (hostStateLock);
        housekeepingTimer.reset();
    }
    for (int i = 0; i < numBroadcasters; ++i)
        broadcasterHandler->getBroadcaster (i)->removeChangeListener (this);
    threadPool.removeAllJobs (true, 5000);
    sampler.reset();
}

void SimpleSamplerComponentAudioProcessor::createParameters()
{
    createPluginParameters (*this, dataContainer->parameters);
}

const juce::String SimpleSamplerComponentAudioProcessor::getName() const
{
    return QUORVANE_DISPLAY_NAME;
}

double SimpleSamplerComponentAudioProcessor::getTailLengthSeconds() const
{
    // VST3 hosts receive the tail as a 32-bit count of samples: an hour fits at every sample rate.
    constexpr double longestTailSeconds = 3600.0;
    const double release = ringsWithRelease ? (double) plainValue (*dataContainer->parameters.releaseT) : 0.0;
    const double oneShot = longestOneShotSeconds;
    if (std::isinf (oneShot))
        return oneShot;
    return juce::jmin (juce::jmax (release, oneShot), longestTailSeconds);
}

// Message thread, after the sampler's sounds changed. Sounds with a release ring for the release
// time (read when asked, since it is a parameter); a one-shot sound plays its sample to the end, at
// the slowest rate the patch's tuning plays its lowest key, or forever when the sample loops.
void SimpleSamplerComponentAudioProcessor::measureRingAfterNoteOff()
{
    const auto& p = dataContainer->parameters;
    const double patchSemitones = roundedValue (*p.tuneSt) + (double) plainValue (*p.tune);
    bool release = false;
    double oneShot = 0.0;

    const juce::ScopedLock lock (sampler->getLock());
    for (int i = 0; i < sampler->getNumSounds(); ++i)
    {
        auto* sound = dynamic_cast<Sound*> (sampler->getSound (i).get());
        if (sound == nullptr || sound->definition == nullptr)
            continue;
        const auto& definition = *sound->definition;
        if (! definition.oneShot)
        {
            release = true;
            continue;
        }
        const double semitones = juce::jmax (0, definition.noteRangeFrom) - definition.centerNote + patchSemitones
                                 + definition.tuneSt + definition.tuneCt / 100.0;
        const double rate = definition.centerNote < 0 ? 1.0 : std::pow (2.0, semitones / 12.0);
        for (auto& layer : sound->velocityLayers)
            for (auto& zone : layer->zones)
            {
                const auto& loop = zone->loop;
                const bool loops = loop.loopMode != SampleLoopDefinition::noLoop && loop.loopStart >= 0
                                   && loop.loopStart < loop.loopEnd && loop.loopEnd < zone->length;  // as the voice plays it
                if (loops)
                    oneShot = std::numeric_limits<double>::infinity();
                else if (zone->sampleRate > 0.0)
                    oneShot = juce::jmax (oneShot, zone->length / (zone->sampleRate * rate));
            }
    }
    ringsWithRelease = release;
    longestOneShotSeconds = oneShot;
}

const juce::String SimpleSamplerComponentAudioProcessor::getProgramName (int index)
{
    auto* bank = dataContainer->patchBank.get();
    if (bank != nullptr && index >= 0 && index < static_cast<int> (bank->patches.size()))
        return juce::String::fromUTF8 (bank->patches[(size_t) index].name.c_str());
    return {};
}

// One stereo bus, or the eight buses with the first stereo and each other stereo or switched off (the
// default layout has only the first and the last on). Notes of a bus that is off sound on the first.
bool SimpleSamplerComponentAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    for (auto& input : layouts.inputBuses)
        if (! input.isDisabled())
            return false;

    const auto& outputs = layouts.outputBuses;
    const auto stereo = juce::AudioChannelSet::stereo();
    if (outputs.size() == 1)
        return outputs.getReference (0) == stereo;
    if (outputs.size() != numOutputBuses || outputs.getReference (0) != stereo)
        return false;
    for (auto& bus : outputs)
        if (bus != stereo && ! bus.isDisabled())
            return false;
    return true;
}

juce::AudioProcessor::BusesLayout SimpleSamplerComponentAudioProcessor::allOutputBusesStereo()
{
    BusesLayout layout;
    for (int i = 0; i < numOutputBuses; ++i)
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
    return layout;
}

void SimpleSamplerComponentAudioProcessor::prepareToPlay (double sampleRate, int)
{
    sampler->setCurrentPlaybackSampleRate (sampleRate);
    dataContainer->nonRealtime = isNonRealtime();
    dataContainer->keyboardState.reset();
    eventOrder.reserve (expectedEventsPerBlock);
    orderedMidi.ensureSize (expectedMidiBytesPerBlock);
}

void SimpleSamplerComponentAudioProcessor::setNonRealtime (bool isNonRealtime) noexcept
{
    juce::AudioProcessor::setNonRealtime (isNonRealtime);
    dataContainer->nonRealtime = isNonRealtime;
}

void SimpleSamplerComponentAudioProcessor::releaseResources()
{
    dataContainer->keyboardState.reset();
}

// Bus buffer i refers to the host channels of output bus i when that bus is on; a bus that is off (or
// missing from the host's buffer) refers to the first bus's channels, so its notes still sound there.
void SimpleSamplerComponentAudioProcessor::pointBusBuffersAtHostChannels (juce::AudioBuffer<float>& buffer)
{
    auto firstChannelOf = [&] (int bus) {
        if (bus >= getBusCount (false) || getChannelCountOfBus (false, bus) < 2)
            return -1;
        const int first = getChannelIndexInProcessBlockBuffer (false, bus, 0);
        return first + 1 < buffer.getNumChannels() ? first : -1;
    };

    const int mainChannel = firstChannelOf (0);
    for (size_t bus = 0; bus < outputBusBuffers.size(); ++bus)
    {
        int first = firstChannelOf ((int) bus);
        if (first < 0)
            first = mainChannel;
        if (first < 0)
        {
            outputBusBuffers[bus]->setSize (0, 0);
            continue;
        }
        float* channels[] = { buffer.getWritePointer (first), buffer.getWritePointer (first + 1) };
        outputBusBuffers[bus]->setDataToReferTo (channels, 2, buffer.getNumSamples());
    }
}

void SimpleSamplerComponentAudioProcessor::storeBlockTempo (int numSamples)
{
    blockTempo = PatternBlockTempo::make (getSampleRate(), positionInfo.getBpm().orFallback (120.0), numSamples,
                                          positionInfo.getPpqPosition().orFallback (0.0), positionInfo.getIsPlaying(),
                                          (int) dataContainer->hostTimeSigNumerator, (int) dataContainer->hostTimeSigDenominator);
}

void SimpleSamplerComponentAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();

    if (auto* host = getPlayHead())
        if (auto position = host->getPosition())
            positionInfo = *position;

    buffer.clear();
    pointBusBuffersAtHostChannels (buffer);
    const int numBuses = static_cast<int> (outputBusBuffers.size());

    dataContainer->keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);

    if (auto signature = positionInfo.getTimeSignature())
    {
        dataContainer->hostTimeSigNumerator = signature->numerator;
        dataContainer->hostTimeSigDenominator = signature->denominator;
    }

    storeBlockTempo (numSamples);
    processWithPatterns (numBuses, midi, numSamples);
    midi.clear();
}

// Without patterns the events reach the sampler as the host sent them. With patterns they are ordered,
// the player consumes its control keys and adds its notes. The sampler's lock keeps patch activation
// from replacing the player while a block uses it.
void SimpleSamplerComponentAudioProcessor::processWithPatterns (int numBuses, const juce::MidiBuffer& midi, int numSamples)
{
    const juce::ScopedLock lock (sampler->getLock());
    auto* player = dataContainer->patternPlayData.get();
    if (player == nullptr)
    {
        sampler->processNextBlockMultiOut (outputBusBuffers, numBuses, midi, numSamples);
        return;
    }

    player->beginBlock (blockTempo);
    orderedMidi.clear();
    for (auto& event : eventOrder.order (midi, numSamples, dataContainer->keyMap))
    {
        auto message = event.metadata.getMessage();
        if (! player->handleEvent (message, event.samplePosition()))
            MidiBufferAppender::append (orderedMidi, message, event.samplePosition());  // the order is by position
    }
    player->renderBlock (orderedMidi);
    sampler->processNextBlockMultiOut (outputBusBuffers, numBuses, orderedMidi, numSamples);
}

void SimpleSamplerComponentAudioProcessor::HousekeepingTimer::timerCallback()
{
    const juce::ScopedTryLock noHostStateCall (processor.hostStateLock);
    if (! noHostStateCall.isLocked())
        return;
    if (auto* player = data.patternPlayData.get())
        player->deliverNotifications();
    sampler.tryReleaseRetiredSounds();
    buffers.releaseRetired();
    processor.reportStreamingProblems();
}

void SimpleSamplerComponentAudioProcessor::reportStreamingProblems()
{
    auto* bin = dataContainer->sampleBin.get();
    if (bin == nullptr)
        return;
    // A running load sets stream readers; it holds this lock for its whole run.
    const juce::ScopedTryLock noLoadRunning (sampler->getSoundLifetimeLock());
    if (! noLoadRunning.isLocked())
        return;

    ErrorInfo problems;
    bin->reportStreamingProblems (problems);
    if (! problems.error)
        return;
    for (auto& message : problems.messages)
        dataContainer->startupErrors.addUncoded (message);
    sendError (problems, 1);
}

// ---- Host state ------------------------------------------------------------------------------

namespace
{
constexpr auto stateTag = "MYPLUGINSETTINGS";
}  // namespace

void SimpleSamplerComponentAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock stateCall (hostStateLock);
    juce::XmlElement state (stateTag);
    // With no instrument loaded, the one a restored project named (missing, damaged or with a bad patch)
    // stays in the project, so that mending the library brings the project back.
    state.setAttribute ("instrument", currentInstrumentName);
    if (auto* patch = dataContainer->currentPatch)
        state.setAttribute ("patch", juce::String::fromUTF8 (patch->name.c_str()));
    else if (dataContainer->sampleBin == nullptr && keptPatchName.isNotEmpty())
        state.setAttribute ("patch", keptPatchName);
    for (auto* parameter : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            state.setAttribute (withId->paramID, parameter->getValue());
    copyXmlToBinary (state, destData);

    saveModifiedPatterns();
}

// Saving the host's project is also when an edited pattern tree goes back to its file.
void SimpleSamplerComponentAudioProcessor::saveModifiedPatterns()
{
    auto* patterns = dataContainer->patterns.get();
    if (patterns == nullptr || ! patterns->needsSaving())
        return;
    // Saving clears the tree's change flags, which the pattern player reads: keep it out meanwhile.
    std::optional<PatternPlayData::ScopedTreeEdit> keepPlayerOut;
    if (auto* player = dataContainer->patternPlayData.get())
        keepPlayerOut.emplace (*player);
    patterns->save();
}

// The state block as juce::AudioProcessor::copyXmlToBinary writes it (a magic number, the text's
// length, the text), read like getXmlFromBinary reads it but parsed through the documents' guarded
// parse: the host's bytes may be anything, and JUCE's XML parser reads past the end of some damaged
// texts.
std::unique_ptr<juce::XmlElement> SimpleSamplerComponentAudioProcessor::parseStateBlock (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magicXmlNumber = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return {};
    // A block holding less text than its header declares was cut short: JUCE's lenient parser would read
    // a state cut between two attributes as a whole one, restoring only part of the user's values.
    const auto textLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (textLength <= 0 || textLength > sizeInBytes - 8)
        return {};
    return XmlReading::parseDocument (juce::String::fromUTF8 (static_cast<const char*> (data) + 8, textLength));
}

void SimpleSamplerComponentAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto state = parseStateBlock (data, sizeInBytes);
    if (state == nullptr)
        return;

    const juce::ScopedLock stateCall (hostStateLock);
    // The open editor's controls use the layouts that a restore replaces.
    resetEditor();
    ErrorInfo errors;
    restoreState (*state, errors);
    if (dataContainer->currentPatch != nullptr)
        rebuildEditor();

    for (auto& message : errors.messages)
        dataContainer->startupErrors.addUncoded (message);
    messageLog.write (errors.messages);
}

void SimpleSamplerComponentAudioProcessor::logMessagesTo (MessageLog::Writer writer)
{
    messageLog.setWriter (std::move (writer));
    messageLog.write (dataContainer->startupErrors.messages);
}

void SimpleSamplerComponentAudioProcessor::restoreState (const juce::XmlElement& state, ErrorInfo& errors)
{
    if (! state.getTagName().equalsIgnoreCase (stateTag))
    {
        errors.add (1630335906, "Not a valid xmlState: " + state.getTagName());
        return;
    }

    auto instrument = state.getStringAttribute ("instrument");
    if (instrument.isEmpty())
        return;

    auto patchName = state.getStringAttribute ("patch");
    applyStoredValues (state);
    restoreInstrument (instrument, patchName, errors);
    // Activation writes the patch's values; the user's saved ones win.
    applyStoredValues (state);

    if (dataContainer->sampleBin == nullptr)
    {
        currentInstrumentName = instrument;
        keptPatchName = patchName;
    }
}

void SimpleSamplerComponentAudioProcessor::applyStoredValues (const juce::XmlElement& state)
{
    for (auto* parameter : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
        {
            // A value that is not a finite number (a damaged state) keeps the parameter as it is.
            auto value = (float) XmlReading::doubleAttribute (state, withId->paramID, parameter->getValue());
            if (! std::isfinite (value))
                value = parameter->getValue();
            parameter->setValue (value);
            parameter->sendValueChangedMessageToListeners (value);
        }
}

void SimpleSamplerComponentAudioProcessor::restoreInstrument (const juce::String& instrument, const juce::String& patchName, ErrorInfo& errors)
{
    if (! loadInstrument (instrument, errors) && ! errors.error)
        return;
    if (errors.error)
    {
        freeInstrument();
        return;
    }

    if (patchName.isEmpty())
    {
        errors.add (1630335908, "Empty patch name");
        freeInstrument();
        return;
    }

    auto index = dataContainer->patchBank->getPatchDefinitionNdxByName (patchName.toStdString());
    if (index < 0)
        errors.add (1630335909, "Invalid patch ndx: " + juce::String (index));
    else
        restorePatch (index, errors);

    if (errors.error)
        freeInstrument();
}

// Activates the saved patch with the variations that the saved variation parameters name, each checked
// against the sound group its reference names.
void SimpleSamplerComponentAudioProcessor::restorePatch (int index, ErrorInfo& errors)
{
    auto& bank = *dataContainer->patchBank;
    auto& patch = bank.patches[(size_t) index];
    auto& p = dataContainer->parameters;
    const bool alreadyCurrent = dataContainer->currentPatch == &patch;
    auto checks = juce::jmin ((int) patch.soundGroupRefs.size(), PluginParameters::numSoundGroupVariations);
    std::vector<std::pair<int, int>> variationsToLoad;
    for (int i = 0; i < checks; ++i)
    {
        auto& ref = patch.soundGroupRefs[(size_t) i];
        auto* group = bank.findSoundGroup (ref.groupName);
        auto variation = roundedValue (*p.soundGroupVariation[(size_t) i]);
        if (group == nullptr)
            errors.add (1630339972, "Got a nullptr soundGroup");
        else if (variation < 1 || variation > (int) group->variations.size())
            errors.add (1630335903, "Got a nullptr sgVar");
        else if (group->variations[(size_t) variation - 1].name != ref.loadVariationName)
            variationsToLoad.emplace_back (i, variation);
    }

    if (! alreadyCurrent)
    {
        for (auto [i, variation] : variationsToLoad)
        {
            auto& ref = patch.soundGroupRefs[(size_t) i];
            ref.loadVariationName = bank.findSoundGroup (ref.groupName)->variations[(size_t) variation - 1].name;
        }
        setPatch (index, errors);
        return;
    }
    // The patch keeps playing; only the references whose saved variation differs load again.
    for (auto [i, variation] : variationsToLoad)
        loadSoundGroupVariation (i, variation, errors);
}

// ---- Instrument and patch activation ---------------------------------------------------------

bool SimpleSamplerComponentAudioProcessor::canShowProgressWindow() const
{
    return getActiveEditor() != nullptr && getActiveEditor()->isShowing();
}

bool SimpleSamplerComponentAudioProcessor::loadInstrument (const juce::String& name, ErrorInfo& errors)
{
    if (name == currentInstrumentName && dataContainer->sampleBin != nullptr)
        return true;

    freeInstrument();

    auto* entry = dataContainer->instrumentLibrary.findByName (name);
    if (entry == nullptr)
        return false;

    loadSampleBin (*entry, errors);
    if (errors.error)
        return false;

    currentInstrumentName = entry->name;
    return true;
}

void SimpleSamplerComponentAudioProcessor::freeInstrument()
{
    // The audio thread reads the sounds, the current patch and the key groups under the sampler's
    // lock, so all of them go in one locked step; voices stop first so that none keeps a sound whose
    // audio lives in the bin.
    {
        const juce::ScopedLock lock (sampler->getLock());
        stopAllVoicesAndClearSounds();
        dataContainer->currentPatch = nullptr;
        sampler->setKeyGroups (nullptr);
        dataContainer->patternPlayData.reset();
    }
    sampler->releaseRetiredSounds();  // their zones point into the bin
    streamBuffers.prepare ({}, sampler->getLock());
    currentInstrumentName = {};
    keptPatchName = {};
    measureRingAfterNoteOff();
    dataContainer->keyMap.reset();
    dataContainer->patterns.reset();
    dataContainer->uiConfigurations.reset();
    dataContainer->patchBank.reset();
    dataContainer->sampleBin.reset();
}

void SimpleSamplerComponentAudioProcessor::loadSampleBin (const Instrument& instrument, ErrorInfo& errors)
{
    dataContainer->sampleBin = std::make_unique<SampleBin>();
    dataContainer->sampleBin->read (instrument.path, instrument.isFolder, errors);
    if (errors.error)
        return;

    dataContainer->sampleBin->setPlaysPatterns (instrument.playsPatterns);
    loadPatchBank (errors);
    if (errors.error)
        return;

    readUIConfigurations (errors);
    if (errors.error)
        return;

    if (instrument.playsPatterns)
        readPatternFile (instrument, errors);
}

void SimpleSamplerComponentAudioProcessor::loadPatchBank (ErrorInfo& errors)
{
    auto* bin = dataContainer->sampleBin.get();
    if (bin == nullptr)
    {
        errors.add (1632660400, "SampleBin is not created.");
        return;
    }
    if (! bin->isReady())
    {
        errors.add (1632660401, "SampleBin is not ready.");
        return;
    }

    // The bin holds its setup document parsed, for both forms: reading a folder bin has just loaded
    // and checked setup.xml.
    auto bank = std::make_unique<PatchBank>();
    PatchBankConfigurator::readPatchBank (bin->getSetupRoot(), *bank, errors);
    dataContainer->patchBank = errors.error ? nullptr : std::move (bank);
}

void SimpleSamplerComponentAudioProcessor::readUIConfigurations (ErrorInfo& errors)
{
    auto* bin = dataContainer->sampleBin.get();
    if (bin == nullptr)
        errors.add (1632660839, "SampleBin is not created.");
    else if (! bin->isReady())
        errors.add (1632660840, "SampleBin is not ready.");
    else
        dataContainer->uiConfigurations = UIConfigurator::readUIConfigurations (bin->getUIRoot(), bin, errors);

    if (errors.error)
        dataContainer->uiConfigurations.reset();
}

void SimpleSamplerComponentAudioProcessor::readPatternFile (const Instrument& instrument, ErrorInfo& errors)
{
    // The pattern file is named after the bin: inside a bin folder, or directly in the library folder
    // for a packed bin. No file means no patterns, without a message.
    auto& bin = *dataContainer->sampleBin;
    auto fileName = bin.getName() + ".ptn";
    auto file = instrument.isFolder ? juce::File (bin.getFolderPath()).getChildFile (fileName)
                                    : juce::File (dataContainer->binsFolder).getChildFile (fileName);
    if (! file.existsAsFile())
        return;

    auto patterns = std::make_unique<PatternsDefinition>();
    patterns->filePath = file.getFullPathName();
    patterns->readFile (errors);
    dataContainer->patterns = std::move (patterns);
}

void SimpleSamplerComponentAudioProcessor::stopAllVoicesAndClearSounds()
{
    const juce::ScopedLock lock (sampler->getLock());
    for (int i = sampler->getNumVoices(); --i >= 0;)
        sampler->getVoice (i)->stopNote (0.0f, false);
    sampler->clearSounds();
}

void SimpleSamplerComponentAudioProcessor::resetSampler()
{
    const juce::ScopedLock lock (sampler->getLock());
    sampler->resetPerformanceState();
    dataContainer->hostTimeSigNumerator = 4.0;
    dataContainer->hostTimeSigDenominator = 4.0;
}

void SimpleSamplerComponentAudioProcessor::setPatch (int index, ErrorInfo& errors)
{
    const juce::MessageManagerLock messageLock;
    if (! messageLock.lockWasGained())
        return;
    if (dataContainer->sampleBin == nullptr || dataContainer->patchBank == nullptr)
        return;

    auto& bank = *dataContainer->patchBank;
    const bool validIndex = index >= 0 && index < (int) bank.patches.size();
    if (validIndex && dataContainer->currentPatch != nullptr && dataContainer->currentPatch->name == bank.patches[(size_t) index].name)
        return;

    {
        const juce::ScopedLock lock (sampler->getLock());
        stopAllVoicesAndClearSounds();
        resetSampler();
        dataContainer->currentPatch = nullptr;
        sampler->setKeyGroups (nullptr);
    }
    sampler->releaseRetiredSounds();  // every voice has stopped: their samples' use counts drop now
    if (! validIndex)
        return;

    auto& patch = bank.patches[(size_t) index];
    {
        const juce::ScopedLock lock (sampler->getLock());
        dataContainer->currentPatch = &patch;
    }

    if (! dataContainer->sampleBin->isReady())
    {
        errors.add (1632661707, "SampleBin is not ready setting patch.\n");
    }
    else
    {
        for (auto& sample : dataContainer->sampleBin->getSamples())
            if (sample->getUseCount() < 1)
            {
                sample->setData (nullptr);
                sample->setStreamReader (nullptr);
                sample->setUseCount (0);
            }

        // The samples load with these settings and the voices stream with them.
        streamBuffers.prepare (StreamingSettings::of (patch), sampler->getLock());

        setParametersFromPatch (patch);
        loadPatchSamples (errors);

        if (! errors.error)
        {
            auto voices = createVoices (patch.numVoices);  // before the lock: the audio thread never waits for them
            const juce::ScopedLock lock (sampler->getLock());
            dataContainer->patternPlayData.reset();
            if (auto* patterns = dataContainer->patterns.get())
                dataContainer->patternPlayData = std::make_unique<PatternPlayData> (patterns, &dataContainer->parameters, broadcasterHandler.get());
            resetSampler();
            sampler->setKeyGroups (&patch.keyGroups);
            sampler->clearVoices();
            for (auto& voice : voices)
                sampler->addVoice (voice.release());
        }
        if (! errors.error)
            dataContainer->keyMap.build();
    }

    writeParameter (*dataContainer->parameters.soundSet, 0.0f);

    if (errors.error)
    {
        const juce::ScopedLock lock (sampler->getLock());
        dataContainer->currentPatch = nullptr;
        sampler->setKeyGroups (nullptr);
    }
    measureRingAfterNoteOff();
}

void SimpleSamplerComponentAudioProcessor::setParametersFromPatch (const PatchDefinition& patch)
{
    auto& p = dataContainer->parameters;
    auto& bank = *dataContainer->patchBank;

    writeParameter (*p.dfd, patch.dfd ? 1.0f : 0.0f);
    writeParameter (*p.dfdPreloadFrames, (float) patch.preloadFrames);
    writeParameter (*p.dfdLoadFrames, (float) patch.loadFrames);
    writeParameter (*p.dfdLoadAtFramesLeft, (float) patch.loadAtFramesLeft);
    writeParameter (*p.gain, decibelsToGain (patch.gainDb));
    writeParameter (*p.pan, patch.pan);
    writeParameter (*p.tuneSt, (float) patch.tuneSt);
    writeParameter (*p.tune, patch.tune);
    writeParameter (*p.veloSens, patch.veloSens);
    for (int n = 0; n < PluginParameters::numLayerGains; ++n)
        writeParameter (*p.layerGainDb[(size_t) n], decibelsToGain (patch.layerGainsDb[(size_t) n]));

    // The variation parameters name the variation each reference loads.
    auto refs = juce::jmin ((int) patch.soundGroupRefs.size(), PluginParameters::numSoundGroupVariations);
    for (int i = 0; i < refs; ++i)
        writeParameter (*p.soundGroupVariation[(size_t) i], (float) loadedVariationNumber (bank, patch.soundGroupRefs[(size_t) i]));

    auto keyGroups = juce::jmin ((int) patch.keyGroups.size(), PluginParameters::numKeyGroups);
    for (int i = 0; i < keyGroups; ++i)
    {
        auto& group = patch.keyGroups[(size_t) i];
        auto k = (size_t) i;
        writeParameter (*p.kgMono[k], group.mono ? 1.0f : 0.0f);
        writeParameter (*p.kgGainDb[k], decibelsToGain (group.gainDb));
        writeParameter (*p.kgPan[k], group.pan);
        writeParameter (*p.kgTuneSt[k], (float) group.tuneSt);
        writeParameter (*p.kgTune[k], group.tuneCt);
        writeParameter (*p.kgBevel[k], group.bevel);
    }

    auto& envelope = patch.envelope;
    writeParameter (*p.offsetT, envelope.offsetTime);
    writeParameter (*p.attackT, envelope.attackTime);
    writeParameter (*p.holdT, envelope.holdTime);
    writeParameter (*p.decayT, envelope.decayTime);
    writeParameter (*p.releaseT, envelope.releaseTime);
    writeParameter (*p.sustainDb, decibelsToGain (envelope.sustainDb));
    writeParameter (*p.pressureMode, (float) patch.pressureMode);
    writeParameter (*p.pressureController, (float) patch.pressureController);
    writeParameter (*p.pitchWheelMode, (float) patch.pitchwheelMode);
    writeParameter (*p.pitchWheelRange, (float) patch.pitchwheelRangeSt);
    writeParameter (*p.pitchWheelRetriggerReleaseT, patch.pitchwheelReleaseTime);
    writeParameter (*p.pitchWheelRetriggerOffsetT, patch.pitchwheelOffsetTime);
    writeParameter (*p.pitchWheelRetriggerAttackT, patch.pitchwheelAttackTime);
    writeParameter (*p.legatoMode, (float) patch.legatoMode);
    writeParameter (*p.legatoReleaseT, patch.legatoReleaseTime);
    writeParameter (*p.legatoOffsetT, patch.legatoOffsetTime);
    writeParameter (*p.legatoAttackT, patch.legatoAttackTime);
    writeParameter (*p.ksRangeShift, 0.0f);
    writeParameter (*p.plRangeShift, 0.0f);
    writeParameter (*p.monoMode, patch.monophonic ? 1.0f : 0.0f);
}

void SimpleSamplerComponentAudioProcessor::loadPatchSamples (ErrorInfo& errors)
{
    auto& patch = *dataContainer->currentPatch;
    // The loading task reads at most the references that have variation parameters.
    auto refCount = (std::ptrdiff_t) juce::jmin<size_t> (patch.soundGroupRefs.size(), PluginParameters::numSoundGroupVariations);
    std::vector<SoundGroupRef> refs (patch.soundGroupRefs.begin(), patch.soundGroupRefs.begin() + refCount);
    SampleLoadJob job (*sampler, *dataContainer->sampleBin, streamBuffers.getSettings(), *dataContainer->patchBank, refs);

    switch (runSampleLoad (job, canShowProgressWindow()))
    {
        case SampleLoadOutcome::completed:
            break;
        case SampleLoadOutcome::cancelled:
            errors.add (1632661652, "Loading has been cancelled by user.\n");
            break;
        case SampleLoadOutcome::failed:
            errors.add (1632661705, "SampleBin is corrupted. Samples not loaded:\n\n" + juce::String::fromUTF8 (job.getMissingSamples().c_str()));
            break;
        case SampleLoadOutcome::outOfMemory:
            errors.add (1632661706, "Out of memory !  Try to free memory and reload.\n");
            break;
    }
}

std::vector<std::unique_ptr<Voice>> SimpleSamplerComponentAudioProcessor::createVoices (int count)
{
    // Room for the most velocity layers any sound of the bank has, so that a variation chosen later
    // plays all of its layers too.
    const int layers = juce::jlimit (1, Voice::defaultLayerCapacity, dataContainer->patchBank->maxVelocityLayers());
    std::vector<std::unique_ptr<Voice>> made;
    for (int i = 0; i < count; ++i)
        made.push_back (std::make_unique<Voice> (dataContainer.get(), &threadPool, &streamBuffers, layers));
    return made;
}

void SimpleSamplerComponentAudioProcessor::selectSoundGroupVariation (int refIndex, int variationNumber)
{
    ErrorInfo errors;
    if (! loadSoundGroupVariation (refIndex, variationNumber, errors))
        return;
    if (errors.error)
        sendError (errors, 0);
    else
        sendBroadcast (Broadcast::instrumentPageRebuilt);
}

bool SimpleSamplerComponentAudioProcessor::loadSoundGroupVariation (int refIndex, int variationNumber, ErrorInfo& errors)
{
    const juce::MessageManagerLock messageLock;
    auto* bank = dataContainer->patchBank.get();
    auto* patch = dataContainer->currentPatch;
    if (bank == nullptr || patch == nullptr || refIndex < 0 || refIndex >= (int) patch->soundGroupRefs.size())
        return false;

    auto& ref = patch->soundGroupRefs[(size_t) refIndex];
    auto* group = bank->findSoundGroup (ref.groupName);
    if (group == nullptr || variationNumber < 1 || variationNumber > (int) group->variations.size())
        return false;
    // The sounds of the variation loaded so far make way for those of the chosen one.
    ref.unloadVariationName = ref.loadVariationName;
    ref.loadVariationName = group->variations[(size_t) variationNumber - 1].name;
    const std::vector<SoundGroupRef> refs { ref };
    ref.unloadVariationName = {};

    auto* bin = dataContainer->sampleBin.get();
    if (bin != nullptr && bin->isReady())
    {
        SampleLoadJob job (*sampler, *bin, streamBuffers.getSettings(), *bank, refs);
        auto outcome = runSampleLoad (job, canShowProgressWindow());
        if (outcome == SampleLoadOutcome::cancelled)
            errors.add (1632661760, "Loading has been cancelled by user.\n");
        else if (outcome != SampleLoadOutcome::completed)
            errors.add (1632661761, "SampleBin is corrupted. Samples not loaded:\n\n" + juce::String::fromUTF8 (job.getMissingSamples().c_str()));
    }

    // Whatever came of the load, the old variation's sounds are gone: the parameter names the new one.
    if (refIndex < PluginParameters::numSoundGroupVariations)
        writeParameter (*dataContainer->parameters.soundGroupVariation[(size_t) refIndex], (float) variationNumber);
    measureRingAfterNoteOff();
    return true;
}

void SimpleSamplerComponentAudioProcessor::selectInstrument (const juce::String& name)
{
    resetEditor();
    ErrorInfo errors;
    if (! loadInstrument (name, errors) || errors.error)
    {
        if (! errors.error)
            errors.add (1632661770, "Instrument not found in the library: " + name);
        freeInstrument();
        sendError (errors, 1);
        return;
    }
    setPatch (0, errors);
    if (errors.error)
    {
        sendError (errors, 1);
        return;
    }
    rebuildEditor();
    sendBroadcast (Broadcast::instrumentPageRebuilt);
}

void SimpleSamplerComponentAudioProcessor::sendError (const ErrorInfo& errors, int kind)
{
    auto* broadcaster = broadcasterHandler->getBroadcaster (Broadcast::errorReport);
    broadcaster->firstInt = kind;
    broadcaster->error = errors.error;
    broadcaster->messages = errors.messages;
    broadcaster->sendChangeMessage();
    messageLog.write (errors.messages);
}

void SimpleSamplerComponentAudioProcessor::sendBroadcast (int index)
{
    broadcasterHandler->getBroadcaster (index)->sendChangeMessage();
}

void SimpleSamplerComponentAudioProcessor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* message = broadcasterHandler->find (source);
    if (message == nullptr)
        return;

    auto& keyboard = dataContainer->keyboardState;
    switch (message->messageType)
    {
        case Broadcast::keyboardNoteOn:
            keyboard.noteOn (1, message->firstInt, message->floatValue);
            return;
        case Broadcast::keyboardNoteOff:
            keyboard.noteOff (1, message->firstInt, message->floatValue);
            return;
        case Broadcast::keyboardAllNotesOff:
            keyboard.allNotesOff (1);
            return;
        case Broadcast::selectVariation:
        case Broadcast::selectPatch:
        case Broadcast::selectInstrument:
            break;
        default:
            return;
    }

    // A load shows a progress window whose message loop may deliver the next request before this
    // one is done; it waits its turn instead of changing the instrument under the running load.
    pendingRequests.push_back ({ message->messageType, *message });
    if (handlingRequests)
        return;
    handlingRequests = true;
    while (! pendingRequests.empty())
    {
        auto request = std::move (pendingRequests.front());
        pendingRequests.pop_front();
        handleRequest (request.type, request.payload);
    }
    handlingRequests = false;
}

// The requests are honoured whether an editor is open or not: the editor may be closed while its
// request waits, and nothing here depends on it beyond rebuilding it when it is there.
void SimpleSamplerComponentAudioProcessor::handleRequest (int type, const BroadcastPayload& request)
{
    switch (type)
    {
        case Broadcast::selectVariation:
            selectSoundGroupVariation (request.firstInt, request.secondInt);
            break;
        case Broadcast::selectPatch:
            selectPatchFromEditor (request.firstInt);
            break;
        case Broadcast::selectInstrument:
            if (request.text.isNotEmpty())
                selectInstrument (request.text);
            break;
        default:
            break;
    }
}

void SimpleSamplerComponentAudioProcessor::selectPatchFromEditor (int number)
{
    if (number <= 0)
        return;
    resetEditor();
    ErrorInfo errors;
    setPatch (number - 1, errors);
    if (errors.error)
    {
        sendError (errors, 0);
        return;
    }
    rebuildEditor();
    sendBroadcast (Broadcast::instrumentPageRebuilt);
}

juce::AudioProcessorEditor* SimpleSamplerComponentAudioProcessor::createEditor()
{
    if (editorFactory == nullptr)
        return nullptr;
    auto* editor = editorFactory (*this);
    if (auto* instrument = dynamic_cast<InstrumentEditor*> (editor))
        if (dataContainer->patchBank != nullptr && dataContainer->currentPatch != nullptr && dataContainer->uiConfigurations != nullptr)
            instrument->createDynamicUI();
    return editor;
}

// Looked up afresh every time: the host may close or open the editor while a load runs.
InstrumentEditor* SimpleSamplerComponentAudioProcessor::instrumentEditor() const
{
    return dynamic_cast<InstrumentEditor*> (getActiveEditor());
}

void SimpleSamplerComponentAudioProcessor::resetEditor()
{
    if (auto* editor = instrumentEditor())
        editor->reset();
}

void SimpleSamplerComponentAudioProcessor::rebuildEditor()
{
    if (auto* editor = instrumentEditor())
        editor->createDynamicUI();
}
