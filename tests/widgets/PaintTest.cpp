// The theme layer: text repair, the typefaces, the grain tile, shadows and wooden cheeks.

#include "DrawingHelpers.h"
#include "widgets/OvTheme.h"

#include <gtest/gtest.h>

#include <cmath>

using testing_support::renderWith;

namespace
{
juce::String fromCodePoints (std::initializer_list<juce::juce_wchar> codePoints)
{
    juce::String s;

    for (const auto c : codePoints)
        s += juce::String::charToString (c);

    return s;
}

TEST (Utf8Repair, RepairsOnlyTextWhoseBytesArrivedAsLatin1)
{
    const auto middleDot = fromCodePoints ({ 0x00b7 });

    const struct
    {
        const char* name;
        juce::String input;
        juce::String expected;
    } cases[] = {
        { "ascii", "ABC", "ABC" },
        { "empty", "", "" },
        { "split middle dot", fromCodePoints ({ 0x00c2, 0x00b7 }), middleDot },
        { "split dot inside words", "AIR " + fromCodePoints ({ 0x00c2, 0x00b7 }) + " TUBE", "AIR " + middleDot + " TUBE" },
        { "already correct", "AIR " + middleDot + " TUBE", "AIR " + middleDot + " TUBE" },
        { "lone latin-1 letter", fromCodePoints ({ 0x00e9 }), fromCodePoints ({ 0x00e9 }) },
        { "beyond latin-1", fromCodePoints ({ 0x00c2, 0x00b7, 0x2014 }), fromCodePoints ({ 0x00c2, 0x00b7, 0x2014 }) },

        // Latin-1 letters whose bytes look like the start of a UTF-8 sequence, followed by plain
        // letters that are no continuation bytes: correct text, kept as it is.
        { "two-byte lead before a space", "FU" + fromCodePoints ({ 0x00df }) + " PEDAL", "FU" + fromCodePoints ({ 0x00df }) + " PEDAL" },
        { "three-byte lead before letters", "CAF" + fromCodePoints ({ 0x00e9 }) + " AU LAIT", "CAF" + fromCodePoints ({ 0x00e9 }) + " AU LAIT" },
        { "four-byte lead before letters", "SE" + fromCodePoints ({ 0x00f1 }) + "ORA", "SE" + fromCodePoints ({ 0x00f1 }) + "ORA" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Paint::utf8 (c.input), c.expected) << c.name;
}

TEST (Fonts, EmbeddedFacesLoadAndBoldMonoIsItsOwnFace)
{
    ASSERT_NE (Fonts::monoTypeface(), nullptr);
    ASSERT_NE (Fonts::monoBoldTypeface(), nullptr);
    EXPECT_NE (Fonts::monoTypeface().get(), Fonts::monoBoldTypeface().get());
    EXPECT_EQ (Fonts::mono (11.0f, true).getTypefacePtr().get(), Fonts::monoBoldTypeface().get());
    EXPECT_EQ (Fonts::mono (11.0f, false).getTypefacePtr().get(), Fonts::monoTypeface().get());

    const struct
    {
        juce::Font font;
        juce::Typeface::Ptr typeface;
        const char* family;
    } faces[] = {
        { Fonts::engraved (12.0f), Fonts::oswaldTypeface(), "Oswald" },
        { Fonts::plate (12.0f), Fonts::bebasTypeface(), "Bebas Neue" },
        { Fonts::righteous (12.0f), Fonts::righteousTypeface(), "Righteous" },
    };

    for (const auto& f : faces)
    {
        ASSERT_NE (f.typeface, nullptr) << f.family;
        EXPECT_EQ (f.typeface->getName(), f.family);
        EXPECT_EQ (f.font.getTypefacePtr().get(), f.typeface.get()) << f.family;
        EXPECT_FLOAT_EQ (f.font.getHeight(), 12.0f) << f.family;
    }

    // Each accessor wraps the one typeface parsed for the process.
    EXPECT_EQ (Fonts::oswaldTypeface().get(), Fonts::oswaldTypeface().get());
}

TEST (GrainTile, IsTheFixedPatternOfItsSeed)
{
    const auto& tile = Paint::grainTile();
    ASSERT_EQ (tile.getWidth(), 128);
    ASSERT_EQ (tile.getHeight(), 128);
    EXPECT_EQ (&tile, &Paint::grainTile());

    // Pixel (0, 0) comes from the generator's first value.
    const auto v = juce::Random (0x5EEDD).nextFloat();
    const auto first = tile.getPixelAt (0, 0);
    EXPECT_EQ ((int) first.getAlpha(), (int) (std::abs (v - 0.5f) * 2.0f * 255.0f));
    EXPECT_EQ (first.getRed() > 128, v > 0.5f);

    // The whole pattern, recorded once: the faceplates must not change from one run, build or
    // platform to the next.
    juce::uint32 hash = 2166136261u;

    for (int y = 0; y < tile.getHeight(); ++y)
    {
        for (int x = 0; x < tile.getWidth(); ++x)
        {
            hash = (hash ^ tile.getPixelAt (x, y).getARGB()) * 16777619u;
        }
    }

    EXPECT_EQ (hash, 3250544957u);
}

TEST (SoftShadow, SixLayersWhoseOpacitiesAddUpToAlpha)
{
    constexpr float alpha = 0.6f;
    const auto image = renderWith (40, 40, [] (juce::Graphics& g)
    {
        Paint::softShadow (g, { 10.0f, 10.0f, 20.0f, 20.0f }, 0.0f, alpha, 0.0f, 0.0f);
    });

    // With no spread the six layers lie on top of each other; layer k has k / 21 of alpha.
    float uncovered = 1.0f;

    for (int k = 1; k <= 6; ++k)
        uncovered *= 1.0f - alpha * (float) k / 21.0f;

    EXPECT_NEAR (image.getPixelAt (20, 20).getAlpha(), 255.0f * (1.0f - uncovered), 3.0f);
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0);
}

TEST (SoftShadow, WidestLayerIsFaintestAndOffsetMovesItDown)
{
    constexpr float alpha = 0.84f;   // layer 1 then has exactly 0.04
    const auto image = renderWith (60, 60, [] (juce::Graphics& g)
    {
        Paint::softShadow (g, { 20.0f, 20.0f, 20.0f, 20.0f }, 0.0f, alpha, 12.0f, 3.0f);
    });

    // Column 9 lies only under the widest layer (grown by 12, the next one by 10).
    EXPECT_NEAR (image.getPixelAt (9, 30).getAlpha(), 255.0f * alpha / 21.0f, 1.5f);
    // Shifted down by 3: the top of the widest layer is at 20 - 12 + 3 = 11.
    EXPECT_EQ (image.getPixelAt (30, 10).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (30, 11).getAlpha(), 0);
}

TEST (SoftShadow, NegativeSpreadNeverDrawsOutsideTheArea)
{
    const juce::Rectangle<int> area { 20, 20, 10, 10 };
    const auto image = renderWith (50, 50, [&area] (juce::Graphics& g)
    {
        Paint::softShadow (g, area.toFloat(), 3.0f, 1.0f, -8.0f, 0.0f);
    });

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            if (! area.contains (x, y))
            {
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
            }
        }
    }

    EXPECT_GT (image.getPixelAt (25, 25).getAlpha(), 0);
}

TEST (WoodCheek, OnlyTheLeftCheekHasRoundedCorners)
{
    const auto cheek = [] (bool left)
    {
        return renderWith (22, 120, [left] (juce::Graphics& g) { Paint::woodCheek (g, { 0.0f, 0.0f, 22.0f, 120.0f }, left); });
    };

    const auto left = cheek (true);
    const auto right = cheek (false);

    ASSERT_TRUE (Art::wood().isValid());
    EXPECT_EQ (Art::wood().getWidth(), 480);
    EXPECT_EQ (Art::wood().getHeight(), 480);

    EXPECT_EQ (left.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (left.getPixelAt (0, 119).getAlpha(), 0);
    EXPECT_GE (left.getPixelAt (21, 0).getAlpha(), 250);
    EXPECT_GE (left.getPixelAt (21, 119).getAlpha(), 250);

    for (const auto& corner : { juce::Point<int> { 0, 0 }, { 21, 0 }, { 0, 119 }, { 21, 119 } })
        EXPECT_GE (right.getPixelAt (corner.x, corner.y).getAlpha(), 250) << corner.toString();
}
} // namespace
