// Arbitrary bytes as text for the faceplate: the repair of UTF-8 that arrived one byte per character
// and the clean-up of spaced-out titles. Neither crashes, both return valid text, a repair happens
// exactly when the characters are the bytes of well-formed UTF-8, and a title either stays as it is
// or loses its spaces.

#include "editor/OvEditorBase.h"
#include "text/Utf8.h"
#include "widgets/Paint.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr int fewestWordsToClean = 4;   // titles of fewer words are never changed

/** True when the string holds well-formed UTF-8 (a juce::String always must). */
bool isValidText (const juce::String& s)
{
    return bv::isWellFormedUtf8 (s.toRawUTF8(), s.getNumBytesAsUTF8());
}

void check (bool condition)
{
    if (! condition)
        std::abort();
}

int countWords (const juce::String& s)
{
    int words = 0;

    for (const auto& token : juce::StringArray::fromTokens (s, " ", ""))
        words += token.isNotEmpty() ? 1 : 0;

    return words;
}

void checkRepair (const juce::String& s)
{
    const auto repaired = Paint::utf8 (s);
    check (isValidText (repaired));
    check (repaired.length() <= s.length());

    // The rack panel upper-cases what it gets back.
    check (isValidText (repaired.toUpperCase()));

    bool beyondLatin1 = false, anyHigh = false;

    for (auto p = s.getCharPointer(); ! p.isEmpty(); ++p)
    {
        beyondLatin1 = beyondLatin1 || *p > 255;
        anyHigh = anyHigh || *p >= 128;
    }

    if (beyondLatin1 || ! anyHigh)
    {
        check (repaired == s);
        return;
    }

    std::string raw;

    for (auto p = s.getCharPointer(); ! p.isEmpty(); ++p)
        raw.push_back ((char) (juce::uint8) *p);

    // Characters that are the bytes of well-formed UTF-8 are read as that; any other text is kept.
    if (bv::isWellFormedUtf8 (raw.data(), raw.size()))
        check (repaired == juce::String::fromUTF8 (raw.data(), (int) raw.size()));
    else
        check (repaired == s);
}

void checkTitle (const juce::String& s)
{
    const auto cleaned = cleanTitle (s);
    check (isValidText (cleaned));
    check (cleaned == s || cleaned == s.removeCharacters (" "));

    if (countWords (s) < fewestWordsToClean)
        check (cleaned == s);

    check (cleanTitle (cleaned) == cleaned);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Each byte as one character, the way mis-decoded text reaches the faceplate (zero bytes end a
    // juce::String, so they are left out).
    juce::String latin1;
    latin1.preallocateBytes (size * 2);

    for (size_t i = 0; i < size; ++i)
        if (data[i] != 0)
            latin1 += juce::String::charToString ((juce::juce_wchar) data[i]);

    checkRepair (latin1);
    checkTitle (latin1);

    // The bytes read as UTF-8, when they are: text beyond Latin-1 must come back untouched.
    const auto* text = reinterpret_cast<const char*> (data);
    const auto length = ::strnlen (text, size);

    if (bv::isWellFormedUtf8 (text, length))
    {
        const auto decoded = juce::String::fromUTF8 (text, (int) length);
        checkRepair (decoded);
        checkTitle (decoded);
    }

    return 0;
}
