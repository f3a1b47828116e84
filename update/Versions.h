#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace ovupdate
{
/** The numeric parts of a version text such as "1.4.1", "V1.5" or "2": one optional leading v is
    dropped, each dot-separated piece reads as its leading digits (0 when it has none), so
    pre-release and build suffixes ("1-beta", "1rc2") are ignored. Never empty. */
std::vector<int> versionParts (const juce::String& text);

/** -1 when a is older than b, 0 when they are the same release, +1 when a is newer. Missing
    trailing parts count as zeros, so 1.4 and 1.4.0.0 are the same release. */
int compareVersions (const juce::String& a, const juce::String& b);

/** True for a version worth showing as one: an optional v, one to six dot-separated groups of at
    most nine digits, and at most a short suffix of letters and digits after "-" or "+" ("1.4.1",
    "v2", "1.5.0-beta2"). Anything else, a sentence after the digits among them, is no version to
    offer. (A dot in the suffix would make its digits count as a part of the version.) */
bool isPlainVersion (const juce::String& text);
} // namespace ovupdate
