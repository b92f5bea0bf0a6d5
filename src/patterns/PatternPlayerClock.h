#pragma once

// The running pattern's clock, in quarter notes of pattern time. Audio thread only.
struct PatternPlayerClock
{
    double patternPos = 0.0;      // pattern time at the start of the current block
    double startOffsetPpq = 0.0;  // added to every queued time stamp (the key press within its block)
    double samplesPerQuarter = 0.0;
    double blockLenPpq = 0.0;
    bool wasPlaying = false;  // host transport state of the previous block
};
