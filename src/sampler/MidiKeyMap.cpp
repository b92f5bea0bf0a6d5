#include "MidiKeyMap.h"

#include "EngineState.h"

#include "definitions/PatchDefinition.h"
#include "patterns/PatternDefinition.h"

#include <algorithm>

// The new flags are worked out aside and then stored word by word, so the audio thread reading the
// map meanwhile sees each key with its old or its new flags, never a key emptied half-way.
void MidiKeyMap::build()
{
    std::array<uint32_t, 128> next {};
    auto addFlag = [&next] (int key, Flag flag) {
        if (isKey (key))
            next[(size_t) key] |= flag;
    };
    fillFlags (addFlag);
    for (size_t key = 0; key < next.size(); ++key)
        flags[key].store (next[key], std::memory_order_relaxed);
}

template <typename AddFlag>
void MidiKeyMap::fillFlags (AddFlag&& addFlag) const
{
    if (dataContainer == nullptr || dataContainer->currentPatch == nullptr)
        return;

    if (auto* patterns = dataContainer->patterns.get())
    {
        for (auto& genre : patterns->genres)
        {
            addFlag (genre.key, genreKey);
            for (auto& style : genre.styles)
            {
                addFlag (style.key, styleKey);
                for (auto& part : style.parts)
                    addFlag (part.key, partKey);
            }
        }
        addFlag (patterns->key, patternKey);
        addFlag (patterns->muteKey, muteKey);
        addFlag (patterns->stopKey, stopKey);
    }

    auto& patch = *dataContainer->currentPatch;

    auto playFrom = std::clamp (patch.rangeFromKey, 0, 127);
    auto playTo = std::clamp (patch.rangeToKey, 0, 127);
    for (int key = playFrom; key <= playTo; ++key)
        addFlag (key, playRange);

    if (patch.keyswitchRangeFrom >= 0 && patch.keyswitchRangeTo >= 0)
    {
        auto ksFrom = std::min (patch.keyswitchRangeFrom, 127);
        auto ksTo = std::min (patch.keyswitchRangeTo, 127);
        for (int key = ksFrom; key <= ksTo; ++key)
            addFlag (key, keyswitchRange);
    }
}
