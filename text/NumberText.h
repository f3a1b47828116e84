#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace bv
{
/** Reads a finite number written out in full ("0.5", "-3", "1e-2"), ignoring surrounding spaces;
    anything else (empty, trailing text, NaN, infinity) gives nothing. The decimal separator is
    always a point, whatever the process locale. */
std::optional<double> parseFiniteNumber (const juce::String& text);

/** True only for a text that clearly says yes: "true" or "yes" in any case, or a number other than
    zero (surrounding spaces ignored). Anything else, "no", "off" and the empty text among them, is
    no: a switch read from a file fails closed. */
bool isOnText (const juce::String& text);
} // namespace bv
