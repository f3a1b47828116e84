#pragma once

#include <juce_core/juce_core.h>

namespace ovupdate
{
/** The key of this build's platform entry in the release feed. */
juce::String platformKey();

/** True when the value has the top-level shape of a release feed: an object of schema 1 with a
    "products" object. Entries below are checked when a release is picked from it. */
bool isValidFeed (const juce::var& value);
} // namespace ovupdate
