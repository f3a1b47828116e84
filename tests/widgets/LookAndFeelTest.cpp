// The product look-and-feel and its process-wide theme record.

#include "KitTestSupport.h"
#include "widgets/LookAndFeel.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
// Flattens a theme into its night flag followed by the ARGB value of each listed colour, so two
// themes compare field by field with one EXPECT_EQ.
std::vector<juce::uint32> fields (const bv::Theme& t)
{
    std::vector<juce::uint32> v { t.night ? 1u : 0u };

    for (const auto& c : { t.background, t.surface, t.control, t.outline, t.sheen, t.shade, t.foreground,
                           t.foregroundDim, t.accent, t.accentDeep, t.amber, t.amberDeep, t.green, t.red, t.capLight,
                           t.capDark, t.knobRim, t.capMid, t.track, t.slate, t.ledOff })
        v.push_back (c.getARGB());

    return v;
}

// theme() is one record shared by the whole test process, so this test checks it starts as
// makeLight and puts it back to makeLight before finishing.
TEST (Theme, StartsAsStudioAndReturnsToItExactlyAfterNight)
{
    EXPECT_EQ (fields (bv::theme()), fields (bv::makeLight()));
    EXPECT_FALSE (bv::theme().night);

    BrevaneLNF lnf;
    bv::theme() = bv::makeNight();
    // After each assignment to theme() the test calls applyThemeColours so that findColour reports
    // colours from the new record.
    lnf.applyThemeColours();
    EXPECT_TRUE (bv::theme().night);
    EXPECT_EQ (lnf.findColour (juce::Label::textColourId), juce::Colour (0xffeae4d8));
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0x384fb3ff));

    bv::theme() = bv::makeLight();
    lnf.applyThemeColours();
    EXPECT_EQ (fields (bv::theme()), fields (bv::makeLight()));
    EXPECT_EQ (lnf.findColour (juce::Label::textColourId), juce::Colour (0xff23211d));
    EXPECT_EQ (lnf.findColour (juce::TooltipWindow::textColourId), juce::Colour (0xffe9e4da));
}

// A 108 pixel square rotary slider with no text box and a 0 to 1 range, drawn by its own
// BrevaneLNF.
struct RotaryFixture : ::testing::Test
{
    RotaryFixture()
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider.setRange (0.0, 1.0);
        slider.setLookAndFeel (&lnf);
        slider.setSize (108, 108);
    }

    // The slider's look-and-feel is cleared in the destructor body, before the members are
    // destroyed.
    ~RotaryFixture() override { slider.setLookAndFeel (nullptr); }

    juce::Image render() { return renderComponent (slider); }

    BrevaneLNF lnf;
    juce::Slider slider;
};

TEST_F (RotaryFixture, AnimatedPositionReplacesTheSlidersOwn)
{
    slider.setValue (1.0);
    const auto atOne = render();

    slider.setValue (0.0);
    const auto atZero = render();
    EXPECT_GT (differingPixels (atOne, atZero), 100);

    // The "animPos" property takes precedence over the value when drawing: the value stays 0, yet
    // the image matches the one at 1 with no differing pixel.
    slider.getProperties().set ("animPos", 1.0);
    EXPECT_EQ (differingPixels (render(), atOne), 0);
}

TEST_F (RotaryFixture, KnurlsStandStillWhileThePointerTurns)
{
    // Area 100 x 100: rad 50, body radius R 39; the pointer ends inside 0.78 R.
    const auto ring = [] (const juce::Image& image)
    {
        std::vector<juce::uint32> pixels;
        // The ring runs from 0.86 R to 0.97 R, about 33.5 to 37.8 pixels from the centre (54, 54)
        // of the 108 pixel slider. That lies outside the pointer's reach of 0.78 R, so it holds
        // only the knurls.
        constexpr float R = 39.0f;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto d = juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f).getDistanceFrom ({ 54.0f, 54.0f });
                    d > 0.86f * R && d < 0.97f * R)
                    pixels.push_back (image.getPixelAt (x, y).getARGB());

        return pixels;
    };

    slider.setValue (0.1);
    const auto before = ring (render());
    slider.setValue (0.8);
    EXPECT_EQ (ring (render()), before);
}

TEST_F (RotaryFixture, DisabledSliderDrawsItsTrackAtAThirdOfItsStrength)
{
    slider.setValue (0.0);
    // Straight above the centre, at 0.95 of the radius of 50, where the track passes at 12
    // o'clock.
    const auto top = juce::Point<int> (54, 54 - juce::roundToInt (0.95f * 50.0f));   // on the track, 12 o'clock
    const auto enabled = render();

    slider.setEnabled (false);
    const auto disabled = render();

    EXPECT_EQ (enabled.getPixelAt (top.x, top.y).getAlpha(), 255);
    // With the slider disabled, the track pixel's alpha must be about 0.35 of 255, so 89 give or
    // take 2.
    EXPECT_NEAR (disabled.getPixelAt (top.x, top.y).getAlpha(), juce::roundToInt (0.35f * 255.0f), 2);
}

TEST_F (RotaryFixture, ArcThicknessHasAFloorOfThreePixels)
{
    // Counts column 14 from the top edge to the centre. Pixels above half alpha are ink, and at
    // least three of them must be the track.
    slider.setSize (28, 28);   // rad 10: a tenth would be one pixel
    const auto image = render();
    int covered = 0;

    for (int y = 0; y < 14; ++y)
        covered += image.getPixelAt (14, y).getAlpha() > 128 ? 1 : 0;   // down from the top through the track

    EXPECT_GE (covered, 3);
}

// A 2 by 2 toggle and a 1 by 1 combo box must not make either drawing spill outside its tiny area.
TEST (BrevaneLNF, DegenerateSizesDrawNothingWider)
{
    BrevaneLNF lnf;
    juce::ToggleButton key ("KEY");
    key.setLookAndFeel (&lnf);
    key.setSize (2, 2);
    juce::ComboBox box;
    box.setLookAndFeel (&lnf);

    const auto image = renderWith (20, 20, [&] (juce::Graphics& g)
    {
        lnf.drawToggleButton (g, key, true, true);
        lnf.drawComboBox (g, 1, 1, false, 0, 0, 0, 0, box);
    });

    // Only the LED dot at its fixed place may show; no key body reaches beyond the origin.
    EXPECT_EQ (maxAlpha (image.getClippedImage ({ 0, 6, 6, 14 })), 0);
    // Both components are detached before lnf, which is declared first, is destroyed at the end of
    // the scope.
    key.setLookAndFeel (nullptr);
    box.setLookAndFeel (nullptr);
}
} // namespace
