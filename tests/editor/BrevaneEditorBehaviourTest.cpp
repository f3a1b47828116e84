// The product editor at work: meters and lamps from the processor's readings, the preset box
// following the host, the tube knobs following the mode, and the night skin kept in the state.

#include "DrawingHelpers.h"
#include "EditorTestSupport.h"
#include "MessageQueue.h"
#include "widgets/KitTestSupport.h"

#include <cmath>

using namespace testing_support;

namespace
{
float dbToPeak (float db)
{
    return std::pow (10.0f, db / 20.0f);
}

using BehaviourTest = EditorTest;

TEST_F (BehaviourTest, DrivesTheInputStripsFromMinus48To0dBFS)
{
    auto& e = open();

    const struct
    {
        float peak, target;
    } cases[] = {
        { 1.0f, 1.0f },
        { 0.5f, (20.0f * std::log10 (0.5f) + 48.0f) / 48.0f },   // about 0.87
        { dbToPeak (-24.0f), 0.5f },
        { dbToPeak (-60.0f), 0.0f },                             // below the strip's range
        { 0.00001f, 0.0f },                                      // silence
        { 0.0f, 0.0f },
        { 4.0f, 1.0f },                                          // above 0 dBFS is held full
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.peak);
        // Each strip reads its own channel.
        processor.inputPeakLeft = c.peak;
        processor.inputPeakRight = 0.0f;
        e.tick();
        EXPECT_NEAR (e.getInputLedsLeft().target, c.target, 1e-4f);
        EXPECT_EQ (e.getInputLedsRight().target, 0.0f);

        processor.inputPeakLeft = 0.0f;
        processor.inputPeakRight = c.peak;
        e.tick();
        EXPECT_EQ (e.getInputLedsLeft().target, 0.0f);
        EXPECT_NEAR (e.getInputLedsRight().target, c.target, 1e-4f);
    }
}

TEST_F (BehaviourTest, ReadsZeroVuAtMinus3dBFSOnTheLouderChannel)
{
    auto& e = open();

    const struct
    {
        float left, right, target;
    } cases[] = {
        { dbToPeak (-3.0f), 0.0f, Ovp::vuFrac (0.0f) },
        { 0.1f, dbToPeak (-3.0f), Ovp::vuFrac (0.0f) },
        { dbToPeak (-13.0f), 0.0f, Ovp::vuFrac (-10.0f) },
        { 0.00001f, 0.00001f, 0.0f },
    };

    for (const auto& c : cases)
    {
        processor.outputPeakLeft = c.left;
        processor.outputPeakRight = c.right;
        e.tick();
        EXPECT_NEAR (e.getVu().target, c.target, 1e-4f) << c.left << " " << c.right;
    }
}

TEST_F (BehaviourTest, LightsTheJewelsAboveTheSmoothedThreshold)
{
    setValue (processor, bv::ParamIDs::mode, 1.0f);
    auto& e = open();

    // The smoothed reading goes 0.3, 0.21, 0.147: lit at once on a step, dark again on the third tick.
    const struct
    {
        float reading;
        bool lit;
    } steps[] = { { 1.0f, true }, { 0.0f, true }, { 0.0f, false }, { 0.0f, false }, { 0.5f, true } };

    for (const auto& s : steps)
    {
        processor.airActivity = s.reading;
        processor.tubeGlow = s.reading;
        e.tick();
        EXPECT_EQ (e.getAirJewel().lit, s.lit) << s.reading;
        EXPECT_EQ (e.getTubeJewel().lit, s.lit) << s.reading;
    }

    // In AIR the valve is out of the chain: its lamp stays dark whatever the reading.
    setValue (processor, bv::ParamIDs::mode, 0.0f);
    processor.tubeGlow = 1.0f;
    e.tick();
    EXPECT_FALSE (e.getTubeJewel().lit);
    EXPECT_TRUE (e.getAirJewel().lit);
}

TEST_F (BehaviourTest, GlowsTheValveByModeAndFallsBackAtOnce)
{
    auto& e = open();

    const struct
    {
        int mode;
        float reading;
        int ticks;
        float target;
    } cases[] = {
        { 0, 1.0f, 30, 0.1f },                          // AIR: a dim idle whatever the reading
        { 1, 0.0f, 30, 0.45f },                         // TUBE + AIR at rest
        { 1, 1.0f, 1, 0.45f + 0.55f * 1.4f * 0.3f },    // the first smoothed step
        { 1, 1.0f, 30, 1.0f },                          // full glow
        { 0, 1.0f, 1, 0.1f },                           // back in AIR on the very next tick
        { 1, 0.5f, 60, 0.45f + 0.55f * 0.7f },
    };

    for (const auto& c : cases)
    {
        setValue (processor, bv::ParamIDs::mode, (float) c.mode);
        processor.tubeGlow = c.reading;

        for (int i = 0; i < c.ticks; ++i)
            e.tick();

        EXPECT_NEAR (e.getTubeWindow().target, c.target, 1e-3f) << c.mode << " " << c.reading << " " << c.ticks;
    }
}

TEST_F (BehaviourTest, PresetBoxFollowsTheHostWithoutCallingBack)
{
    auto& e = open();
    auto& box = e.getPresetBox();

    e.tick();
    EXPECT_EQ (box.getSelectedId(), processor.getCurrentProgram() + 1);

    processor.setCurrentProgram (5);   // the host recalls a program
    processor.programCalls = 0;
    e.tick();
    EXPECT_EQ (box.getSelectedId(), 6);
    EXPECT_EQ (processor.programCalls, 0);

    // Picking an item recalls it once; the next ticks see the new program and stay quiet.
    box.setSelectedId (12, juce::sendNotificationSync);
    EXPECT_EQ (processor.programCalls, 1);
    EXPECT_EQ (processor.getCurrentProgram(), 11);
    runTimers (e, 3);
    EXPECT_EQ (processor.programCalls, 1);
    EXPECT_EQ (box.getSelectedId(), 12);

    // Clearing the box asks nothing of the processor.
    box.setSelectedId (0, juce::sendNotificationSync);
    EXPECT_EQ (processor.programCalls, 1);
}

/** Opens the box's menus inside the editor instead of in a window of their own (which needs a
    window manager), so a test can drive them with keys as a user would. */
struct MenusInsideTheEditor final : juce::LookAndFeel_V4
{
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override
    {
        return LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label).withParentComponent (box.getTopLevelComponent());
    }
};

TEST_F (BehaviourTest, EveryPickFromThePresetMenuRecallsOnce)
{
    auto& e = open();
    auto& box = e.getPresetBox();
    MenusInsideTheEditor menus;
    box.setLookAndFeel (&menus);

    const struct
    {
        const char* name;
        std::vector<int> keys;
        int expectedCalls, expectedProgram;
    } cases[] = {
        // The menu opens on the shown item ("Phone Speaker Master"); picking it again brings back its values.
        { "the shown preset", { juce::KeyPress::returnKey }, 1, 13 },
        { "the next preset", { juce::KeyPress::downKey, juce::KeyPress::returnKey }, 1, 14 },
        { "dismissed", { juce::KeyPress::escapeKey }, 0, 13 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor.setCurrentProgram (13);
        e.tick();
        setValue (processor, bv::ParamIDs::outputGain, -9.0f);
        processor.programCalls = 0;

        box.showPopup();
        dispatchUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; });
        auto* menu = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE (menu, nullptr);

        for (auto key : c.keys)
            menu->keyPressed (juce::KeyPress (key));

        dispatchUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
        dispatchUntil();
        e.tick();

        EXPECT_EQ (processor.programCalls, c.expectedCalls);
        EXPECT_EQ (processor.getCurrentProgram(), c.expectedProgram);
        EXPECT_EQ (valueOf (processor, bv::ParamIDs::outputGain), c.expectedCalls == 1 ? 0.0f : -9.0f);
        EXPECT_EQ (box.getSelectedId(), c.expectedProgram + 1);
    }

    box.setLookAndFeel (nullptr);
}

TEST_F (BehaviourTest, LitKeysGlowOntoThePlateAroundThem)
{
    // A lit key's glow reaches past the key on every side, onto the plate beyond its bounds (its
    // bounds and click area stay those of the key); unlit, the plate is as the photograph has it.
    const auto justOutside = [] (BrevaneEditor& shown, juce::Rectangle<int> keyOnFace)
    {
        const auto image = renderComponent (shown);
        const auto a = shown.getLocalArea (&shown.getFace(), keyOnFace);
        return std::array<juce::Colour, 4> { image.getPixelAt (a.getCentreX(), a.getY() - 1),
                                             image.getPixelAt (a.getCentreX(), a.getBottom()),
                                             image.getPixelAt (a.getX() - 1, a.getCentreY()),
                                             image.getPixelAt (a.getRight(), a.getCentreY()) };
    };

    const struct
    {
        const char* id;
        std::function<juce::Rectangle<int> (BrevaneEditor&)> keyOnFace;
    } keys[] = {
        { "bypass", [] (BrevaneEditor& ed) { return ed.getBypassToggle().getBounds(); } },
        { "phoneCheck", [] (BrevaneEditor& ed) { return ed.getPhoneCheckToggle().getBounds(); } },
        { "ceilingOn", [] (BrevaneEditor& ed) { return ed.getCeilingToggle().getBounds(); } },
        // TUBE + AIR, whose right and top edges are the row's own
        { "mode", [] (BrevaneEditor& ed) { return ed.getModeRow().cells[1] + ed.getModeRow().getPosition(); } },
    };

    for (const bool night : { false, true })
    {
        processor.apvts.state.setProperty ("dark", night, nullptr);
        auto& e = open();

        for (const auto& key : keys)
        {
            SCOPED_TRACE (juce::String (night ? "night, " : "studio, ") + key.id);
            setValue (processor, key.id, 0.0f);
            const auto unlit = justOutside (e, key.keyOnFace (e));
            setValue (processor, key.id, 1.0f);
            const auto lit = justOutside (e, key.keyOnFace (e));

            for (size_t side = 0; side < lit.size(); ++side)
                EXPECT_NE (lit[side], unlit[side]) << "side " << side;
        }
    }
}

TEST_F (BehaviourTest, EnablesTheTubeKnobsWithTheMode)
{
    auto& e = open();

    const auto expectTube = [&e] (bool tube)
    {
        for (auto* knob : e.getTubeKnobs())
            EXPECT_EQ (knob->isEnabled(), tube);

        // The air, translate, mix and output knobs work in both modes.
        for (auto i : { 0, 1, 7, 8, 9 })
            EXPECT_TRUE (e.getKnobs()[(size_t) i]->isEnabled()) << i;
    };

    expectTube (false);

    // From the host or automation.
    setValue (processor, bv::ParamIDs::mode, 1.0f);
    e.tick();
    expectTube (true);
    setValue (processor, bv::ParamIDs::mode, 0.0f);
    e.tick();
    expectTube (false);

    // From the faceplate's own mode keys, in row coordinates.
    auto& row = e.getModeRow();
    row.mouseUp (mouseAt (row, { 170.0f, 12.0f }));
    EXPECT_EQ (valueOf (processor, bv::ParamIDs::mode), 1.0f);
    e.tick();
    expectTube (true);
    row.mouseUp (mouseAt (row, { 50.0f, 12.0f }));
    e.tick();
    expectTube (false);
}

TEST_F (BehaviourTest, NightKeyFlipsTheSkinAndStoresItInTheState)
{
    auto& e = open();
    EXPECT_FALSE (e.getLook().skin.night);
    EXPECT_FALSE (processor.apvts.state.hasProperty ("dark"));

    const auto click = [&e]
    {
        auto& key = e.getNightButton();
        const juce::Point<float> middle (36.0f, 12.0f);
        key.mouseDown (mouseAt (key, middle));
        key.mouseUp (mouseAt (key, middle));
    };

    click();
    EXPECT_TRUE (e.getLook().skin.night);
    EXPECT_TRUE (e.getNightButton().lit);
    EXPECT_TRUE (bv::theme().night);
    EXPECT_EQ (processor.apvts.state.getProperty ("dark"), juce::var (true));

    click();
    EXPECT_FALSE (e.getLook().skin.night);
    EXPECT_FALSE (e.getNightButton().lit);
    EXPECT_FALSE (bv::theme().night);
    ASSERT_TRUE (processor.apvts.state.hasProperty ("dark"));   // false, not forgotten
    EXPECT_EQ (processor.apvts.state.getProperty ("dark"), juce::var (false));

    // Re-applying the theme keeps the mode-dependent enablement.
    EXPECT_FALSE (e.getTubeKnobs()[0]->isEnabled());
}

TEST_F (BehaviourTest, NightSkinSurvivesReopeningAndTheSavedState)
{
    open().getNightButton().onClick();
    close();

    // Closing and reopening the editor.
    auto& reopened = open();
    EXPECT_TRUE (reopened.getLook().skin.night);
    EXPECT_TRUE (reopened.getNightButton().lit);

    // A saved project reopened in a fresh instance.
    const auto saved = saveState (processor);
    close();

    CountingProcessor restored;
    loadState (restored, saved);
    ASSERT_EQ (restored.apvts.state.getProperty ("dark"), juce::var (true));
    bv::theme() = bv::makeLight();
    {
        BrevaneEditor e (restored);
        EXPECT_TRUE (e.getLook().skin.night);
        EXPECT_TRUE (e.getNightButton().lit);
        EXPECT_TRUE (bv::theme().night);
    }

    // A state written with the studio skin opens in it again.
    processor.apvts.state.setProperty ("dark", false, nullptr);
    loadState (restored, saveState (processor));
    BrevaneEditor studio (restored);
    EXPECT_FALSE (studio.getLook().skin.night);
    EXPECT_FALSE (studio.getNightButton().lit);
}

TEST_F (BehaviourTest, SettlesIntoSilenceAndRepaintsOnlyTheMetersWhilePlaying)
{
    auto& e = open();
    runTimers (e, 200);

    // The editor owns the counter it is given; the test reads it before handing it back.
    auto* idle = new RepaintCounter();
    e.setCachedComponentImage (idle);   // which itself asks for one repaint
    idle->requests = 0;
    runTimers (e, 100);   // several seconds of ticks with the meters at rest
    EXPECT_EQ (idle->requests, 0);
    e.setCachedComponentImage (nullptr);

    // With audio playing, every repaint falls inside a meter or a lamp.
    struct AreaRecorder : RepaintCounter
    {
        bool invalidateAll() override { all = true; return true; }
        bool invalidate (const juce::Rectangle<int>& area) override { areas.add (area); return true; }
        juce::Array<juce::Rectangle<int>> areas;
        bool all = false;
    };

    setValue (processor, bv::ParamIDs::mode, 1.0f);
    e.tick();   // the mode change itself repaints the whole plate once
    auto* playing = new AreaRecorder();
    e.setCachedComponentImage (playing);
    playing->all = false;

    for (int i = 0; i < 60; ++i)
    {
        const auto level = 0.5f + 0.45f * std::sin ((float) i * 0.4f);
        processor.inputPeakLeft = processor.inputPeakRight = level;
        processor.outputPeakLeft = processor.outputPeakRight = level;
        processor.airActivity = processor.tubeGlow = level;
        runTimers (e);
    }

    EXPECT_FALSE (playing->all);
    EXPECT_FALSE (playing->areas.isEmpty());
    const auto areas = playing->areas;
    e.setCachedComponentImage (nullptr);

    juce::RectangleList<int> meters;

    for (juce::Component* c : std::initializer_list<juce::Component*> { &e.getInputLedsLeft(), &e.getInputLedsRight(),
                                                                         &e.getVu(), &e.getTubeWindow(),
                                                                         &e.getAirJewel(), &e.getTubeJewel() })
        meters.add (e.getLocalArea (c, c->getLocalBounds()));

    for (const auto& area : areas)
        EXPECT_TRUE (meters.containsRectangle (area)) << area.toString();
}
} // namespace
