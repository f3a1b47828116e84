// The photographed knob: its scale, its hit area, the pointer's glide and what it draws.

#include "KitTestSupport.h"
#include "widgets/OvPhoto.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout knobLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "gain", 1 }, "Gain", juce::NormalisableRange<float> (-12.0f, 12.0f), 3.0f,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction ([] (float v, int)
        {
            return juce::String (v, 1) + " dB";
        })));
    return layout;
}

/** A parameter whose every value reads as one fixed text. */
std::unique_ptr<juce::AudioParameterFloat> textParameter (const juce::String& text)
{
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "t", 1 }, "T", juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction ([text] (float, int) { return text; }));
}

struct KnobFixture : ::testing::Test
{
    KnobFixture()
    {
        plate.setSize (300, 300);
        plate.setVisible (true);
        plate.addAndMakeVisible (knob);
        knob.placeAt (150.0f, 150.0f);
    }

    juce::RangedAudioParameter& gain() { return processor.param ("gain"); }

    KitProcessor processor { knobLayout() };
    Ovp::Look look;
    juce::Component plate;
    Ovp::Knob knob { look, gain(), "OUTPUT", 46.0f, -78.0f, false };
};

TEST (KnobScale, TickCountFollowsTheRadius)
{
    KitProcessor processor { knobLayout() };
    Ovp::Look look;

    const struct { float radius; std::vector<float> positions; } cases[] = {
        { 28.0f, { 0.0f, 0.5f, 1.0f } },
        { 29.0f, { 0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f } },
    };

    for (const auto& c : cases)
    {
        Ovp::Knob knob (look, processor.param ("gain"), "G", c.radius, -50.0f, false);
        std::vector<float> positions;

        for (const auto& t : knob.getTicks())
            positions.push_back (t.position);

        ASSERT_EQ (positions.size(), c.positions.size()) << c.radius;

        for (size_t i = 0; i < positions.size(); ++i)
            EXPECT_NEAR (positions[i], c.positions[i], 1.0e-6f) << c.radius;

        EXPECT_EQ (knob.getTickLabels().size(), positions.size());
    }

    Ovp::Knob six (look, processor.param ("gain"), "G", 29.0f, -50.0f, false);
    EXPECT_EQ (six.getTickLabels().front(), "-12");
    EXPECT_EQ (six.getTickLabels()[2], "-2.4");
    EXPECT_EQ (six.getTickLabels().back(), "12");
}

TEST (KnobScale, NumbersComeFromTheParameterText)
{
    Ovp::Look look;

    const struct { const char* text; const char* number; } cases[] = {
        { "-12.0 dB", "-12" },
        { "+3 dB", "+3" },
        { "2.5 kHz", "2.5k" },
        { "1.5 ms", "1.5" },
        { "Off", "OFF" },
        { "Bright mode", "BRIG" },
        { "  0.96 x ", "1" },
        { "+0.0 dB", "0" },
        { "- dB", "-" },
        { "", "" },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (textParameter (c.text));
        KitProcessor processor { std::move (layout) };
        Ovp::Knob knob (look, processor.param ("t"), "T", 20.0f, -40.0f, false);

        for (const auto& label : knob.getTickLabels())
            EXPECT_EQ (label, juce::String (c.number)) << c.text;
    }
}

TEST_F (KnobFixture, OnlyTheCircleTakesClicksAndCornersReachThePlate)
{
    const auto centre = knob.getPosition().toFloat() + knob.getCentre();
    EXPECT_EQ (centre, juce::Point<float> (150.0f, 150.0f));

    const auto at = [&] (float radii, float degrees)
    {
        const auto a = juce::degreesToRadians (degrees);
        const auto p = centre + juce::Point<float> (std::sin (a), -std::cos (a)) * (radii * 46.0f);
        return plate.getComponentAt (p.roundToInt());
    };

    for (const auto degrees : { 0.0f, 90.0f, 200.0f, 315.0f })
    {
        EXPECT_EQ (at (1.17f, degrees), &knob.getSlider()) << degrees;
        EXPECT_EQ (at (1.2f, degrees), &plate) << degrees;
    }
}

TEST_F (KnobFixture, PointerGlidesToOutsideChangesAndSnaps)
{
    knob.timerCallback();   // the first tick takes the value as it is: no sweep on opening
    EXPECT_FLOAT_EQ (knob.getShown(), gain().getValue());

    const auto start = knob.getShown();
    gain().setValueNotifyingHost (1.0f);
    knob.timerCallback();
    EXPECT_NEAR (knob.getShown(), start + (1.0f - start) * 0.35f, 1.0e-6f);

    int ticks = 1;

    while (knob.getShown() != 1.0f && ticks < 100)
    {
        const auto before = knob.getShown();
        knob.timerCallback();
        ++ticks;

        if (knob.getShown() != 1.0f)
            EXPECT_GE (1.0f - knob.getShown(), 0.0008f);
        else
            EXPECT_LT (1.0f - (before + (1.0f - before) * 0.35f), 0.0008f);
    }

    EXPECT_EQ (knob.getShown(), 1.0f);
    EXPECT_LT (ticks, 25);
}

TEST_F (KnobFixture, DoubleClickReturnsToTheDefaultInOneGesture)
{
    gain().setValueNotifyingHost (0.9f);
    GestureCounter gestures (processor);

    auto& slider = knob.getSlider();
    slider.mouseDoubleClick (mouseAt (slider, knob.getCentre(), 2));

    EXPECT_FLOAT_EQ (gain().convertFrom0to1 (gain().getValue()), 3.0f);
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
}

TEST_F (KnobFixture, ValueArcStartsAboveOnePercent)
{
    // The arc's start lies on the ring at 1.045 r at the scale's zero angle; nothing else is drawn there.
    const auto a = juce::degreesToRadians (-135.0f);
    const auto arcStart = (knob.getCentre() + juce::Point<float> (std::sin (a), -std::cos (a)) * (1.045f * 46.0f))
                              .roundToInt();

    const auto alphaAtStart = [&] (float normalised)
    {
        gain().setValueNotifyingHost (normalised);
        Ovp::Knob fresh (look, gain(), "OUTPUT", 46.0f, -78.0f, false);
        fresh.placeAt (150.0f, 150.0f);
        fresh.timerCallback();
        return renderComponent (fresh).getPixelAt (arcStart.x, arcStart.y).getAlpha();
    };

    EXPECT_EQ (alphaAtStart (0.0f), 0);
    EXPECT_EQ (alphaAtStart (0.01f), 0);
    EXPECT_GT (alphaAtStart (0.02f), 100);
}

TEST_F (KnobFixture, DisabledKnobDimsItsCapAndDrawsEverythingFainter)
{
    knob.timerCallback();

    // Everything outside the cap: ticks, numbers, name. The dimming disc covers the cap.
    const auto outsideCapAlpha = [this] (const juce::Image& image)
    {
        int best = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (juce::Point<float> ((float) x, (float) y).getDistanceFrom (knob.getCentre()) > 1.1f * 46.0f)
                    best = juce::jmax (best, (int) image.getPixelAt (x, y).getAlpha());

        return best;
    };

    // The tick straight up is a plain line: its opacity shows the dimming factor directly.
    const juce::Point<int> topTick { juce::roundToInt (knob.getCentre().x), juce::roundToInt (knob.getCentre().y - 1.2f * 46.0f) };
    const juce::Point<int> insideCap { juce::roundToInt (knob.getCentre().x + 40.0f), juce::roundToInt (knob.getCentre().y) };
    const auto enabled = renderComponent (knob);
    EXPECT_EQ (enabled.getPixelAt (insideCap.x, insideCap.y).getAlpha(), 0);
    EXPECT_GT (outsideCapAlpha (enabled), 230);

    knob.setEnabled (false);
    const auto disabled = renderComponent (knob);
    EXPECT_NEAR (disabled.getPixelAt (insideCap.x, insideCap.y).getAlpha(), 0x6b, 1);
    EXPECT_LT (outsideCapAlpha (disabled), outsideCapAlpha (enabled) * 0.8f);
    EXPECT_NEAR ((float) disabled.getPixelAt (topTick.x, topTick.y).getAlpha()
                     / (float) enabled.getPixelAt (topTick.x, topTick.y).getAlpha(), 0.38f, 0.03f);

    knob.setEnabled (true);
    EXPECT_EQ (differingPixels (renderComponent (knob), enabled), 0);
}

TEST_F (KnobFixture, SettledKnobAsksForNoRepaints)
{
    RepaintCounter* counter = nullptr;
    plate.setCachedComponentImage (counter = new RepaintCounter());

    knob.timerCallback();
    knob.timerCallback();
    counter->requests = 0;

    for (int i = 0; i < 60; ++i)
        knob.timerCallback();

    EXPECT_EQ (counter->requests, 0);
    EXPECT_EQ (knob.getHover(), 0.0f);
    plate.setCachedComponentImage (nullptr);
}
} // namespace
