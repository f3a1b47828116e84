/*
 * Builds fonts from typefaces embedded as resources. Each typeface is parsed once, on first use,
 * and kept in a function-local static. Each font function falls back to a platform font when its
 * typeface is null, so text keeps its height.
 */
#include "widgets/Fonts.h"

#include "BrevaneResources.h"

namespace
{
juce::Typeface::Ptr parse (const char* data, int size)
{
    // The callers below check the result for null before using it, so data that fails to parse
    // only switches them to their fallback font.
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

juce::Font fontOrBold (const juce::Typeface::Ptr& typeface, float height)
{
    if (typeface != nullptr)
        return juce::Font (juce::FontOptions (typeface).withHeight (height));

    return juce::Font (juce::FontOptions (height, juce::Font::bold));
}
} // namespace

namespace Fonts
{
juce::Typeface::Ptr oswaldTypeface()
{
    // The static is initialised once, and C++ makes that initialisation thread-safe. Every later
    // call returns the same reference-counted typeface.
    static const auto typeface = parse (BrevaneResources::Oswald_ttf, BrevaneResources::Oswald_ttfSize);
    return typeface;
}

juce::Typeface::Ptr bebasTypeface()
{
    static const auto typeface = parse (BrevaneResources::BebasNeue_ttf, BrevaneResources::BebasNeue_ttfSize);
    return typeface;
}

juce::Typeface::Ptr righteousTypeface()
{
    static const auto typeface = parse (BrevaneResources::Righteous_ttf, BrevaneResources::Righteous_ttfSize);
    return typeface;
}

juce::Typeface::Ptr monoTypeface()
{
    static const auto typeface = parse (BrevaneResources::SpaceMono_ttf, BrevaneResources::SpaceMono_ttfSize);
    return typeface;
}

juce::Typeface::Ptr monoBoldTypeface()
{
    static const auto typeface = parse (BrevaneResources::SpaceMonoBold_ttf, BrevaneResources::SpaceMonoBold_ttfSize);
    return typeface;
}

juce::Font engraved (float height)  { return fontOrBold (oswaldTypeface(), height); }
juce::Font plate (float height)     { return fontOrBold (bebasTypeface(), height); }
juce::Font righteous (float height) { return fontOrBold (righteousTypeface(), height); }

juce::Font mono (float height, bool bold)
{
    const auto typeface = bold ? monoBoldTypeface() : monoTypeface();

    if (typeface != nullptr)
        return juce::Font (juce::FontOptions (typeface).withHeight (height));

    // The fallback keeps both the monospaced spacing and the chosen weight, using the platform's
    // default monospaced font.
    return juce::Font (juce::FontOptions (juce::Font::getDefaultMonospacedFontName(), height,
                                          bold ? juce::Font::bold : juce::Font::plain));
}
} // namespace Fonts
