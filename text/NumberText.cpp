#include "text/NumberText.h"

#include <cmath>
#include <cstdlib>
#include <locale.h>

#if JUCE_MAC
 #include <xlocale.h>
#endif

namespace bv
{
namespace
{
/** The "C" numeric conventions, whatever the process locale says: GTK and Qt hosts switch the
    whole process to the user's locale, where a comma may be the decimal separator, while states
    and files are always written with a point. Created once, kept for the life of the process. */
locale_t classicNumericLocale()
{
    static const locale_t locale = newlocale (LC_NUMERIC_MASK, "C", static_cast<locale_t> (nullptr));
    return locale;
}
} // namespace

std::optional<double> parseFiniteNumber (const juce::String& text)
{
    const auto trimmed = text.trim().toStdString();

    if (trimmed.empty())
        return std::nullopt;

    char* end = nullptr;
    const auto locale = classicNumericLocale();
    const double value = locale != static_cast<locale_t> (nullptr) ? strtod_l (trimmed.c_str(), &end, locale)
                                                                   : std::strtod (trimmed.c_str(), &end);

    if (end != trimmed.c_str() + trimmed.size() || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

bool isOnText (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.equalsIgnoreCase ("true") || trimmed.equalsIgnoreCase ("yes"))
        return true;

    const auto number = parseFiniteNumber (trimmed);
    return number.has_value() && *number != 0.0;
}
} // namespace bv
