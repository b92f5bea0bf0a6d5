/*
 * Checks the stored text before anything is allocated: the length stops at the first zero byte or
 * at size, the digits before the first dot are summed, and that declared size is compared with
 * what the characters after the dot can hold.
 */
#include "LV2StateText.h"

namespace
{
constexpr int maxSizeDigits = 10;
}  // namespace

bool LV2StateText::declaresPlausibleSize (const char* text, size_t size)
{
    if (text == nullptr)
        return true;

    size_t length = 0;
    while (length < size && text[length] != 0)
        ++length;

    size_t dot = 0;
    while (dot < length && text[dot] != '.')
        ++dot;
    if (dot == length)
        return true;
    if (dot == 0 || dot > maxSizeDigits)
        return false;

    long long declared = 0;
    for (size_t i = 0; i < dot; ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return false;
        declared = declared * 10 + (text[i] - '0');
    }

    // Each character after the dot carries six bits.
    const auto characters = (long long) (length - dot - 1);
    // For "3.AAAA", four characters give 4 * 6 / 8 + 1 = 4, so a declared 3 passes and a declared
    // 5 fails.
    return declared <= maxStateBytes && declared <= characters * 6 / 8 + 1;
}
