#include "PluginProcessor.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace
{
constexpr int expectedEventsPerBlock = 2048;
constexpr int expectedMidiBytesPerBlock = 2048 * 4;
} // namespace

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

    sampler = std::make_unique<Sampler> (dataContainer.get(), broadcasterHandler.get());

    std::srand (static_cast<unsigned> (std::time (nullptr)));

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
}

SimpleSamplerComponentAudioProcessor::~SimpleSamplerComponentAudioProcessor()
{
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
    return std::numeric_limits<double>::max();
}

const juce::String SimpleSamplerComponentAudioProcessor::getProgramName (int index)
{
    auto* bank = dataContainer->patchBank.get();
    if (bank != nullptr && index >= 0 && index < static_cast<int> (bank->patches.size()))
        return juce::String::fromUTF8 (bank->patches[(size_t) index].name.c_str());
    return {};
}

bool SimpleSamplerComponentAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (! layouts.inputBuses.isEmpty() && layouts.inputBuses.getReference (0).size() > 0)
        return false;
    if (layouts.outputBuses.size() != 1 && layouts.outputBuses.size() != numOutputBuses)
        return false;
    for (auto& bus : layouts.outputBuses)
        if (bus.size() != 2)
            return false;
    return true;
}

void SimpleSamplerComponentAudioProcessor::prepareToPlay (double sampleRate, int)
{
    sampler->setCurrentPlaybackSampleRate (sampleRate);
    dataContainer->keyboardState.reset();
    eventOrder.reserve (expectedEventsPerBlock);
    orderedMidi.ensureSize (expectedMidiBytesPerBlock);
}

void SimpleSamplerComponentAudioProcessor::releaseResources()
{
    dataContainer->keyboardState.reset();
}

void SimpleSamplerComponentAudioProcessor::pointBusBuffersAtHostChannels (juce::AudioBuffer<float>& buffer)
{
    const int numPairs = juce::jmin (buffer.getNumChannels() / 2, static_cast<int> (outputBusBuffers.size()));
    int firstChannel = 0;
    for (int j = 0; j < numPairs; ++j)
    {
        if (firstChannel + 1 < buffer.getNumChannels())
        {
            float* channels[] = { buffer.getWritePointer (firstChannel), buffer.getWritePointer (firstChannel + 1) };
            outputBusBuffers[(size_t) j]->setDataToReferTo (channels, 2, buffer.getNumSamples());
        }
        else
        {
            outputBusBuffers[(size_t) j]->setSize (0, 0);
        }
        firstChannel += getChannelCountOfBus (false, j);
    }
}

void SimpleSamplerComponentAudioProcessor::storeBlockTempo (int numSamples)
{
    blockTempo.sampleRate = getSampleRate();
    blockTempo.bpm = positionInfo.getBpm().orFallback (120.0);
    blockTempo.samplesPerQuarter = blockTempo.sampleRate * 60.0 / blockTempo.bpm;
    blockTempo.quartersPerBlock = blockTempo.bpm * numSamples / (blockTempo.sampleRate * 60.0);
    blockTempo.ppqPosition = positionInfo.getPpqPosition().orFallback (0.0);
    blockTempo.isPlaying = positionInfo.getIsPlaying();
}

void SimpleSamplerComponentAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();

    if (auto* playHead = getPlayHead())
        if (auto position = playHead->getPosition())
            positionInfo = *position;

    buffer.clear();
    pointBusBuffersAtHostChannels (buffer);
    const int numBuses = juce::jmin (buffer.getNumChannels() / 2, static_cast<int> (outputBusBuffers.size()));

    dataContainer->keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);

    if (auto signature = positionInfo.getTimeSignature())
    {
        dataContainer->hostTimeSigNumerator = signature->numerator;
        dataContainer->hostTimeSigDenominator = signature->denominator;
    }

    if (dataContainer->patternPlayData == nullptr)
    {
        sampler->processNextBlockMultiOut (outputBusBuffers, numBuses, midi, numSamples);
        midi.clear();
        return;
    }

    storeBlockTempo (numSamples);
    // The pattern player will consume its control keys here and add its notes to the same buffer.
    orderedMidi.clear();
    for (auto& event : eventOrder.order (midi, numSamples, dataContainer->keyMap))
        orderedMidi.addEvent (event.metadata.data, event.metadata.numBytes, event.samplePosition());

    sampler->processNextBlockMultiOut (outputBusBuffers, numBuses, orderedMidi, numSamples);
    midi.clear();
}

void SimpleSamplerComponentAudioProcessor::getStateInformation (juce::MemoryBlock&) {}

void SimpleSamplerComponentAudioProcessor::setStateInformation (const void*, int) {}

void SimpleSamplerComponentAudioProcessor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* message = broadcasterHandler->find (source);
    if (message == nullptr)
        return;

    auto& keyboard = dataContainer->keyboardState;
    switch (message->messageType)
    {
        case 17:
            keyboard.noteOn (1, message->firstInt, message->floatValue);
            break;
        case 18:
            keyboard.noteOff (1, message->firstInt, message->floatValue);
            break;
        case 19:
            keyboard.allNotesOff (1);
            break;
        default:
            break;
    }
}
