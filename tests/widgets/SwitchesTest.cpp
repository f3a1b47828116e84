// Push keys and selectors: latching toggles, the choice row, the momentary key and the drop-down look.

#include "KitTestSupport.h"
#include "widgets/ComboLook.h"
#include "widgets/KeyFace.h"
#include "widgets/OvPhoto.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
// The toggle's cap colour. The lit-cap test checks for its strong red at the top of the key.
const juce::Colour capRed { 0xffff6b78 };

juce::AudioProcessorValueTreeState::ParameterLayout switchLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));
    // Two choices, so index 1 normalises to 1.0 and index 0 to 0.0.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode",
                                                              juce::StringArray { "AIR", "TUBE + AIR" }, 0));
    return layout;
}

struct SwitchFixture : ::testing::Test
{
    SwitchFixture()
    {
        toggle.setSize (80, 24);
        row.setSize (130, 24);
        // Two 60 pixel keys with a 10 pixel gap from x 60 to 70.
        row.cells = { { 0, 0, 60, 24 }, { 70, 0, 60, 24 } };
    }

    float value (const char* id) { return processor.param (id).getValue(); }

    // A press at one local point followed by a release at another, with no drag in between.
    void click (juce::Component& c, juce::Point<float> down, juce::Point<float> up)
    {
        c.mouseDown (mouseAt (c, down));
        c.mouseUp (mouseAt (c, up));
    }

    KitProcessor processor { switchLayout() };
    GestureCounter gestures { processor };
    Ovp::Look look;
    Ovp::Toggle toggle { look, processor.param ("bypass"), "BYPASS", "BYPASS", capRed };
    Ovp::ChoiceRow row { look, processor.param ("mode"), { "AIR", "TUBE + AIR" }, juce::Colour (0xfff6a43a) };
};

TEST_F (SwitchFixture, ToggleClickFlipsTheParameterInOneGestureEach)
{
    click (toggle, { 10, 10 }, { 12, 11 });
    EXPECT_EQ (value ("bypass"), 1.0f);
    EXPECT_TRUE (toggle.isOn());

    // (79, 23) is the last pixel of the 80 by 24 toggle, so this release still counts as inside.
    // Each of the two clicks begins and ends exactly one gesture.
    click (toggle, { 10, 10 }, { 79, 23 });
    EXPECT_EQ (value ("bypass"), 0.0f);
    EXPECT_EQ (gestures.begun, 2);
    EXPECT_EQ (gestures.ended, 2);
}

TEST_F (SwitchFixture, TogglePressedAndDraggedOffChangesNothing)
{
    // Each release point lies one pixel outside the 80 by 24 bounds: right, left and below.
    for (const auto release : { juce::Point<float> (80, 10), juce::Point<float> (-1, 10), juce::Point<float> (10, 24) })
    {
        toggle.mouseDown (mouseAt (toggle, { 10, 10 }));
        EXPECT_TRUE (toggle.isPressed());
        toggle.mouseUp (mouseAt (toggle, release));

        EXPECT_FALSE (toggle.isPressed()) << release.toString();
        EXPECT_EQ (value ("bypass"), 0.0f) << release.toString();
    }

    // A cancelled press never opens a gesture, so the host sees nothing at all.
    EXPECT_EQ (gestures.begun, 0);
}

TEST_F (SwitchFixture, ToggleFollowsTheHostWithoutAClick)
{
    juce::Component root;
    root.setSize (100, 40);
    root.setVisible (true);
    root.addAndMakeVisible (toggle);
    auto* counter = new RepaintCounter();
    root.setCachedComponentImage (counter);

    const auto unlit = renderComponent (toggle);
    // A host-side change alone must switch the toggle on and ask for a repaint.
    processor.param ("bypass").setValueNotifyingHost (1.0f);

    EXPECT_TRUE (toggle.isOn());
    EXPECT_GT (counter->requests, 0);
    const auto lit = renderComponent (toggle);
    EXPECT_GT (differingPixels (lit, unlit), 100);
    EXPECT_GT (lit.getPixelAt (40, 3).getRed(), 240);   // the backlit red cap
    EXPECT_EQ (unlit.getPixelAt (40, 3).getAlpha(), 0);

    root.setCachedComponentImage (nullptr);
}

TEST_F (SwitchFixture, DisabledToggleKeepsItsLitCapAndFadesOnlyTheLegend)
{
    const auto render = [this] (bool on, bool enabled)
    {
        processor.param ("bypass").setValueNotifyingHost (on ? 1.0f : 0.0f);
        toggle.setEnabled (enabled);
        return renderComponent (toggle);
    };

    // A lit toggle looks exactly the same disabled as enabled.
    EXPECT_EQ (differingPixels (render (true, false), render (true, true)), 0);

    const auto faded = render (false, false);
    // An unlit toggle that is disabled looks like an enabled one whose legend alpha is multiplied
    // by 0.4. The legend colour is changed here before the enabled render to set up that
    // comparison.
    toggle.legendColour = toggle.legendColour.withMultipliedAlpha (0.4f);
    EXPECT_EQ (differingPixels (faded, render (false, true)), 0);
    EXPECT_GT (maxAlpha (faded), 0);
}

TEST (KeyFace, TallerKeysGetLargerLegends)
{
    const struct { float height; float legend; } cases[] = {
        { 18.0f, 9.5f }, { 22.0f, 9.5f }, { 22.5f, 10.5f }, { 30.0f, 10.5f },
    };

    // The legend size steps from 9.5 to 10.5 for a key height somewhere between 22 and 22.5.
    for (const auto& c : cases)
        EXPECT_EQ (Ovp::detail::keyLegendHeight (c.height), c.legend) << c.height;
}

TEST (KeyFace, DegenerateAreasDrawNothingOutsideTheHalo)
{
    const auto image = renderWith (40, 40, [] (juce::Graphics& g)
    {
        // A rectangle with negative width and height at (20, 20).
        Ovp::detail::paintKeyFace (g, { 20.0f, 20.0f, -5.0f, -5.0f }, {}, true, capRed, juce::Colours::white, true, true);
    });

    // All ink must stay within 5 pixels of the corner point, the square from 15 to 24.
    EXPECT_TRUE (juce::Rectangle<int> (15, 15, 10, 10).contains (inkBounds (image))) << inkBounds (image).toString();
}

TEST_F (SwitchFixture, SecondKeyOfTheRowSelectsOneAndGapsDoNothing)
{
    EXPECT_EQ (row.getSelected(), 0);

    // x = 65 falls in the gap between the keys. Nothing is selected and no gesture begins.
    click (row, { 65, 12 }, { 65, 12 });   // between the two keys
    EXPECT_EQ (value ("mode"), 0.0f);
    EXPECT_EQ (gestures.begun, 0);

    click (row, { 100, 12 }, { 100, 12 });
    EXPECT_EQ (value ("mode"), 1.0f);
    EXPECT_EQ (row.getSelected(), 1);
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);

    // A host-side change moves the selection back without a click.
    processor.param ("mode").setValueNotifyingHost (0.0f);
    EXPECT_EQ (row.getSelected(), 0);
}

TEST_F (SwitchFixture, RowDrawsOnlyKeysThatHaveBothACellAndALegend)
{
    const auto lit = row.cells[0];
    // A third cell with no third legend must stay blank, while a key that has both a cell and a
    // legend is drawn.
    row.cells.push_back ({ 140, 0, 60, 24 });
    row.setSize (200, 24);
    const auto image = renderComponent (row);

    EXPECT_GT (maxAlpha (image.getClippedImage (lit)), 200);
    EXPECT_EQ (maxAlpha (image.getClippedImage ({ 140, 0, 60, 24 })), 0);
}

TEST (Button, RunsItsActionOnlyWhenReleasedOverIt)
{
    Ovp::Look look;
    Ovp::Button button (look);
    button.setSize (73, 24);
    int clicks = 0;
    button.onClick = [&clicks] { ++clicks; };

    button.mouseDown (mouseAt (button, { 5, 5 }));
    // x = 100 lies outside the 73 pixel width, so the action does not run.
    button.mouseUp (mouseAt (button, { 100, 5 }));
    EXPECT_EQ (clicks, 0);

    button.mouseDown (mouseAt (button, { 5, 5 }));
    button.mouseUp (mouseAt (button, { 70, 20 }));
    EXPECT_EQ (clicks, 1);

    button.onClick = nullptr;
    // A release with no press and no action set must run nothing.
    button.mouseUp (mouseAt (button, { 5, 5 }));
}

TEST (ComboLook, DrawsADarkWindowWithAnAmberArrow)
{
    Ovp::ComboLook lnf;
    juce::ComboBox box;
    box.setLookAndFeel (&lnf);
    box.setSize (200, 26);

    const auto image = renderWith (200, 26, [&] (juce::Graphics& g) { lnf.drawComboBox (g, 200, 26, false, 0, 0, 0, 0, box); });
    // The arrow sits near the right end at (186, 13) in amber, and the window at (60, 20) is
    // near-black.
    EXPECT_EQ (image.getPixelAt (186, 13), juce::Colour (0xfff0a03c));
    EXPECT_EQ (image.getPixelAt (60, 20), juce::Colour (0xff0c0b0a));
    box.setLookAndFeel (nullptr);
}
} // namespace
