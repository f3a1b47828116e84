/*
 * Reads text as one finite double, rejecting input that strtod does not consume in full.
 */
#include "engine/NumberText.h"

#include <cmath>
#include <cstdlib>

namespace bv
{
std::optional<double> parseFiniteNumber (const juce::String& text)
{
    const auto trimmed = text.trim().toStdString();

    if (trimmed.empty())
        return std::nullopt;

    char* end = nullptr;
    const double value = std::strtod (trimmed.c_str(), &end);

    // If end falls short of the string's length, strtod stopped at trailing text.
    if (end != trimmed.c_str() + trimmed.size() || ! std::isfinite (value))
        return std::nullopt;

    return value;
}
} // namespace bv
