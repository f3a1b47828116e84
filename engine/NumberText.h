#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace bv
{
/** Reads a finite number written out in full ("0.5", "-3", "1e-2"), ignoring surrounding spaces;
    anything else (empty, trailing text, NaN, infinity) gives nothing. The decimal separator is
    always a point, whatever the process locale. */
std::optional<double> parseFiniteNumber (const juce::String& text);
} // namespace bv
