#pragma once

#include <string_view>

namespace bv
{
/** A saved state is two levels deep (the state and its parameters); room is left for more. */
inline constexpr int maxPlainXmlDepth = 8;

/** True when the text is a document of the kind a saved state is: an optional XML declaration,
    then one element tree of tags and quoted attributes (the five standard entities and character
    references allowed in values), nested at most maxPlainXmlDepth deep, with no text content,
    comments, CDATA, DOCTYPE or other processing instructions.
    Saved states never hold anything else, and JUCE's XML reader has been seen to loop forever
    or read out of bounds on those other constructs in damaged input, so they never reach it. It
    also recurses once per level, so a shared project holding a deeply nested "state" would
    overflow the host's stack. */
bool isPlainXmlElementTree (std::string_view text);
} // namespace bv
