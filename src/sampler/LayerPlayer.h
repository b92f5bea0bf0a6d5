#pragma once

class Zone;
struct StreamBuffer;

// How a head moves through its loop.
enum class LoopMode
{
    none,         // plays through once
    forward,      // on passing the loop end the position moves back by the loop length
    backAndForth  // turns at the loop end and the loop start
};

// One read head of a voice: plays the zone a velocity layer picked for the note. Positions are
// kept in double precision: a float position would round the pitch of long samples audibly (above
// 2^18 frames a float cannot step by less than 1/32 frame).
struct LayerPlayer
{
    double position = 0.0;   // read position in frames
    int length = 0;          // frames that may be read
    double increment = 0.0;  // frames per output sample
    float layerGain = 1.0f;  // linear gain of the layer
    float weight = 0.0f;     // mix weight from velocity or pressure
    const float* leftData = nullptr;
    const float* rightData = nullptr;  // the left data again for a mono sample
    bool active = false;
    float velocityFrom = 0.0f;
    float velocityTo = 0.0f;
    float xFadeVelocityTo = 0.0f;
    LoopMode loopMode = LoopMode::none;
    int loopStart = 0;
    int loopEnd = 0;
    int loopLength = 0;
    int direction = 1;  // back-and-forth: +1 forward, -1 backward
    Zone* zone = nullptr;
    StreamBuffer* loader = nullptr;  // the stream buffer in use while streaming from disk
    int preloadFrames = 0;           // streaming: frames in leftData/rightData; later frames come from the ring
    int loadFrames = 0;              // streaming: frames per half of the loader's ring
    int nextChunk = 0;               // streaming: the next chunk of the ring to ask for
};
