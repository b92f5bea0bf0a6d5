/*
 * Loads a patch's samples on a worker thread. run holds the sampler's sound lifetime lock for the
 * whole load. loadAll first retires the sounds of every variation being unloaded and counts the
 * sounds to load, then builds one Sound per definition. Each zone takes one use of its bin sample,
 * which is decoded on first use and freed by releaseUse when its last use goes. runSampleLoad runs
 * the job behind a progress window or on a plain thread and maps its flags to an outcome.
 */
#include "LoadSamplesTask.h"

#include "BinAudioFormat.h"
#include "FolderSampleFile.h"
#include "SampleBin.h"
#include "SampleBinSample.h"

#include "sampler/Sampler.h"
#include "sampler/Sound.h"

#include <limits>
#include <new>

namespace
{
// Pre-incremented in nextSoundId, so ids start at 1.
std::atomic<juce::int64> soundIdCounter { 0 };

// Drops one use of a bin sample; the last use frees its audio and its stream reader.
void releaseUse (SampleBinSample& sample)
{
    auto count = sample.getUseCount() - 1;
    // The stored count never goes below zero; a release at zero still clears the data and the
    // reader.
    sample.setUseCount (juce::jmax (0, count));
    if (count <= 0)
    {
        sample.setData (nullptr);
        sample.setStreamReader (nullptr);
    }
}

std::unique_ptr<juce::AudioBuffer<float>> decodeFile (juce::AudioFormatManager& formats, const juce::File& file)
{
    // The file may have changed since the bin was read: its claim is checked again before it is allocated.
    auto problem = FolderSampleFile::Problem::none;
    auto reader = FolderSampleFile::open (formats, file, problem);
    if (reader == nullptr)
        return nullptr;
    auto frames = (int) reader->lengthInSamples;
    auto buffer = std::make_unique<juce::AudioBuffer<float>> ((int) reader->numChannels, frames);
    reader->read (buffer.get(), 0, frames, 0, true, true);
    return buffer;
}

// The audio thread reads what the thread that loads it wrote; the sampler's lock, taken when the sound
// is added, orders those writes before any read.
class PlainLoadThread : public juce::Thread
{
public:
    explicit PlainLoadThread (SampleLoadJob& jobToRun) : juce::Thread ("Loading Samples"), job (jobToRun) {}

    void run() override
    {
        job.run ([this] { return threadShouldExit(); }, [] (double) {});
    }

private:
    SampleLoadJob& job;
};
}  // namespace

SampleLoadJob::SampleLoadJob (Sampler& s, SampleBin& b, const StreamingSettings& settings, PatchBank& pb,
                              const std::vector<SoundGroupRef>& r)
    : sampler (s), bin (b), streaming (settings), bank (pb), refs (r)
{
}

juce::int64 SampleLoadJob::nextSoundId()
{
    return ++soundIdCounter;
}

SoundGroupVariation* SampleLoadJob::findVariation (const juce::String& groupName, const juce::String& variationName)
{
    auto* group = bank.findSoundGroup (groupName);
    return group != nullptr ? group->findVariation (variationName) : nullptr;
}

void SampleLoadJob::unloadVariation (const SoundGroupRef& ref)
{
    // Sounds are matched by the soundId that loadSound stored in each definition. The sampler's
    // list is scanned from its end for each definition.
    auto* variation = findVariation (ref.groupName, ref.unloadVariationName);
    if (variation == nullptr)
        return;

    // Voices may still be playing these sounds: they are retired, not destroyed here. Only this
    // thread changes the sound list while the load runs, so it can be walked without the lock.
    for (auto& definition : variation->sounds)
        for (int i = sampler.getNumSounds(); --i >= 0;)
            if (auto* sound = dynamic_cast<Sound*> (sampler.getSound (i).get()); sound != nullptr && sound->soundId == definition.soundId)
                sampler.retireSound (i);
}

void SampleLoadJob::run (const std::function<bool()>& shouldStop, const std::function<void (double)>& progress)
{
    // The use counts and decoded data of the bin samples are this job's while it runs.
    const juce::ScopedLock lifetime (sampler.getSoundLifetimeLock());
    // A bad_alloc from any allocation in the load, decoded buffers included, ends the load here.
    // Sounds already added stay in the sampler.
    try
    {
        loadAll (shouldStop, progress);
    }
    catch (const std::bad_alloc&)
    {
        success = false;
        memoryExhausted = true;
    }
}

void SampleLoadJob::loadAll (const std::function<bool()>& shouldStop, const std::function<void (double)>& progress)
{
    soundsToLoad = 0;
    soundsLoaded = 0;
    missingSamples.clear();

    // All unloads happen before any load, and the total to load is known before the first progress
    // report.
    for (auto& ref : refs)
    {
        if (ref.groupName.isNotEmpty() && ref.unloadVariationName.isNotEmpty())
            unloadVariation (ref);
        if (ref.groupName.isNotEmpty() && ref.loadVariationName.isNotEmpty())
            if (auto* variation = findVariation (ref.groupName, ref.loadVariationName))
                soundsToLoad += (int) variation->sounds.size();
    }

    success = true;
    for (auto& ref : refs)
    {
        if (ref.groupName.isEmpty() || ref.loadVariationName.isEmpty())
            continue;
        auto* variation = findVariation (ref.groupName, ref.loadVariationName);
        if (variation == nullptr)
            continue;

        for (auto& definition : variation->sounds)
        {
            // A stop leaves the sounds loaded so far in the sampler, and runSampleLoad reports
            // cancelled rather than failed.
            if (shouldStop())
            {
                success = false;
                stopped = true;
                return;
            }
            // Progress is reported before each sound, so with 4 sounds the values are 0, 0.25, 0.5
            // and 0.75.
            progress (soundsToLoad > 0 ? (double) soundsLoaded / soundsToLoad : 0.0);
            loadSound (definition);
            ++soundsLoaded;
        }
    }
}

void SampleLoadJob::loadSound (SoundDefinition& definition)
{
    Sound::Ptr sound (new Sound (&definition, nextSoundId()));

    for (auto& layerDefinition : definition.velocityLayers)
    {
        auto& layer = sound->addVelocityLayer (std::make_unique<VelocityLayer> (layerDefinition.roundRobinType));
        // With round robin off only the first sample is used, and none when the list is empty.
        const auto samplesUsed = layerDefinition.roundRobinType == VelocityLayer::off
                                     ? juce::jmin<size_t> (1, layerDefinition.samples.size())
                                     : layerDefinition.samples.size();

        for (size_t i = 0; i < samplesUsed; ++i)
        {
            auto& loop = layerDefinition.samples[i];
            auto* binSample = bin.getSample (juce::String::fromUTF8 (loop.sample.c_str()));
            // A sample is decoded only while it has no data, so later sounds share the first
            // decode.
            if (binSample == nullptr || (binSample->getData() == nullptr && ! loadBinSample (*binSample)))
            {
                sound->valid = false;
                missingSamples += loop.sample + "\n";
                // Continuing rather than returning lets every missing sample of the sound be
                // recorded.
                continue;
            }

            auto zone = std::make_unique<Zone> (binSample, loop);
            zone->setAudio (binSample->getData(), binSample->getSampleRate(), binSample->getLengthInSamples(), binSample->isStreamed());
            zone->streamReader = binSample->shareStreamReader();
            // One use per zone: a sample placed in three zones counts 3 and is freed after the
            // third release.
            binSample->setUseCount (binSample->getUseCount() + 1);
            zone->onRelease = [binSample] { releaseUse (*binSample); };
            layer.addZone (std::move (zone));
        }
    }

    if (! sound->valid)
    {
        success = false;
        return;  // dropping the last reference releases the zones made so far
    }

    // Only a complete sound gets its id stored in the definition and enters the sampler.
    definition.soundId = sound->soundId;
    sampler.addSound (sound);
}

bool SampleLoadJob::shouldStream (const SampleBinSample& sample) const
{
    // Streams only samples longer than the preload plus two load blocks. With preload 32768 and
    // load 8192, a sample needs more than 49152 frames. The sum is taken in 64 bits.
    return streaming.enabled && streaming.preloadFrames > 0
           && (juce::int64) streaming.preloadFrames + 2 * (juce::int64) streaming.loadFrames < sample.getLengthInSamples();
}

bool SampleLoadJob::loadBinSample (SampleBinSample& sample)
{
    // Folder samples are decoded whole and never stream.
    if (sample.isFile())
    {
        // A folder sample that no format can open any more is treated as missing.
        auto decoded = decodeFile (bin.getFormatManager(), juce::File (sample.getFilePath()));
        if (decoded == nullptr)
            return false;
        sample.setData (std::move (decoded));
        return true;
    }

    BinAudioFormat format (&sample);
    int framesToLoad = sample.getLengthInSamples();
    sample.setStreamed (false);

    if (shouldStream (sample))
    {
        if (auto streamReader = format.createStreamReader (bin.getBinFile()))
        {
            sample.setStreamed (true);
            sample.setStreamReader (std::move (streamReader));
            // A streamed sample keeps only its first preloadFrames in memory; the stream reader
            // supplies the rest.
            framesToLoad = streaming.preloadFrames;
        }
    }

    auto buffer = std::make_unique<juce::AudioBuffer<float>> (sample.getNumChannels(), framesToLoad);
    // Cleared so that frames a reader does not fill stay silent. A sample whose reader cannot be
    // created is kept as silence and still counts as loaded.
    buffer->clear();
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (bin.getStream(), false));
    if (reader != nullptr)
        reader->read (buffer.get(), 0, framesToLoad, 0, true, sample.getNumChannels() == 2);
    sample.setData (std::move (buffer));
    return true;
}

LoadSamplesTaskV2_0::LoadSamplesTaskV2_0 (SampleLoadJob& jobToRun)
    : juce::ThreadWithProgressWindow ("Loading Samples", true, false, 10000, {}, nullptr), job (jobToRun)
{
}

void LoadSamplesTaskV2_0::run()
{
    job.run ([this] { return threadShouldExit(); }, [this] (double progress) { setProgress (progress); });
}

SampleLoadOutcome runSampleLoad (SampleLoadJob& job, bool showWindow)
{
    if (showWindow)
    {
        LoadSamplesTaskV2_0 task (job);
        // A false runThread result is reported as cancelled without looking at the job's flags.
        if (! task.runThread())
            return SampleLoadOutcome::cancelled;
    }
    else
    {
        PlainLoadThread thread (job);
        thread.startThread();
        thread.waitForThreadToExit (-1);
    }

    if (job.outOfMemory())
        return SampleLoadOutcome::outOfMemory;
    if (job.wasStopped())
        return SampleLoadOutcome::cancelled;
    return job.succeeded() ? SampleLoadOutcome::completed : SampleLoadOutcome::failed;
}
