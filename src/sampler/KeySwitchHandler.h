#pragma once

struct EngineState;
struct KeyswitchDefinition;

// Finds the keyswitch of a key in the current patch, with the keyswitch range moved by the
// "ksRangeShift" parameter. Audio thread; reads the patch and the parameter without locking.
class KeySwitchHandler
{
public:
    explicit KeySwitchHandler (const EngineState* container) : dataContainer (container) {}

    // True when the key lies in the shifted keyswitch range (it never sounds then).
    bool isKeySwitchKey (int note) const;

    // The first keyswitch of the patch whose key, counted from the start of the shifted range,
    // is this note; null outside the range, without a patch or without a match.
    const KeyswitchDefinition* getKeySwitchDefinition (int note) const;

private:
    bool getShiftedRange (int& start, int& end) const;

    const EngineState* dataContainer;
};
