// The house look: button faces and lettering, the per-button accent, tooltips and the resizer.

#include "DrawingHelpers.h"
#include "editor/OvLookAndFeel.h"

#include <gtest/gtest.h>

using testing_support::maxAlpha;
using testing_support::renderWith;

namespace
{
constexpr int margin = 10;   // room around the button for its shadow and glow

struct ButtonLook : public ::testing::Test
{
    ButtonLook()
    {
        button.setSize (60, 24);
        // The look-and-feel is set on the button as well as called directly, because the drawing
        // reads the button's enabled state and properties.
        button.setLookAndFeel (&lnf);
    }

    // Detaching leaves the button without a pointer to the look-and-feel when the fixture is torn
    // down.
    ~ButtonLook() override { button.setLookAndFeel (nullptr); }

    /** The face and shadow, drawn with the button's top-left corner at (margin, margin). */
    juce::Image background (bool down, bool highlighted = false)
    {
        // The canvas is widened by the margin on each side so a shadow or glow drawn outside the
        // button's bounds is captured.
        return renderWith (button.getWidth() + 2 * margin, button.getHeight() + 2 * margin, [&] (juce::Graphics& g)
        {
            g.setOrigin (margin, margin);
            lnf.drawButtonBackground (g, button, juce::Colours::red, highlighted, down);
        });
    }

    // Scans the button's centre column downward for the first pixel above alpha 200 and returns
    // its row relative to the button's top. It returns -1 when the column has none.
    int firstOpaqueRow (const juce::Image& image) const
    {
        const auto x = margin + button.getWidth() / 2;

        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 200)
                return y - margin;

        return -1;
    }

    OvLookAndFeel lnf;
    juce::TextButton button;
};

TEST_F (ButtonLook, DisabledFaceAndTextAreDimmed)
{
    button.setButtonText ("WWW");

    const auto faceAlpha = [this]
    {
        // Pressed, so no shadow lies under the face.
        return (int) background (true).getPixelAt (margin + 30, margin + 14).getAlpha();
    };

    const auto textAlpha = [this]
    {
        return (float) maxAlpha (renderWith (button.getWidth(), button.getHeight(), [this] (juce::Graphics& g)
        {
            lnf.drawButtonText (g, button, false, false);
        }));
    };

    const auto enabledFace = faceAlpha();
    const auto enabledText = textAlpha();
    button.setEnabled (false);

    EXPECT_EQ (enabledFace, 255);
    // 45 % of 255 is 114.75, so 115 within one step of rounding.
    EXPECT_NEAR (faceAlpha(), 115, 1);     // 45 %
    ASSERT_GT (enabledText, 100.0f);
    // The text's strongest alpha must halve, judged as a ratio to the enabled text.
    EXPECT_NEAR (textAlpha() / enabledText, 0.5f, 0.02f);
}

TEST_F (ButtonLook, DisabledParentDimsTheFaceToo)
{
    juce::Component parent;
    parent.addAndMakeVisible (button);
    parent.setEnabled (false);

    // The dimming follows the effective enabled state, so a disabled parent dims the face just as
    // the button's own flag does.
    EXPECT_NEAR (background (true).getPixelAt (margin + 30, margin + 14).getAlpha(), 115, 1);
}

TEST_F (ButtonLook, PressedFaceSitsOnePixelLowerWithoutShadow)
{
    const auto up = background (false);
    const auto down = background (true);

    // The face's top edge moves down by exactly one row when pressed.
    EXPECT_EQ (firstOpaqueRow (down), firstOpaqueRow (up) + 1);

    // Below the face, where only the shadow reaches.
    const auto belowX = margin + 30, belowY = margin + button.getHeight() + 2;
    // Two pixels under the face only the shadow can reach. It is drawn when up and absent when
    // down.
    EXPECT_GT (up.getPixelAt (belowX, belowY).getAlpha(), 0);
    EXPECT_EQ (down.getPixelAt (belowX, belowY).getAlpha(), 0);
}

TEST_F (ButtonLook, OnColourPropertyReplacesTheOrangeAccent)
{
    // Only a toggled-on button shows the accent, so the face is checked while on.
    button.setToggleState (true, juce::dontSendNotification);

    const auto centre = [this]
    {
        return background (false).getPixelAt (margin + 30, margin + 14);
    };

    const auto orange = centre();
    EXPECT_GT (orange.getRed(), orange.getGreen());
    EXPECT_GT (orange.getGreen(), orange.getBlue());

    // The colour is stored as a string property on the button, and the drawing reads it back as
    // the accent.
    button.getProperties().set ("onColour", juce::Colour (0xff20c040).toString());
    const auto green = centre();
    EXPECT_GT (green.getGreen(), green.getRed() + 60);
    EXPECT_GT (green.getGreen(), green.getBlue() + 60);

    button.setToggleState (false, juce::dontSendNotification);
    const auto off = centre();
    // Once toggled off, the face ignores onColour and keeps red and green within 12 of each other.
    EXPECT_LT (std::abs (off.getGreen() - off.getRed()), 12) << "an off button stays grey";
}

TEST (TooltipBounds, OpensAwayFromTheNearestEdgesAndStaysInside)
{
    OvLookAndFeel lnf;
    const juce::String tip { "Adds air to the top octave" };
    const auto layout = tooltipLayout (tip, juce::Colours::black);
    // The tooltip box is the text layout plus 14 pixels across and 10 down.
    const auto w = (int) (layout.getWidth() + 14.0f);
    const auto h = (int) (layout.getHeight() + 10.0f);
    // This area's centre is (600, 450).
    const juce::Rectangle<int> area { 100, 50, 1000, 800 };

    const struct
    {
        const char* name;
        juce::Point<int> pointer;
        juce::Rectangle<int> expected;
    } cases[] = {
        { "top left", { 300, 200 }, { 324, 206, w, h } },
        { "top right", { 900, 200 }, { 900 - w - 12, 206, w, h } },
        { "bottom left", { 300, 700 }, { 324, 700 - h - 6, w, h } },
        { "bottom right", { 900, 700 }, { 900 - w - 12, 700 - h - 6, w, h } },
        { "at the top-left corner", { 100, 50 }, { 124, 56, w, h } },
        { "at the far right edge", { 1099, 849 }, { 1099 - w - 12, 849 - h - 6, w, h } },
        { "right of centre but near the left edge", { 601, 60 }, { 601 - w - 12, 66, w, h } },
        { "exactly at the centre", { 600, 450 }, { 624, 456, w, h } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (lnf.getTooltipBounds (tip, c.pointer, area), c.expected) << c.name;

    // A tip larger than the area is cut to it and placed at its origin.
    const juce::Rectangle<int> small { 10, 20, 40, 12 };
    // The tip is larger than 40 by 12, so the result is exactly the small area.
    EXPECT_EQ (lnf.getTooltipBounds (tip, { 30, 25 }, small), small);

    // Pointing left of a small area: clamped so the tip still starts inside it.
    const auto clamped = lnf.getTooltipBounds ("x", { 0, 0 }, { 500, 500, 300, 300 });
    // The pointer would place the tip at (24, 6), so it is clamped to the area's top-left corner.
    EXPECT_EQ (clamped.getPosition(), juce::Point<int> (500, 500));
}

TEST (TooltipLayout, BalancesLongTipsWithinFourHundredPixels)
{
    const auto layout = tooltipLayout ("Lets the low end translate to small phone speakers by adding harmonics "
                                       "an octave above the bass, so the line stays audible where the cone cannot "
                                       "move enough air to play it",
                                       juce::Colours::white);
    // Long text wraps to no wider than 400 pixels, which needs at least two lines here.
    EXPECT_LE (layout.getWidth(), 400.0f);
    EXPECT_GE (layout.getNumLines(), 2);
}

TEST (CornerResizer, InvisibleUntilHoveredOrDragged)
{
    OvLookAndFeel lnf;

    const struct
    {
        bool over, dragging, visible;
    } cases[] = { { false, false, false }, { true, false, true }, { false, true, true }, { true, true, true } };

    for (const auto& c : cases)
    {
        const auto image = renderWith (16, 16, [&] (juce::Graphics& g) { lnf.drawCornerResizer (g, 16, 16, c.over, c.dragging); });
        EXPECT_EQ (maxAlpha (image) > 0, c.visible) << c.over << c.dragging;
        // The grip keeps to the bottom-right corner.
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
    }
}

TEST (ComboBoxLook, ArrowDimsWhenDisabled)
{
    OvLookAndFeel lnf;
    juce::ComboBox box;
    box.setLookAndFeel (&lnf);
    box.setSize (120, 24);

    // The arrow lies over the dark box, so its opacity shows in how red it is.
    const auto arrowRed = [&]
    {
        // The arrow is drawn with the button up and a zero-sized button area; only the box's
        // enabled state changes between the two calls.
        const auto image = renderWith (120, 24, [&] (juce::Graphics& g) { lnf.drawComboBox (g, 120, 24, false, 0, 0, 0, 0, box); });
        return (int) image.getPixelAt (120 - 13, 12).getRed();
    };

    EXPECT_GT (arrowRed(), 235);
    box.setEnabled (false);
    // An alpha blend: 102/255 of arrow red 245 over box red 20 is 98 + 12 = 110, allowed within 6.
    EXPECT_NEAR (arrowRed(), 0x66 * 0xf5 / 255 + (255 - 0x66) * 0x14 / 255, 6);

    // Detaches before the local look-and-feel goes out of scope.
    box.setLookAndFeel (nullptr);
}
} // namespace
