#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

struct EngineState;

// One flag word per MIDI key: play range, keyswitch range and the pattern control keys. Block
// processing orders note-ons by these flags; the on-screen keyboard colours keys by them.
// Rebuilt on the message thread while the audio thread reads it: every flag word is atomic, so a
// reader sees each key either before or after the rebuild, never a torn value.
class MidiKeyMap
{
public:
    enum Flag : uint32_t
    {
        playRange = 1u << 0,
        keyswitchRange = 1u << 1,
        patternKey = 1u << 2,
        muteKey = 1u << 3,
        stopKey = 1u << 4,
        genreKey = 1u << 5,
        styleKey = 1u << 6,
        partKey = 1u << 7
    };

    explicit MidiKeyMap (const EngineState* container = nullptr) : dataContainer (container) {}

    void reset()
    {
        for (auto& word : flags)
            word.store (0, std::memory_order_relaxed);
    }

    // Rebuilds the flags from the current patch and, when there is one, the pattern tree, in place:
    // the map is never freed or emptied while the audio thread may read it. The range shifts are not
    // applied here.
    void build();

    uint32_t getFlags (int key) const { return isKey (key) ? flags[(size_t) key].load (std::memory_order_relaxed) : 0u; }
    void setFlags (int key, uint32_t value)
    {
        if (isKey (key))
            flags[(size_t) key].store (value, std::memory_order_relaxed);
    }
    bool has (int key, Flag flag) const { return (getFlags (key) & flag) != 0; }

private:
    static bool isKey (int key) { return key >= 0 && key < 128; }
    template <typename AddFlag>
    void fillFlags (AddFlag&& addFlag) const;

    const EngineState* dataContainer;
    std::array<std::atomic<uint32_t>, 128> flags {};
};
