// libFuzzer target: arbitrary bytes as the standard MIDI file that quorvane-render plays, read with
// MidiFileInput. Any crash, sanitizer report, hang or runaway allocation is a finding, and so is a file
// read without error whose events the renderer could not place: a time that is not a finite number of
// seconds within the readable length, events out of time order, or a meta or system exclusive event
// left in the list.

#include "processor/MidiFileInput.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::MidiMessageSequence sequence;
    juce::String error;
    if (! MidiFileInput::read (data, size, sequence, error))
    {
        if (error.isEmpty() || sequence.getNumEvents() != 0)
            __builtin_trap();  // a refusal without a message, or with events left behind
        return 0;
    }

    double previous = 0.0;
    for (auto* event : sequence)
    {
        const auto& message = event->message;
        const auto time = message.getTimeStamp();
        if (! std::isfinite (time) || time < previous || time > MidiFileInput::maxSeconds)
            __builtin_trap();
        if (message.isMetaEvent() || message.isSysEx())
            __builtin_trap();
        previous = time;
    }
    return 0;
}
