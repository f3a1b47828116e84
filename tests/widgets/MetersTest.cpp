// Meters and ornaments: the VU needle, the LED bar, the valve window, the jewel lamps, and the
// promise that a settled faceplate asks for no repaints at all.

#include "KitTestSupport.h"
#include "widgets/OvPhoto.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
// Calls timerCallback directly, so animations advance step by step without a message loop or real
// time.
void tick (juce::Timer& t, int times)
{
    for (int i = 0; i < times; ++i)
        t.timerCallback();
}

// The scale is flat below -23 dB, puts 0 dB at 0.82 and pins everything from +4 dB upward to 1.0;
// values in between follow the table.
TEST (VuFrac, FollowsTheScaleCalibration)
{
    const struct { float db, position; } cases[] = {
        { -30.0f, 0.0f }, { -23.0f, 0.0f }, { -21.5f, 0.02f }, { -20.0f, 0.04f }, { -8.5f, 0.38f },
        { -3.0f, 0.70f }, { 0.0f, 0.82f }, { 1.5f, 0.895f }, { 3.0f, 0.97f }, { 4.0f, 1.0f }, { 10.0f, 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (Ovp::vuFrac (c.db), c.position, 1.0e-5f) << c.db;
}

TEST (Vu, NeedleSwingsOntoTheZeroMarkQuickly)
{
    Ovp::Look look;
    Ovp::Vu vu (look);
    vu.target = Ovp::vuFrac (0.0f);

    float peak = 0.0f;
    int ticksToNinetyPercent = 0;

    for (int i = 1; i <= 200; ++i)
    {
        vu.timerCallback();
        peak = juce::jmax (peak, vu.getPosition());

        // Records the first tick at which the needle reaches 90 percent of the 0 dB position, 0.9
        // x 0.82 = 0.738.
        if (ticksToNinetyPercent == 0 && vu.getPosition() >= 0.9f * 0.82f)
            ticksToNinetyPercent = i;
    }

    EXPECT_NEAR (vu.getPosition(), 0.82f, 0.003f);
    // Overshoot must stay under 0.86, about 0.04 past the mark.
    EXPECT_LT (peak, 0.86f);
    EXPECT_LE (ticksToNinetyPercent, 12);   // about a fifth of a second at 45 steps a second
}

TEST (Vu, RestsOnItsPegsWithoutBouncing)
{
    Ovp::Look look;
    Ovp::Vu vu (look);

    // A target outside 0 to 1 drives the needle onto a peg. It must come to rest there, at exactly
    // 1.04 or 0.0 with zero velocity, rather than rebound.
    vu.target = 2.0f;
    tick (vu, 60);
    EXPECT_EQ (vu.getPosition(), 1.04f);
    EXPECT_EQ (vu.getVelocity(), 0.0f);

    vu.target = -1.0f;
    tick (vu, 60);
    EXPECT_EQ (vu.getPosition(), 0.0f);
    EXPECT_EQ (vu.getVelocity(), 0.0f);
}

TEST (Vu, DialIsCachedUntilTheSkinChanges)
{
    Ovp::Look look;
    Ovp::Vu vu (look);
    vu.setSize (200, 120);

    const auto first = renderComponent (vu);
    // The dial image is built by the first render. Moving the needle and rendering again must keep
    // that same image, while the pixels still change.
    const auto cache = vu.getCache();
    vu.target = 0.5f;
    tick (vu, 10);
    const auto moved = renderComponent (vu);

    EXPECT_EQ (vu.getCache(), cache);
    EXPECT_GT (differingPixels (first, moved), 0);

    // A change message from the Look throws the cached dial away.
    look.sendSynchronousChangeMessage();
    EXPECT_TRUE (vu.getCache().isNull());
}

TEST (Leds, LightFromTheLeftInGreenAmberAndRed)
{
    Ovp::Look look;
    Ovp::Leds leds (look, 20, 2, 48.0f);
    leds.setSize (238, 6);
    leds.target = 0.5f;
    tick (leds, 40);
    // With 20 LEDs, a level of 0.5 lights 10 once the 40 ticks have let it settle.
    EXPECT_EQ (leds.litCount(), 10);

    const juce::Colour green (0xff43d8a4), amber (0xfff0b040), red (0xffff5b4a);

    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (leds.ledColour (i), i >= 17 ? red : (i >= 12 ? amber : green)) << i;

    const auto image = renderComponent (leds);
    // The sampled x is 6 + 12 i, so LED i is read at a pitch of 12 pixels along the 238 pixel bar.
    EXPECT_GE (image.getPixelAt (6 + 9 * 12, 3).getAlpha(), 0xf0);   // the tenth LED, lit
    EXPECT_EQ (image.getPixelAt (6 + 10 * 12, 3).getAlpha(), 0x21);  // the eleventh, dark
}

TEST (Leds, RiseFastAndFallSlowly)
{
    Ovp::Look look;
    Ovp::Leds leds (look, 20, 2, 48.0f);

    leds.target = 1.0f;
    leds.timerCallback();
    // The rise is fast: one tick from 0 towards 1 reaches 0.6. The fall is slow: each tick keeps
    // 0.78 of the level, so the next tick gives 0.468.
    EXPECT_FLOAT_EQ (leds.getLevel(), 0.6f);

    leds.target = 0.0f;
    leds.timerCallback();
    EXPECT_FLOAT_EQ (leds.getLevel(), 0.6f * 0.78f);
}

TEST (Jewel, FadesByAQuarterOfTheWayPerTick)
{
    Ovp::Look look;
    Ovp::Jewel jewel (look, juce::Colour (0xff4fb3ff));
    jewel.setSize (30, 30);
    jewel.lit = true;
    tick (jewel, 40);
    const auto bright = renderComponent (jewel);
    const auto full = jewel.getLevel();

    jewel.lit = false;
    jewel.timerCallback();
    // Once unlit, each tick keeps three quarters of the level.
    EXPECT_FLOAT_EQ (jewel.getLevel(), full * 0.75f);

    tick (jewel, 40);
    const auto dark = renderComponent (jewel);
    EXPECT_GT (bright.getPixelAt (15, 15).getBlue(), dark.getPixelAt (15, 15).getBlue());
    // Column 2 is dark after the fade while column 3 was lit before, so the halo reaches to about
    // three pixels from the edge.
    EXPECT_EQ (dark.getPixelAt (2, 15).getAlpha(), 0);      // the halo is gone
    EXPECT_GT (bright.getPixelAt (3, 15).getAlpha(), 0);
}

TEST (TubeWindow, WithoutAPhotoShowsTheDarkWindowAndTheGlowOnly)
{
    Ovp::Look look;
    // An empty image stands for no photo. The window must still cover every pixel, with a warm
    // centre and corners under 0.05 brightness.
    Ovp::TubeWindow cold (look, {});
    cold.setSize (60, 80);
    const auto image = renderComponent (cold);

    EXPECT_EQ (countPixels (image, juce::Colours::transparentBlack), 0);
    const auto centre = image.getPixelAt (30, 42), corner = image.getPixelAt (59, 79);
    EXPECT_GT (centre.getRed(), centre.getBlue() + 20);   // the filament's warm glow
    EXPECT_LT (corner.getBrightness(), 0.05f);

    juce::Image photo (juce::Image::RGB, 48, 60, false);
    photo.clear (photo.getBounds(), juce::Colours::white);
    Ovp::TubeWindow lit (look, photo);
    lit.setSize (60, 80);
    // With an all-white photo the same corner turns bright, so the photo fills the window out to
    // its corner.
    EXPECT_GT (renderComponent (lit).getPixelAt (59, 79).getBrightness(), 0.5f);
}

TEST (TubeWindow, GlowEasesTowardsItsTarget)
{
    Ovp::Look look;
    Ovp::TubeWindow window (look, {});
    window.target = 1.0f;
    window.timerCallback();
    // The glow starts at 0.5 and, per tick, closes 18 percent of the remaining gap to its target.
    EXPECT_FLOAT_EQ (window.getGlowLevel(), 0.5f + 0.5f * 0.18f);
}

// Three 0 to 1 float parameters a, b and c with default 0.3, plus a bool "on" that defaults to
// true.
juce::AudioProcessorValueTreeState::ParameterLayout groupLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto* id : { "a", "b", "c" })
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, id,
                                                                 juce::NormalisableRange<float> (0.0f, 1.0f), 0.3f));

    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "on", 1 }, "On", true));
    return layout;
}

TEST (SettledFaceplate, AsksForNoRepaintsOverTwoSecondsOfTicks)
{
    KitProcessor processor { groupLayout() };
    Ovp::Look look;
    juce::Component root;
    root.setSize (1040, 440);
    root.setVisible (true);

    Ovp::Face face (look);
    Ovp::Knob knobA (look, processor.param ("a"), "A", 46.0f, -78.0f, true);
    Ovp::Knob knobB (look, processor.param ("b"), "B", 30.0f, -54.0f, false);
    Ovp::Knob knobC (look, processor.param ("c"), "C", 28.0f, -52.0f, false);
    Ovp::Toggle toggle (look, processor.param ("on"), "ON", "OFF", juce::Colour (0xfff6a43a));
    Ovp::Vu vu (look);
    Ovp::Leds leftLeds (look, 20, 2, 48.0f), rightLeds (look, 20, 2, 48.0f);
    Ovp::TubeWindow tube (look, {});
    Ovp::Jewel airJewel (look, juce::Colour (0xff4fb3ff)), tubeJewel (look, juce::Colour (0xffff9a2e));

    face.setBounds (root.getLocalBounds());
    root.addAndMakeVisible (face);

    for (auto* c : std::initializer_list<juce::Component*> { &knobA, &knobB, &knobC, &toggle, &vu, &leftLeds,
                                                             &rightLeds, &tube, &airJewel, &tubeJewel })
        face.addAndMakeVisible (c);

    knobA.placeAt (125, 170);
    knobB.placeAt (433, 194);
    knobC.placeAt (765, 358);
    toggle.setBounds (600, 300, 80, 24);
    vu.setBounds (800, 40, 200, 120);
    leftLeds.setBounds (40, 300, 238, 6);
    rightLeds.setBounds (40, 310, 238, 6);
    tube.setBounds (500, 40, 60, 80);
    airJewel.setBounds (300, 60, 30, 30);
    tubeJewel.setBounds (340, 60, 30, 30);

    // Installed as root's cached image, the counter records each repaint request made anywhere
    // under root. The component owns it until it is replaced with nullptr at the end.
    auto* counter = new RepaintCounter();
    root.setCachedComponentImage (counter);

    // The toggle is left out because it has no timer to drive; every other widget is ticked by
    // run.
    std::vector<juce::Timer*> timers { &knobA, &knobB, &knobC, &vu, &leftLeds, &rightLeds, &tube, &airJewel, &tubeJewel };

    const auto run = [&] (int milliseconds)
    {
        for (auto* t : timers)
            tick (*t, milliseconds / t->getTimerInterval());
    };

    // Everything moving at once: a value change, meters, glow and lamps.
    processor.param ("a").setValueNotifyingHost (0.9f);
    vu.target = 0.7f;
    leftLeds.target = rightLeds.target = 0.6f;
    tube.target = 0.9f;
    airJewel.lit = true;
    run (1000);
    // More than 20 requests in the first second show the widgets really repaint while moving.
    EXPECT_GT (counter->requests, 20);

    run (3000);   // settle
    counter->requests = 0;
    run (2000);
    // After three seconds to settle, two more seconds of ticks must request no repaint at all, so
    // each timer stops asking once its value has arrived.
    EXPECT_EQ (counter->requests, 0);

    // Going dark again moves everything once more, then falls silent.
    vu.target = 0.0f;
    leftLeds.target = rightLeds.target = 0.0f;
    airJewel.lit = false;
    run (3000);
    counter->requests = 0;
    run (2000);
    EXPECT_EQ (counter->requests, 0);

    // Removing the counter deletes it while root and its children still exist.
    root.setCachedComponentImage (nullptr);
}
} // namespace
