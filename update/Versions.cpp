#include "update/Versions.h"

#include <limits>

namespace ovupdate
{
namespace
{
/** A part with more digits than an int holds (a typo in a feed, or a date-like build number)
    saturates instead of overflowing: it still compares as newer than any ordinary part. */
int leadingNumber (const juce::String& piece)
{
    constexpr auto largest = std::numeric_limits<int>::max();
    constexpr auto decimalBase = 10;
    int value = 0;

    for (auto p = piece.getCharPointer(); juce::CharacterFunctions::isDigit (*p); ++p)
    {
        const auto digit = (int) (*p - '0');

        if (value > (largest - digit) / decimalBase)
            return largest;

        value = value * decimalBase + digit;
    }

    return value;
}
} // namespace

std::vector<int> versionParts (const juce::String& text)
{
    auto trimmed = text.trim();

    if (trimmed.startsWithIgnoreCase ("v"))
        trimmed = trimmed.substring (1);

    juce::StringArray pieces;
    pieces.addTokens (trimmed, ".", "");

    // addTokens yields nothing for an empty text; the empty text is one piece that reads as 0.
    if (pieces.isEmpty())
        pieces.add ({});

    std::vector<int> parts;
    parts.reserve ((size_t) pieces.size());

    for (const auto& piece : pieces)
        parts.push_back (leadingNumber (piece));

    return parts;
}

int compareVersions (const juce::String& a, const juce::String& b)
{
    const auto pa = versionParts (a);
    const auto pb = versionParts (b);

    for (size_t i = 0; i < std::max (pa.size(), pb.size()); ++i)
    {
        const auto x = i < pa.size() ? pa[i] : 0;
        const auto y = i < pb.size() ? pb[i] : 0;

        if (x != y)
            return x < y ? -1 : 1;
    }

    return 0;
}

bool isPlainVersion (const juce::String& text)
{
    constexpr int maxGroups = 6;
    constexpr int maxDigits = 9;
    constexpr int maxSuffix = 16;

    auto p = text.getCharPointer();

    if (*p == 'v' || *p == 'V')
        ++p;

    for (int group = 0;; ++group)
    {
        if (group == maxGroups)
            return false;

        int digits = 0;

        while (juce::CharacterFunctions::isDigit (*p) && digits <= maxDigits)
        {
            ++p;
            ++digits;
        }

        if (digits == 0 || digits > maxDigits)
            return false;

        if (*p != '.')
            break;

        ++p;
    }

    if (*p == 0)
        return true;

    if (*p != '-' && *p != '+')
        return false;

    ++p;
    int suffix = 0;

    for (; *p != 0; ++p, ++suffix)
        if (suffix == maxSuffix || ! juce::CharacterFunctions::isLetterOrDigit (*p))
            return false;

    return suffix > 0;
}
} // namespace ovupdate
