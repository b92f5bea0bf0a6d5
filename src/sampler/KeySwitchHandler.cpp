/*
 * Locates keyswitches by moving the patch's keyswitch range by the rounded ksRangeShift parameter,
 * or by 0 when that parameter is absent; both lookups go through getShiftedRange, which fails
 * without a patch or a range.
 */
#include "KeySwitchHandler.h"

#include "EngineState.h"

#include "definitions/PatchDefinition.h"

bool KeySwitchHandler::getShiftedRange (int& start, int& end) const
{
    if (dataContainer == nullptr || dataContainer->currentPatch == nullptr)
        return false;

    // A patch without a keyswitch range has none, whatever the shift (the key map agrees).
    const auto& patch = *dataContainer->currentPatch;
    if (patch.keyswitchRangeFrom < 0 || patch.keyswitchRangeTo < 0)
        return false;

    const auto* shiftParameter = dataContainer->parameters.ksRangeShift;
    const int shift = shiftParameter != nullptr ? roundedValue (*shiftParameter) : 0;
    start = patch.keyswitchRangeFrom + shift;
    end = patch.keyswitchRangeTo + shift;
    return true;
}

bool KeySwitchHandler::isKeySwitchKey (int note) const
{
    int start = 0, end = 0;
    return getShiftedRange (start, end) && start <= note && note <= end;
}

const KeyswitchDefinition* KeySwitchHandler::getKeySwitchDefinition (int note) const
{
    int start = 0, end = 0;
    if (! getShiftedRange (start, end) || note < start || note > end)
        return nullptr;

    for (const auto& keyswitch : dataContainer->currentPatch->keyswitches)
        if (keyswitch.key == note - start)
            return &keyswitch;
    return nullptr;
}
