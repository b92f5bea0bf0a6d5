/*
 * Turns MIDI events into voice starts and stops and renders every voice into the output bus it
 * selects. processNextBlockMultiOut splits each block at events and hands them to the synthesiser,
 * which calls back the overridden note, wheel and controller handlers, all under its lock; every
 * voice plays on channel 1 whatever channel an event came on. A note-on shifts the key, cuts
 * voices for mono mode, mono key groups and re-struck layers, then starts one voice per matching
 * sound. Held keys, wheel step and pressure, shared by the handlers, drive hammer-pull replays,
 * semitone retriggers and pick-up.
 */
#include "Sampler.h"

#include "EngineState.h"
#include "PerformanceModes.h"
#include "Sound.h"
#include "Voice.h"

#include "definitions/KeyGroupDefinition.h"
#include "definitions/KeyswitchDefinition.h"
#include "definitions/PatchDefinition.h"
#include "definitions/SoundDefinition.h"

#include <cmath>

namespace
{
// Shortest split of a block between MIDI events after the first split; events closer than this are
// handled early instead, in processNextBlockMultiOut.
constexpr int minimumSubBlockSamples = 32;
// Centre of the 14-bit pitch wheel range 0 to 16383, meaning no bend.
constexpr int wheelCentre = 8192;
}  // namespace

Sampler::Sampler (EngineState* container)
    : dataContainer (container), keySwitchHandler (container), keyGroupHandler (container)
{
    // Stealing lets startSound and retrigger take a sounding voice when none is free; the
    // non-strict 32-sample minimum governs blocks rendered through the synthesiser's own loop.
    setNoteStealingEnabled (true);
    setMinimumRenderingSubdivisionSize (minimumSubBlockSamples, false);
}

Voice* Sampler::addVoice (Voice* newVoice)
{
    const juce::ScopedLock sl (lock);
    // One more slot per added voice keeps retriggerList's capacity at least the voice count, so
    // retrigger can copy every sounding voice with push_back and never reallocate on the audio
    // thread.
    retriggerList.reserve ((size_t) voices.size() + 1);
    return static_cast<Voice*> (juce::Synthesiser::addVoice (newVoice));
}

void Sampler::setKeyGroups (const std::vector<KeyGroupDefinition>* groups)
{
    const juce::ScopedLock sl (lock);
    keyGroupHandler.setKeyGroups (groups);
}

void Sampler::retireSound (int index)
{
    // The lifetime lock comes before the synthesiser's lock, the order the header sets for every
    // holder of both. The retired array keeps a reference, so removeSound cannot destroy the sound
    // while a voice still plays it; an index with no sound does nothing.
    const juce::ScopedLock lifetime (soundLifetimeLock);
    const juce::ScopedLock sl (lock);
    if (auto sound = getSound (index))
    {
        retiredSounds.add (sound);
        removeSound (index);
    }
}

void Sampler::releaseRetiredSounds()
{
    const juce::ScopedLock lifetime (soundLifetimeLock);
    destroyUnplayedRetiredSounds();
}

void Sampler::tryReleaseRetiredSounds()
{
    // A try-lock: while a sample load holds the lifetime lock this returns at once and leaves the
    // sounds for a later call.
    const juce::ScopedTryLock lifetime (soundLifetimeLock);
    if (lifetime.isLocked())
        destroyUnplayedRetiredSounds();
}

int Sampler::getNumRetiredSounds() const
{
    const juce::ScopedLock lifetime (soundLifetimeLock);
    return retiredSounds.size();
}

// Counting down keeps the remaining indices valid as entries are removed; dropping the last
// reference destroys the sound here, on the calling thread.
void Sampler::destroyUnplayedRetiredSounds()
{
    // A retired sound is out of the sampler, so no voice can start it again: once the array holds
    // its only reference, no voice will ever read it.
    for (int i = retiredSounds.size(); --i >= 0;)
        if (retiredSounds.getObjectPointerUnchecked (i)->getReferenceCount() == 1)
            retiredSounds.remove (i);
}

void Sampler::resetPerformanceState()
{
    const juce::ScopedLock sl (lock);
    // Everything a patch change could leave stale returns to rest: no pressure, wheel centred with
    // zero semitones applied, sound set 0 and no held keys.
    pressureValue = 0;
    previousPressureValue = 0;
    lastPitchWheel = wheelCentre;
    pitchWheelSemitones = 0;
    appliedPitchWheelSemitones = 0;
    currentSoundSet = 0;
    heldNotes.clear();
    // The synthesiser's per-channel wheel memory is centred too, so voices started next begin
    // unbent.
    for (auto& value : lastPitchWheelValues)
        value = wheelCentre;
}

Voice* Sampler::voiceAt (int index) const
{
    // Unchecked cast: relies on every voice having been added through addVoice as a Voice.
    return static_cast<Voice*> (voices.getUnchecked (index));
}

bool Sampler::hasPatch() const
{
    // Without a container, a current patch and a bound gain parameter, noteOn and noteOff drop
    // their events.
    return dataContainer != nullptr && dataContainer->currentPatch != nullptr && dataContainer->parameters.gain != nullptr;
}

float Sampler::curvedVelocity (float velocity) const
{
    // Raises the velocity to the curve parameter: 0.5 with curve 2 gives 0.25, with curve 1 stays
    // 0.5.
    return std::pow (velocity, plainValue (*dataContainer->parameters.veloCurve));
}

int Sampler::shiftedKey (int note) const
{
    // Subtracts the play-range shift and clamps to the MIDI range: note 60 with shift 12 gives 48,
    // note 5 with shift 12 gives 0 instead of -7.
    return juce::jlimit (0, 127, note - roundedValue (*dataContainer->parameters.plRangeShift));
}

void Sampler::noteOn (int, int note, float velocity)
{
    const juce::ScopedLock sl (lock);
    if (! hasPatch())
        return;

    const auto& p = dataContainer->parameters;
    const float v = curvedVelocity (velocity);
    // The sound set is read back from its parameter on every note-on, so a keyswitch's choice
    // lasts only because handleKeySwitchPress writes it into that parameter.
    currentSoundSet = roundedValue (*p.soundSet);

    // Keys of the keyswitch range switch and never sound, with or without a definition.
    if (keySwitchHandler.isKeySwitchKey (note))
    {
        handleKeySwitchPress (note);
        return;
    }

    // The raw key and velocity are kept, as the hammer-pull replay feeds them back into noteOn; a
    // key already held is not added twice.
    heldNotes.add (note, velocity);
    // Bumped before any voice starts, so releaseSameLayerVoices can tell this note-on's voices
    // from older ones.
    ++noteOnSerial;
    const int key = shiftedKey (note);
    const auto* monoKeyGroup = keyGroupHandler.getMonoKeyGroup (key);
    // Previous notes are cut before the new voices start, so the cut never hits them; the count
    // returned later decides whether the new voices get legato times.
    int cut = cutPreviousNotes (monoKeyGroup, modeOf<LegatoMode> (*p.legatoMode) != LegatoMode::off);
    const bool monoMode = isOn (*p.monoMode);

    // Each sound that plays the shifted key in the current sound set gets its own voice, so
    // layered sounds of one key start together. Same-layer releases add to cut, so in legato mode
    // a re-struck key also starts with legato times; a zero curved velocity still releases the old
    // voices.
    for (int i = sounds.size(); --i >= 0;)
    {
        // The cast yields null for a sound of another type, which playsKey then rejects.
        auto* sound = dynamic_cast<Sound*> (sounds.getObjectPointerUnchecked (i));
        if (! playsKey (sound, key))
            continue;

        // A re-struck key releases its sounding voice of the same layer first, but never a voice this
        // note-on has just started for another sound on that layer.
        if (! monoMode)
            cut += releaseSameLayerVoices (key, sound->definition->layer);

        // A velocity the curve turned into nothing starts nothing; no voice is taken for it.
        if (v > 0.0f)
            startSound (*sound, key, v, monoKeyGroup, cut);
    }
}

int Sampler::releaseSameLayerVoices (int key, int layer)
{
    int released = 0;
    for (int j = 0; j < voices.size(); ++j)
    {
        auto* voice = voiceAt (j);
        // A voice matches on the shifted key it was started with, the layer and a serial from an
        // earlier note-on; it tails off, and each match counts toward the caller's cut.
        if (voice->isPlayingChannel (samplerChannel) && voice->getCurrentlyPlayingNote() == key
            && voice->soundLayer == layer && voice->noteOnSerial != noteOnSerial)
        {
            voice->stopNote (1.0f, true);
            ++released;
        }
    }
    return released;
}

int Sampler::cutPreviousNotes (const KeyGroupDefinition* monoKeyGroup, bool legato)
{
    const auto& p = dataContainer->parameters;
    int cut = 0;

    // Mono mode stops every voice on the sampler channel, whatever its key group, and each one
    // counts as cut.
    if (isOn (*p.monoMode))
    {
        for (int j = 0; j < voices.size(); ++j)
        {
            auto* voice = voiceAt (j);
            if (! voice->isPlayingChannel (samplerChannel))
                continue;
            if (legato)
            {
                // Legato swaps the voice's release for the legato release time and lets it tail
                // off; without legato the voice stops at once with no tail.
                voice->releaseOverride = plainValue (*p.legatoReleaseT);
                voice->stopNote (1.0f, true);
            }
            else
            {
                voice->stopNote (1.0f, false);
            }
            ++cut;
        }
        return cut;
    }

    // Outside mono mode only a key in a mono key group cuts anything.
    if (monoKeyGroup == nullptr)
        return 0;

    for (int j = 0; j < voices.size(); ++j)
    {
        auto* voice = voiceAt (j);
        // Key groups match by definition address, so only voices started in this very group are
        // cut.
        if (! voice->isPlayingChannel (samplerChannel) || voice->monoKeyGroup != monoKeyGroup)
            continue;
        // These voices always tail off but count as cut only under legato, so without legato the
        // new voice gets no legato times.
        if (legato)
        {
            voice->releaseOverride = plainValue (*p.legatoReleaseT);
            ++cut;
        }
        voice->stopNote (1.0f, true);
    }
    return cut;
}

void Sampler::startSound (Sound& sound, int key, float velocity, const KeyGroupDefinition* monoKeyGroup, int cut)
{
    const auto& p = dataContainer->parameters;
    // Stealing is allowed; a null result, with nothing free and nothing to steal, skips this sound
    // without error.
    auto* voice = static_cast<Voice*> (findFreeVoice (&sound, samplerChannel, key, true));
    if (voice == nullptr)
        return;

    voice->resetForNote();
    voice->noteOnSerial = noteOnSerial;
    keyGroupHandler.applyKeyGroups (*voice, key);
    voice->noteActive = true;
    voice->keyNote = key;
    voice->soundLayer = sound.definition->layer;
    voice->velocity = velocity;
    voice->sound = &sound;
    voice->monoKeyGroup = monoKeyGroup;

    // Legato offset and attack apply only when this note-on cut or released at least one voice and
    // a legato mode is on.
    if (cut > 0 && modeOf<LegatoMode> (*p.legatoMode) != LegatoMode::off)
    {
        voice->offsetOverride = plainValue (*p.legatoOffsetT);
        voice->attackOverride = plainValue (*p.legatoAttackT);
    }

    const auto wheelMode = modeOf<PitchWheelMode> (*p.pitchWheelMode);
    // In semitone-retrigger mode the pitch follows the wheel's current step while the key stays
    // the note number: key 60 with the wheel at +2 plays from 62 but is still released by key 60.
    voice->playNote = wheelMode == PitchWheelMode::semitoneRetrigger ? key + pitchWheelSemitones : key;
    // Controller value scaled to 0..1: 64 gives about 0.504.
    voice->pressure = (float) pressureValue / 127.0f;
    startVoice (voice, &sound, samplerChannel, key, velocity);

    // The new voice bends like the ones already sounding.
    if (wheelMode == PitchWheelMode::continuous)
        juce::Synthesiser::handlePitchWheel (samplerChannel, lastPitchWheel);
    else if (wheelMode == PitchWheelMode::semitones)
        juce::Synthesiser::handlePitchWheel (samplerChannel, quantisedWheel (pitchWheelSemitones));
}

void Sampler::handleKeySwitchPress (int note)
{
    // Only keys with a definition act; other keys in the keyswitch range were already swallowed by
    // noteOn.
    const auto* keyswitch = keySwitchHandler.getKeySwitchDefinition (note);
    if (keyswitch == nullptr)
        return;

    auto& p = dataContainer->parameters;
    switch (keyswitch->type)
    {
        case KeyswitchDefinition::soundSet:
            // Clamped to 0..127 and written to the parameter, since noteOn reloads the sound set
            // from it before every note.
            currentSoundSet = juce::jlimit (0, 127, keyswitch->parameter);
            writeParameter (*p.soundSet, (float) currentSoundSet);
            break;
        // Legato keyswitches select their own mode on press, permanent or not; a permanent one
        // stays in force after release.
        case KeyswitchDefinition::simpleLegato:
        case KeyswitchDefinition::hammerPull:
        {
            const auto mode = keyswitch->type == KeyswitchDefinition::hammerPull ? LegatoMode::hammerPull : LegatoMode::simple;
            // The mode goes in as its item index, which modeOf rounds back.
            writeParameter (*p.legatoMode, (float) (int) mode);
            break;
        }
        default:
            break;
    }
}

void Sampler::handleKeySwitchRelease (int note)
{
    const auto* keyswitch = keySwitchHandler.getKeySwitchDefinition (note);
    // Permanent keyswitches keep their effect on release; others undo it: sound set back to 0, or
    // legato off.
    if (keyswitch == nullptr || keyswitch->permanent)
        return;

    auto& p = dataContainer->parameters;
    switch (keyswitch->type)
    {
        case KeyswitchDefinition::soundSet:
            currentSoundSet = 0;
            writeParameter (*p.soundSet, 0.0f);
            break;
        case KeyswitchDefinition::simpleLegato:
        case KeyswitchDefinition::hammerPull:
            writeParameter (*p.legatoMode, (float) (int) LegatoMode::off);
            break;
        default:
            break;
    }
}

void Sampler::noteOff (int, int note, float velocity, bool allowTailOff)
{
    const juce::ScopedLock sl (lock);
    if (! hasPatch())
        return;

    const auto& p = dataContainer->parameters;
    const float v = curvedVelocity (velocity);

    if (keySwitchHandler.isKeySwitchKey (note))
    {
        handleKeySwitchRelease (note);
        juce::Synthesiser::noteOff (samplerChannel, note, v, allowTailOff);
        return;
    }

    // Voices were started with the shifted key, so the note-off must use it too to find them.
    const int key = shiftedKey (note);
    const auto* monoKeyGroup = keyGroupHandler.getMonoKeyGroup (key);

    // Hammer-pull: releasing the newest held key of a mono key group plays the group's previous
    // held key again (the released key's voice is cut by that note-on). Only keys of the same
    // group count, so a key elsewhere on the keyboard is never restarted and the released key
    // always ends.
    if (monoKeyGroup != nullptr && modeOf<LegatoMode> (*p.legatoMode) == LegatoMode::hammerPull)
    {
        // releasedIndex is the first entry of the released key; newestOtherIndex is the last held
        // entry of another key whose shifted key lies in the group. With group keys held as 60,
        // 62, 64, releasing 64 gives 2 and 1, so 62 plays again; releasing 62 instead gives 1 and
        // 2, and it just ends.
        int releasedIndex = -1, newestOtherIndex = -1;
        for (int i = 0; i < heldNotes.size(); ++i)
        {
            const int held = heldNotes[i].note;
            if (held == note)
            {
                if (releasedIndex < 0)
                    releasedIndex = i;
            }
            else if (monoKeyGroup->containsKey (shiftedKey (held)))
            {
                newestOtherIndex = i;
            }
        }

        bool wasNewest = false;
        heldNotes.remove (note, wasNewest);
        // newestOtherIndex below releasedIndex means the released key was the group's newest, and
        // removing a later entry leaves that index pointing at the same key.
        if (releasedIndex >= 0 && newestOtherIndex >= 0 && newestOtherIndex < releasedIndex)
        {
            const auto previous = heldNotes[newestOtherIndex];
            // The critical section is re-entrant, so this nested noteOn may take it again; the
            // replayed key is already held, so its add leaves the stack unchanged.
            noteOn (samplerChannel, previous.note, previous.velocity);
            return;
        }
    }
    else
    {
        bool wasNewest = false;
        heldNotes.remove (note, wasNewest);
    }

    // Curved velocity and shifted key, on the sampler channel where every voice plays.
    juce::Synthesiser::noteOff (samplerChannel, key, v, allowTailOff);
}

void Sampler::allNotesOff (int midiChannel, bool allowTailOff)
{
    const juce::ScopedLock sl (lock);
    heldNotes.clear();
    // Positive channels map to the sampler channel; 0 or less passes unchanged.
    juce::Synthesiser::allNotesOff (midiChannel > 0 ? samplerChannel : midiChannel, allowTailOff);
}

int Sampler::quantisedWheel (int semitones) const
{
    // Clamped to at least 1 so a zero range cannot divide by zero.
    const int range = juce::jmax (1, roundedValue (*dataContainer->parameters.pitchWheelRange));
    // Maps a semitone step back to a wheel value, scaling by 8192 below centre and 8191 above so
    // the full range reaches both ends: with range 2, -2 gives 0, +1 gives 12287 (12287.5
    // truncated) and +2 gives 16383.
    const float value = semitones < 0 ? (float) semitones * 8192.0f / (float) range + 8192.0f
                                      : (float) semitones * 8191.0f / (float) range + 8192.0f;
    return (int) value;
}

void Sampler::handlePitchWheel (int, int wheelValue)
{
    const juce::ScopedLock sl (lock);
    // Stored before any check, so startSound can re-apply the latest continuous bend even when it
    // arrived without a patch.
    lastPitchWheel = wheelValue;
    if (dataContainer == nullptr || dataContainer->parameters.pitchWheelMode == nullptr)
        return;

    const auto& p = dataContainer->parameters;
    const auto mode = modeOf<PitchWheelMode> (*p.pitchWheelMode);
    if (mode == PitchWheelMode::continuous)
    {
        // Kept for the sampler channel, where every voice plays, so voices the synthesiser starts
        // later begin from this bend.
        lastPitchWheelValues[samplerChannel - 1] = wheelValue;
        juce::Synthesiser::handlePitchWheel (samplerChannel, wheelValue);
        return;
    }
    if (mode != PitchWheelMode::semitones && mode != PitchWheelMode::semitoneRetrigger)
        return;

    // Normalises to -1..1 with the same asymmetric scale, then truncates toward zero: range 12
    // with wheel 12288 gives 6, wheel 4096 gives -6, wheel 16383 gives 12.
    const float x = wheelValue < wheelCentre ? (float) (wheelValue - wheelCentre) / 8192.0f
                                             : (float) (wheelValue - wheelCentre) / 8191.0f;
    const int semitones = (int) (x * (float) roundedValue (*p.pitchWheelRange));
    // The step is stored even when unchanged, so startSound always sees the current one; only a
    // move to a new step bends or retriggers.
    pitchWheelSemitones = semitones;
    if (semitones == appliedPitchWheelSemitones)
        return;

    if (mode == PitchWheelMode::semitones)
        juce::Synthesiser::handlePitchWheel (samplerChannel, quantisedWheel (semitones));
    else
        retrigger (semitones);
    appliedPitchWheelSemitones = semitones;
}

bool Sampler::playsKey (Sound* sound, int key) const
{
    return sound != nullptr && sound->valid && sound->definition != nullptr && sound->appliesToNote (key)
           && sound->definition->soundSet == currentSoundSet && sound->appliesToChannel (samplerChannel);
}

bool Sampler::anySoundPlays (int key) const
{
    // True when any sound would start for the key; retrigger uses it to drop targets outside every
    // sound's range or sound set.
    for (int i = sounds.size(); --i >= 0;)
        if (playsKey (dynamic_cast<Sound*> (sounds.getObjectPointerUnchecked (i)), key))
            return true;
    return false;
}

void Sampler::retrigger (int semitones)
{
    const auto& p = dataContainer->parameters;

    // The sounding notes stop quickly and start again a semitone step away. The list has room
    // for every voice (reserved when voices are added), so collecting never allocates.
    retriggerList.clear();
    // Only held notes restart: voices without a key, already releasing, or whose key is up are
    // left alone.
    for (int j = 0; j < voices.size(); ++j)
    {
        auto* voice = voiceAt (j);
        if (! voice->isPlayingChannel (samplerChannel) || voice->getCurrentlyPlayingNote() < 0
            || voice->isReleasing() || voice->isPlayingButReleased())
            continue;
        if (retriggerList.size() >= retriggerList.capacity())
            break;

        // The voice's NoteSetup part is copied before its release override is changed, so the
        // restart gets the original settings.
        retriggerList.push_back (*voice);
        voice->releaseOverride = plainValue (*p.pitchWheelRetriggerReleaseT);
        voice->stopNote (1.0f, true);
    }

    for (const auto& saved : retriggerList)
    {
        // semitones is the wheel's absolute step, added to the saved key rather than the previous
        // pitch: key 60 restarts at 61 for step 1 and at 62 when the wheel reaches 2; key 127
        // moved up two gives 129, which no sound plays.
        const int note = saved.keyNote + semitones;
        // A sound taken out of the sampler meanwhile (a variation change) is never started again:
        // its retirement relies on that.
        if (saved.sound == nullptr || ! sounds.contains (saved.sound) || ! anySoundPlays (note))
            continue;

        auto* voice = static_cast<Voice*> (findFreeVoice (saved.sound, samplerChannel, note, true));
        if (voice == nullptr)
            continue;

        voice->resetForNote();
        // Restores everything the first start set up, then moves the pitch and sets the retrigger
        // offset and attack; the release override comes back as it was before this stop.
        static_cast<NoteSetup&> (*voice) = saved;
        voice->playNote = note;
        voice->offsetOverride = plainValue (*p.pitchWheelRetriggerOffsetT);
        voice->attackOverride = plainValue (*p.pitchWheelRetriggerAttackT);
        voice->pressure = (float) pressureValue / 127.0f;
        // The saved key stays the voice's note, so the note-off of the held key still finds it.
        startVoice (voice, saved.sound, samplerChannel, saved.keyNote, saved.velocity);
    }
}

void Sampler::handleController (int midiChannel, int controllerNumber, int controllerValue)
{
    const juce::ScopedLock sl (lock);
    // Without a container or a pressure-mode parameter the mode falls back to velocity, and the ||
    // below stops before p is read.
    const PluginParameters* p = dataContainer != nullptr ? &dataContainer->parameters : nullptr;
    const auto mode = p != nullptr && p->pressureMode != nullptr ? modeOf<PressureMode> (*p->pressureMode) : PressureMode::velocity;

    // In velocity mode, and for every other controller, the event goes to the synthesiser on the
    // sampler channel.
    if (mode == PressureMode::velocity || controllerNumber != roundedValue (*p->pressureController))
    {
        juce::Synthesiser::handleController (midiChannel > 0 ? samplerChannel : midiChannel, controllerNumber, controllerValue);
        return;
    }

    // Stored before the voice loop so voices started later read the new pressure in startSound and
    // retrigger.
    pressureValue = controllerValue;
    const float pressure = (float) controllerValue / 127.0f;
    // The direction decides from which side a pick-up voice must reach its note-on velocity; an
    // unchanged value counts as falling.
    const bool rising = previousPressureValue < pressureValue;

    for (int j = 0; j < voices.size(); ++j)
    {
        auto* voice = voiceAt (j);
        // Channel 0 or less reaches every voice with a sound; a positive channel only those on the
        // sampler channel.
        if (voice->getCurrentSound() == nullptr || (midiChannel >= 1 && ! voice->isPlayingChannel (samplerChannel)))
            continue;

        // Pick-up: a voice follows only once the controller has reached its note-on velocity.
        if (mode == PressureMode::pickUp && ! voice->pickedUp)
        {
            // With note-on velocity 0.6 and rising pressure, 70 (0.55) is ignored, 80 (0.63) picks
            // the voice up, and from then on it follows every value.
            const bool reached = rising ? pressure >= voice->noteOnVelocity : pressure <= voice->noteOnVelocity;
            if (! reached)
                continue;
            voice->pickedUp = true;
        }

        voice->pressure = pressure;
        voice->calcVelocityLayers (pressure);
    }

    // Remembered after the loop, so the next event's direction compares against this one.
    previousPressureValue = pressureValue;
}

juce::SynthesiserVoice* Sampler::findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int, int midiNoteNumber) const
{
    // The synthesiser's own heuristics (oldest first; protect the lowest and the highest held
    // notes), found by linear scans instead of sorting the candidates for every voice.
    juce::SynthesiserVoice* low = nullptr;
    juce::SynthesiserVoice* top = nullptr;
    // Among voices that can play the sound and are not released, the lowest and highest notes are
    // found for protection; with a single candidate only that one is protected.
    for (auto* voice : voices)
    {
        if (! voice->canPlaySound (soundToPlay) || voice->isPlayingButReleased())
            continue;
        const int note = voice->getCurrentlyPlayingNote();
        if (low == nullptr || note < low->getCurrentlyPlayingNote())
            low = voice;
        if (top == nullptr || note > top->getCurrentlyPlayingNote())
            top = voice;
    }
    if (top == low)
        top = nullptr;

    auto oldest = [this, soundToPlay] (auto&& accepts) -> juce::SynthesiserVoice* {
        juce::SynthesiserVoice* found = nullptr;
        for (auto* voice : voices)
            if (voice->canPlaySound (soundToPlay) && accepts (voice) && (found == nullptr || voice->wasStartedBefore (*found)))
                found = voice;
        return found;
    };

    // Preference order: the oldest voice already on this note, then the oldest released, then the
    // oldest whose key is up, then the oldest of any, the protected ones excluded from the last
    // three; finally the highest, then the lowest. If no voice can play the sound, the result is
    // null.
    if (auto* voice = oldest ([midiNoteNumber] (auto* v) { return v->getCurrentlyPlayingNote() == midiNoteNumber; }))
        return voice;
    if (auto* voice = oldest ([low, top] (auto* v) { return v != low && v != top && v->isPlayingButReleased(); }))
        return voice;
    if (auto* voice = oldest ([low, top] (auto* v) { return v != low && v != top && ! v->isKeyDown(); }))
        return voice;
    if (auto* voice = oldest ([low, top] (auto* v) { return v != low && v != top; }))
        return voice;
    return top != nullptr ? top : low;
}

void Sampler::processNextBlockMultiOut (std::vector<std::unique_ptr<juce::AudioBuffer<float>>>& outputs,
                                        int numOutputs,
                                        const juce::MidiBuffer& midi,
                                        int numSamples)
{
    const juce::ScopedLock sl (lock);

    // Starts at the first event at or after sample 0.
    auto it = midi.findNextSamplePosition (0);

    // A block without samples only handles its events.
    if (numSamples <= 0)
    {
        for (; it != midi.cend(); ++it)
            handleMidiEvent ((*it).getMessage());
        return;
    }

    int startSample = 0;
    bool firstEvent = true;

    for (; numSamples > 0; ++it)
    {
        if (it == midi.cend())
        {
            renderVoicesMultiOut (outputs, numOutputs, startSample, numSamples);
            return;
        }

        const auto metadata = *it;
        const int samplesToNextMidiMessage = metadata.samplePosition - startSample;

        // An event at or beyond the remaining end: the rest of the block renders before it is
        // handled.
        if (samplesToNextMidiMessage >= numSamples)
        {
            renderVoicesMultiOut (outputs, numOutputs, startSample, numSamples);
            handleMidiEvent (metadata.getMessage());
            break;
        }

        // The first event may split after a single sample, later ones only after 32: with events
        // at 10 and 20, samples 0 to 9 render, then the event at 20 is handled at 10, ten samples
        // early. An event at 0 is handled before anything renders.
        if (samplesToNextMidiMessage < (firstEvent ? 1 : minimumSubBlockSamples))
        {
            handleMidiEvent (metadata.getMessage());
            continue;
        }

        firstEvent = false;
        renderVoicesMultiOut (outputs, numOutputs, startSample, samplesToNextMidiMessage);
        handleMidiEvent (metadata.getMessage());
        startSample += samplesToNextMidiMessage;
        numSamples -= samplesToNextMidiMessage;
    }

    for (; it != midi.cend(); ++it)
        handleMidiEvent ((*it).getMessage());
}

void Sampler::renderVoicesMultiOut (std::vector<std::unique_ptr<juce::AudioBuffer<float>>>& outputs,
                                    int numOutputs,
                                    int startSample,
                                    int numSamples)
{
    // Never reads past the vector, whatever numOutputs says.
    numOutputs = juce::jmin (numOutputs, static_cast<int> (outputs.size()));
    if (numOutputs <= 0)
        return;

    for (auto* synthVoice : voices)
    {
        auto* voice = static_cast<Voice*> (synthVoice);
        auto bus = voice->outputBus;
        // A bus outside the available outputs falls back to bus 0; a buffer without channels is
        // skipped.
        if (bus < 0 || bus >= numOutputs)
            bus = 0;
        auto& buffer = *outputs[(size_t) bus];
        if (buffer.getNumChannels() > 0)
            voice->renderNextBlock (buffer, startSample, numSamples);
    }
}
