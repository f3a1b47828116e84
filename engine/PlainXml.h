#pragma once

#include <string_view>

namespace bv
{
/** True when the text is a document of the kind a saved state is: an optional XML declaration,
    then one element tree of tags and quoted attributes (the five standard entities and character
    references allowed in values), with no text content, comments, CDATA, DOCTYPE or other processing instructions.
    Saved states never hold anything else, and JUCE's XML reader has been seen to loop forever
    or read out of bounds on those other constructs in damaged input, so they never reach it. */
bool isPlainXmlElementTree (std::string_view text);
} // namespace bv
