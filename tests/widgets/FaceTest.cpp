// The widget base: engraved legends, the per-widget image cache and the photographed face.

#include "KitTestSupport.h"
#include "widgets/OvPhoto.h"
#include "widgets/OvTheme.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
TEST (Baseline, CentredTextIsCentredOnItsVisibleGlyphs)
{
    const auto font = Fonts::engraved (30.0f);
    const auto drawn = [&font] (const juce::String& text, int align)
    {
        return inkBounds (renderWith (200, 60, [&] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::black);
            Ovp::drawBaseline (g, text, font, 100.0f, 40.0f, align, false);
        }));
    };

    const auto plain = drawn ("AB", 1);
    EXPECT_EQ (drawn ("AB    ", 1), plain);
    EXPECT_NEAR (plain.getCentreX(), 100, 1);
    EXPECT_NEAR (drawn ("AB   ", 2).getRight(), 100, 1);
    EXPECT_NEAR (drawn ("AB", 0).getX(), 100, 2);
}

TEST (Engraved, InkAlphaIsScaledByTheAlphaArgumentAndCappedAtOpaque)
{
    const juce::Colour halfRed (0xc0ff0000);
    auto skin = Ovp::studioSkin();
    skin.legend = halfRed;

    const auto draw = [&skin] (float alpha)
    {
        Ovp::Text text;
        text.x = 10.0f;
        text.y = 70.0f;
        text.text = "IH";
        text.size = 80.0f;
        return renderWith (160, 90, [&] (juce::Graphics& g) { Ovp::drawEngraved (g, skin, text, alpha); });
    };

    // 0xc0 x 2 would overflow a byte; the ink must come out fully opaque instead.
    EXPECT_GT (countPixels (draw (2.0f), juce::Colour (0xffff0000)), 50);
    EXPECT_EQ (countPixels (draw (1.0f), juce::Colour (0xffff0000)), 0);
    EXPECT_EQ (maxAlpha (draw (0.0f)), 0);
}

TEST (Face, DrawsTheFlatPlateWithoutAPhotoAndThePhotoStretchedWithOne)
{
    Ovp::Look look;
    look.skin = Ovp::studioSkin();
    look.skin.photo = {};
    Ovp::Face face (look);
    face.setSize (104, 44);

    EXPECT_EQ (renderComponent (face).getPixelAt (50, 20), juce::Colour (0xff1c1c1e));

    juce::Image photo (juce::Image::ARGB, 2, 1, true);
    photo.setPixelAt (0, 0, juce::Colours::red);
    photo.setPixelAt (1, 0, juce::Colours::blue);
    look.skin.photo = photo;
    look.sendSynchronousChangeMessage();

    const auto image = renderComponent (face);
    EXPECT_EQ (image.getPixelAt (5, 40).getRed(), 255);
    EXPECT_EQ (image.getPixelAt (100, 3).getBlue(), 255);
}

TEST (Face, RendersItsCacheOncePerSizeScaleAndSkin)
{
    Ovp::Look look;
    Ovp::Face face (look);
    face.texts.push_back ({ 50.0f, 30.0f, "AIR", 0, 12.0f, 0, 1, 1.0f, 0.0f, true });
    face.setSize (100, 50);

    renderComponent (face);
    const auto first = face.getCache();
    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first.getWidth(), 100);

    renderComponent (face);
    EXPECT_EQ (face.getCache(), first);

    renderComponent (face, 1.0008f);   // a rounding wobble of the host's scale is no new display
    EXPECT_EQ (face.getCache(), first);

    renderComponent (face, 2.0f);
    EXPECT_EQ (face.getCache().getWidth(), 200);
    EXPECT_NE (face.getCache(), first);

    const auto sharp = face.getCache();
    face.setSize (120, 50);
    renderComponent (face, 2.0f);
    EXPECT_EQ (face.getCache().getWidth(), 240);

    // A skin change drops the cache; the next paint shows the new skin.
    const auto studio = renderComponent (face);
    look.skin = Ovp::nightSkin();
    look.sendSynchronousChangeMessage();
    EXPECT_TRUE (face.getCache().isNull());
    EXPECT_GT (differingPixels (renderComponent (face), studio), 0);
}
} // namespace
