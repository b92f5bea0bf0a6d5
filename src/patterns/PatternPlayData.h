#pragma once

#include "PatternBlockTempo.h"
#include "PatternDefinition.h"
#include "PatternNotifier.h"
#include "PatternPlayerClock.h"
#include "PatternPlayerPlayBuffers.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

class ActionBroadcasterHandler;
struct PluginParameters;

// The pattern player: its state (selection, play and learn states, muting), its clock, the output
// queues and the recording buffer. One per activated patch of an instrument with patterns.
//
// The processor drives it from the audio thread, once per block and in this order:
//   beginBlock (tempo)                      before ordering the block's events: transport and arming
//   handleEvent (message, sample)           for every ordered event; true when the player consumed it
//   renderBlock (midi)                      after the events: start, and add due pattern notes to midi
//
// The pattern tab writes testMode, the selection, learnVariant, learnState and playState from the
// message thread; they are atomics. Structural edits of the tree (anything that adds, removes or
// moves nodes, tracks, steps or events) must be made inside a ScopedTreeEdit: the audio thread only
// try-locks the tree and skips tree work for a call that finds it busy, so it never waits. The
// note queues are sized when an edit ends, so they too are read only with the tree held.
class PatternPlayData
{
public:
    // Broadcaster indices of the notifications.
    static constexpr int learnProgressNotification = 2;
    static constexpr int recordingConvertedNotification = 3;
    static constexpr int transportStartedNotification = 4;
    static constexpr int transportStoppedNotification = 5;
    static constexpr int playbackChangedNotification = 6;

    // Recorded messages kept per recording; later ones are dropped.
    static constexpr int recordingCapacity = 16384;

    // Message thread. patterns and parameters may be null (no humanising without parameters);
    // notifications stay pending until deliverNotifications() is called, and without broadcasters
    // that call only takes them.
    PatternPlayData (PatternsDefinition* patterns, PluginParameters* parameters, ActionBroadcasterHandler* broadcasters);
    ~PatternPlayData();

    // Audio thread: the three per-block steps described above.
    void beginBlock (const PatternBlockTempo& tempo);
    bool handleEvent (const juce::MidiMessage& message, int samplePosition);
    void renderBlock (juce::MidiBuffer& midi);

    // Audio thread. Chooses the variant of the next cycle and queues it; true when something was
    // queued. The last argument is not used.
    bool determineQuarterNotePatternQueue (int numerator, int denominator, int);

    // Message thread. After the grid editor changed learning steps of learnVariant: learning goes on
    // (state 3) while a step waits to learn, else every learn flag is cleared and the state is 0.
    void updateLearningStatus();

    // Message thread. Converts a finished recording and sends the pending notifications through
    // the broadcasters; returns the notification bits (1 << index) that were pending. The processor's
    // housekeeping timer calls it every few milliseconds.
    uint32_t deliverNotifications();

    // Message thread. Holds the tree against the player while it is edited structurally. On leaving,
    // selection pointers that no longer point into the tree are cleared and the queues are grown
    // to the largest cycle of the edited tree.
    class ScopedTreeEdit
    {
    public:
        explicit ScopedTreeEdit (PatternPlayData& owner);
        ~ScopedTreeEdit();

    private:
        PatternPlayData& playData;
        JUCE_DECLARE_NON_COPYABLE (ScopedTreeEdit)
    };

    // Message thread. Holds the tree while the message thread reads a variant that step learning may
    // be writing from the audio thread (the learn variant while learning runs); otherwise it holds
    // nothing, so reading never makes the player skip a block. owner may be null.
    class ScopedLearnRead
    {
    public:
        ScopedLearnRead (PatternPlayData* owner, const PatternVariantDefinition* variant);
        ~ScopedLearnRead();

    private:
        PatternPlayData* playData = nullptr;
        JUCE_DECLARE_NON_COPYABLE (ScopedLearnRead)
    };

    // State shared with the pattern tab.
    std::atomic<int> testMode { 0 };
    std::atomic<PatternGenreDefinition*> genre { nullptr };
    std::atomic<PatternStyleDefinition*> style { nullptr };
    std::atomic<PatternPartDefinition*> part { nullptr };
    std::atomic<PatternVariantDefinition*> variant { nullptr };
    std::atomic<PatternVariantDefinition*> learnVariant { nullptr };
    std::atomic<int> playState { 0 };
    std::atomic<int> learnState { 0 };
    std::atomic<bool> muted { false };
    // The pattern editor's working copy, a variant that lives outside the tree: learnVariant and
    // variant may point at it while it is edited and test-played, and the queues are sized for it
    // too. The editor sets it (message thread) and clears it before the copy goes away.
    std::atomic<PatternVariantDefinition*> editedCopy { nullptr };

    PatternsDefinition* const patterns;
    PluginParameters* const parameters;

    // Audio thread state.
    PatternPlayerPlayBuffers buffers;
    PatternPlayerClock clock;
    bool patternKeyHeld = false;
    int queueCount = 0;
    juce::Random variantRandom;

    // The recording: host metre and position at its start, and the messages passed to the sampler.
    struct RecordedEvent
    {
        double time = 0.0;  // host quarter notes, rounded to 1/1000
        juce::MidiMessage message;
    };
    int recordingNumerator = 4;
    int recordingDenominator = 4;
    double recordingStart = 0.0;
    int recordingCount = 0;
    std::vector<RecordedEvent> recording;

    // Any thread. Notification bits raised and not yet delivered.
    uint32_t pendingNotifications() const { return notifier.peek(); }

private:
    // Holds the tree for one audio-thread call when it is free.
    class TreeTryLock;

    void stop (int samplePosition, bool clearSelection);
    void start (juce::MidiBuffer& midi);
    void render (juce::MidiBuffer& midi);
    bool handleKey (const juce::MidiMessage& message, int samplePosition);
    bool selectByKey (int note, int samplePosition);
    void learnStep (const juce::MidiMessage& message);
    void record (const juce::MidiMessage& message, int samplePosition);
    void armRecording (const PatternBlockTempo& tempo);
    void queueDueCycles (double blockEnd);
    double humanDeviation() const;
    void startNote (const PatternNote& note, double time, juce::MidiBuffer& midi);
    void flushNoteOffs (juce::MidiBuffer& midi, int samplePosition);
    int sampleOffsetOf (double time) const;
    double timeTolerance() const;
    void queueVariant (const PatternVariantDefinition* chosen, bool humanise);
    PatternVariantDefinition* chooseVariant (PatternPartDefinition& chosenPart);
    void convertRecording (PatternVariantDefinition& target);
    void validateSelection();
    void prepareBuffers();
    void notify (int index) { notifier.raise (index); }
    void deliver (uint32_t bits);

    ActionBroadcasterHandler* const broadcasters;
    juce::SpinLock treeLock;
    bool treeAvailable = false;
    PatternBlockTempo blockTempo;
    int flushAtSample = -1;
    double endingAtPpq = -1.0;  // when nothing more could be queued: where the pattern ends, on the queues' clock
    std::atomic<bool> conversionPending { false };
    std::atomic<PatternVariantDefinition*> conversionTarget { nullptr };
    PatternNotifier notifier;

    JUCE_DECLARE_NON_COPYABLE (PatternPlayData)
};
