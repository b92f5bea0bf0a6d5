#pragma once

#include <cstddef>

// The plug-in state as the LV2 wrapper stores it in a host's project: the state's size in bytes as
// decimal digits, a dot, then the bytes in JUCE's base64 variant. The wrapper allocates the size it
// reads before it looks at the characters, and reads a negative size (or one beyond 2^31 - 1, which
// wraps to negative) as a size near 2^64, whose failed allocation throws out of the host's restore
// call. A damaged project must not do that, so the plug-in checks the text first.
class LV2StateText
{
public:
    // Any thread. True when the text (size bytes, perhaps ending in a terminating zero) holds no dot,
    // so that nothing is allocated for it, or when the digits before its first dot give a size that
    // the characters after the dot could hold. Text that the wrapper never writes (a sign, blanks,
    // more than ten digits) is refused.
    static bool declaresPlausibleSize (const char* text, size_t size);

    // Highest size that a state may declare.
    static constexpr long long maxStateBytes = 0x7fffffff;
};
