#pragma once

#include <cstddef>

namespace bv
{
/** True when the bytes up to the first zero byte (or the end) are well-formed UTF-8: every sequence
    complete, continuation bytes where they belong, no overlong forms, no surrogates, nothing above
    U+10FFFF. Text from outside (saved states, downloaded feeds, files) is checked with this before
    JUCE's XML or JSON readers see it: they run past the end of their buffer on malformed
    sequences, and JUCE's own validity check lets malformed continuation bytes through. */
inline bool isWellFormedUtf8 (const char* text, size_t size) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    size_t i = 0;

    while (i < size)
    {
        const unsigned lead = bytes[i];

        if (lead == 0)
            return true;

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        int continuationBytes = 0;
        unsigned smallestCodePoint = 0;

        if (lead >= 0xc2 && lead <= 0xdf)
        {
            continuationBytes = 1;
            smallestCodePoint = 0x80;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            continuationBytes = 2;
            smallestCodePoint = 0x800;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            continuationBytes = 3;
            smallestCodePoint = 0x10000;
        }
        else
        {
            return false;
        }

        if (size - i <= (size_t) continuationBytes)
            return false;

        unsigned codePoint = lead & (0x3fu >> continuationBytes);

        for (int k = 1; k <= continuationBytes; ++k)
        {
            const unsigned next = bytes[i + (size_t) k];

            if ((next & 0xc0) != 0x80)
                return false;

            codePoint = (codePoint << 6) | (next & 0x3f);
        }

        const bool surrogate = codePoint >= 0xd800 && codePoint <= 0xdfff;

        if (codePoint < smallestCodePoint || codePoint > 0x10ffff || surrogate)
            return false;

        i += (size_t) continuationBytes + 1;
    }

    return true;
}
} // namespace bv
