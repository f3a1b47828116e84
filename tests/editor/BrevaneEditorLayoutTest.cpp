// The product editor's construction: where every control sits on the photo at any size, the
// faceplate's legends, the preset menu and the update pill's place.

#include "EditorTestSupport.h"
#include "engine/FactoryPresets.h"

using namespace testing_support;

namespace
{
// Maps an area from c's own coordinates into the editor's, through every parent's position and
// transform in between, so a test can see where a control lands on screen once the content is
// scaled.
juce::Rectangle<float> inEditor (BrevaneEditor& editor, juce::Component& c, juce::Rectangle<float> area)
{
    return editor.getLocalArea (&c, area);
}

using LayoutTest = EditorTest;

// Each control keeps its photo bounds whatever the editor's size, and only its on-screen area
// scales: at 1.25 the preset box, at { 503, 18, 198, 24 } on the face, shows at { 628.75, 22.5,
// 247.5, 30 } in the editor.
TEST_F (LayoutTest, PutsEveryControlInItsSeatOnThePhoto)
{
    auto& e = open();

    const struct
    {
        juce::Component& component;
        juce::Rectangle<int> bounds;
    } fixed[] = {
        { e.getPresetBox(), { 503, 18, 198, 24 } },       { e.getNightButton(), { 711, 18, 73, 24 } },
        { e.getBypassToggle(), { 913, 18, 82, 24 } },     { e.getPhoneCheckToggle(), { 205, 336, 130, 26 } },
        { e.getCeilingToggle(), { 893, 338, 86, 26 } },   { e.getModeRow(), { 731, 70, 226, 23 } },
        { e.getInputLedsLeft(), { 379, 331, 140, 12 } },  { e.getInputLedsRight(), { 379, 352, 140, 12 } },
        { e.getVu(), { 530, 294, 190, 110 } },            { e.getTubeWindow(), { 597, 66, 40, 58 } },
        { e.getAirJewel(), { 314, 57, 28, 28 } },         { e.getTubeJewel(), { 956, 57, 28, 28 } },
    };

    // Cap centres of the photographed knobs, in faceplate order.
    const juce::Point<float> caps[] = { { 125, 170 }, { 272, 170 }, { 433, 194 }, { 555, 194 }, { 679, 194 },
                                        { 801, 194 }, { 925, 194 }, { 126, 368 }, { 765, 358 }, { 850, 358 } };

    for (const float scale : { 1.0f, 1.25f, 1.5f })
    {
        SCOPED_TRACE (scale);
        // The sizes come out whole at each scale tested: 1300 × 550 at 1.25 and 1560 × 660 at 1.5.
        e.setSize (juce::roundToInt (1040.0f * scale), juce::roundToInt (440.0f * scale));
        EXPECT_FLOAT_EQ (e.getContentScale(), scale);
        // The face never grows with the editor, so the scaling has to come from a transform on it
        // or above it, not from larger bounds.
        EXPECT_EQ (e.getFace().getBounds(), juce::Rectangle<int> (0, 0, 1040, 440));

        for (const auto& f : fixed)
        {
            EXPECT_EQ (f.component.getBounds(), f.bounds);
            // On screen the control moves and grows exactly as the photo does.
            const auto shown = inEditor (e, f.component, f.component.getLocalBounds().toFloat());
            EXPECT_EQ (shown, (f.bounds.toFloat() * scale)) << f.component.getBounds().toString();
        }

        const auto knobs = e.getKnobs();

        for (size_t i = 0; i < knobs.size(); ++i)
        {
            // The knob's position plus its own centre gives the cap centre in face coordinates,
            // which must sit on the photographed cap at every scale.
            const auto centre = knobs[i]->getPosition().toFloat() + knobs[i]->getCentre();
            EXPECT_FLOAT_EQ (centre.x, caps[i].x) << i;
            EXPECT_FLOAT_EQ (centre.y, caps[i].y) << i;

            // A rectangle of no size at the knob's centre, mapped out, gives the on-screen point;
            // the float tolerance allows for rounding in the transform.
            const auto shown = inEditor (e, *knobs[i], { knobs[i]->getCentre(), knobs[i]->getCentre() }).getPosition();
            EXPECT_NEAR (shown.x, caps[i].x * scale, 1e-3f) << i;
            EXPECT_NEAR (shown.y, caps[i].y * scale, 1e-3f) << i;
        }
    }
}

// The design size is also the minimum, and 1.5 times it (1560 × 660) is the maximum, with the
// ratio fixed at 1040 / 440, about 2.364.
TEST_F (LayoutTest, OpensAtTheDesignSizeAndResizesOnlyAlongItsAspectRatio)
{
    auto& e = open();
    EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 1040, 440));
    EXPECT_TRUE (e.isResizable());

    auto* constrainer = e.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 1040);
    EXPECT_EQ (constrainer->getMinimumHeight(), 440);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1560);
    EXPECT_EQ (constrainer->getMaximumHeight(), 660);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1040.0 / 440.0);

    // A host asking for an odd size gets the nearest size of the right shape within the limits.
    const struct
    {
        juce::Rectangle<int> asked;
        int width;
    } cases[] = { { { 0, 0, 2000, 500 }, 1560 }, { { 0, 0, 900, 300 }, 1040 }, { { 0, 0, 1300, 550 }, 1300 } };

    for (const auto& c : cases)
    {
        auto bounds = c.asked;
        // The flags say the bottom and right edges are being dragged, and the 4000 × 4000 limits
        // are wide enough not to constrain anything: 2000 × 500 is cut to the maximum 1560, 900 ×
        // 300 raised to the minimum 1040, and 1300 × 550, already of the right shape, is kept.
        constrainer->checkBounds (bounds, e.getBounds(), { 0, 0, 4000, 4000 }, false, false, true, true);
        EXPECT_EQ (bounds.getWidth(), c.width) << c.asked.toString();
        // The height is a whole number of pixels, so the ratio is held only to within 0.01.
        EXPECT_NEAR ((double) bounds.getWidth() / bounds.getHeight(), 1040.0 / 440.0, 0.01) << c.asked.toString();
    }
}

// Eleven legends are printed, and none may still carry the version placeholder; the last, turned
// 90 degrees, carries the version, which is joined to the literal when the code is compiled.
TEST_F (LayoutTest, PrintsTheLegendsWithTheVersionFilledIn)
{
    auto& e = open();
    const auto& texts = e.getFace().texts;
    ASSERT_EQ (texts.size(), 11u);

    for (const auto& t : texts)
        EXPECT_FALSE (t.text.contains ("@VER@")) << t.text;

    EXPECT_EQ (texts.back().text, "BREVANE  v" JucePlugin_VersionString);
    EXPECT_EQ (texts.back().angle, 90.0f);
    EXPECT_EQ (texts.front().text, "BREVANE");
    EXPECT_EQ (texts.front().style, 1);
    EXPECT_EQ (texts[7].text, "INPUT  L / R");
}

TEST_F (LayoutTest, BindsEveryControlToItsParameter)
{
    auto& e = open();

    // Moving each parameter from the host moves the control bound to it.
    const struct
    {
        const char* id;
        Ovp::Knob* knob;
    } knobs[] = { { "brightness", e.getKnobs()[0] }, { "warmth", e.getKnobs()[1] },     { "tubeDrive", e.getKnobs()[2] },
                  { "tubeBias", e.getKnobs()[3] },   { "tubeTone", e.getKnobs()[4] },   { "tubeMix", e.getKnobs()[5] },
                  { "depth", e.getKnobs()[6] },      { "phoneTranslate", e.getKnobs()[7] }, { "mix", e.getKnobs()[8] },
                  { "outputGain", e.getKnobs()[9] } };

    for (const auto& k : knobs)
    {
        // Setting 0.9 normalised must move the knob to that value in the parameter's own units
        // straight away, with no message dispatch in between.
        auto& p = parameter (processor, k.id);
        p.setValueNotifyingHost (0.9f);
        EXPECT_NEAR (k.knob->getSlider().getValue(), p.convertFrom0to1 (0.9f), 1e-3) << k.id;
    }

    const struct
    {
        const char* id;
        Ovp::Toggle& toggle;
    } toggles[] = { { "bypass", e.getBypassToggle() }, { "phoneCheck", e.getPhoneCheckToggle() },
                    { "ceilingOn", e.getCeilingToggle() } };

    for (const auto& t : toggles)
    {
        // Each toggle is driven to the opposite of what it shows, so the check holds whatever the
        // parameter's default is.
        const auto before = t.toggle.isOn();
        setValue (processor, t.id, before ? 0.0f : 1.0f);
        EXPECT_NE (t.toggle.isOn(), before) << t.id;
    }

    // Mode 1 selects the second cell, "TUBE + AIR".
    setValue (processor, bv::ParamIDs::mode, 1.0f);
    EXPECT_EQ (e.getModeRow().getSelected(), 1);
    EXPECT_EQ (e.getModeRow().labels, juce::StringArray ({ "AIR", "TUBE + AIR" }));
}

TEST_F (LayoutTest, GroupsThePresetMenuByCategory)
{
    // Two programs beyond the factory table, to show how the menu groups programs that have no
    // category.
    processor.extraPrograms = 2;
    auto& e = open();

    juce::StringArray shape;   // "-" separator, "#name" header, "id:name" item

    for (juce::PopupMenu::MenuItemIterator it (*e.getPresetBox().getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
            shape.add ("-");
        else if (item.isSectionHeader)
            shape.add ("#" + item.text);
        else
            shape.add (juce::String (item.itemID) + ":" + item.text);
    }

    juce::StringArray expected;
    // The expected shape is built from the factory table itself, so it stays correct when presets
    // are added or moved.
    const auto& presets = factoryPresets();
    juce::String category = presets[0].category;
    // Combo box IDs are the program index plus one, which leaves 0 to mean that nothing is
    // selected.
    expected.add ("1:" + processor.getProgramName (0));   // the init preset, without a heading

    for (int i = 1; i < processor.getNumPrograms(); ++i)
    {
        // Programs past the table take the empty category: a separator, but no heading.
        const juce::String next = i < (int) presets.size() ? presets[(size_t) i].category : "";

        if (next != category)
        {
            expected.add ("-");

            if (next.isNotEmpty())
                expected.add ("#" + next);

            category = next;
        }

        expected.add (juce::String (i + 1) + ":" + processor.getProgramName (i));
    }

    EXPECT_EQ (shape, expected);
    // The two programs beyond the table form one group after a separator, with no heading.
    EXPECT_EQ (shape[shape.size() - 3], "-");
    // The ID 21 on the last item means there are 21 programs in all with the two extras.
    EXPECT_EQ (shape[shape.size() - 1], "21:Extra 2");
    EXPECT_EQ (e.getPresetBox().getTextWhenNothingSelected(), "Presets");
    // Until the first tick the box shows its placeholder text and selects nothing.
    EXPECT_EQ (e.getPresetBox().getSelectedId(), 0);   // nothing shown before the first tick
}

TEST_F (LayoutTest, StacksTheFaceplateWithThePillOnTop)
{
    auto& e = open();
    auto& face = e.getFace();
    // The face sits inside the rack, and its child order is its painting order: children later in
    // the list are drawn over earlier ones.
    ASSERT_EQ (face.getParentComponent(), &e.getRack());

    std::vector<juce::Component*> expected { &e.getTubeWindow(), &e.getVu(), &e.getInputLedsLeft(),
                                             &e.getInputLedsRight(), &e.getModeRow(), &e.getBypassToggle(),
                                             &e.getPhoneCheckToggle(), &e.getCeilingToggle(), &e.getNightButton(),
                                             &e.getPresetBox() };

    for (auto* knob : e.getKnobs())
        expected.push_back (knob);

    expected.push_back (&e.getAirJewel());
    expected.push_back (&e.getTubeJewel());
    // The update pill comes last, so it is painted over everything else on the face.
    expected.push_back (e.getUpdatePill());

    ASSERT_EQ (face.getNumChildComponents(), (int) expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (face.getChildComponent ((int) i), expected[i]) << i;

    // Without an offer the pill stays hidden, and everything else is shown.
    EXPECT_FALSE (e.getUpdatePill()->isVisible());

    // The bound stops one short of the end, which skips the hidden pill.
    for (size_t i = 0; i + 1 < expected.size(); ++i)
        EXPECT_TRUE (expected[i]->isVisible()) << i;

    EXPECT_EQ (e.getBypassToggle().getTooltip(), "BYPASS: hear the untouched signal (level-matched A/B).");
    EXPECT_EQ (e.getNightButton().getTooltip(), "NIGHT: the graphite faceplate for dark rooms.");
}

TEST_F (LayoutTest, KeepsThePillsRightEdgeFixedWhateverItsCaption)
{
    // A cached feed from a minute ago offers a release with a long version; no download is due.
    const auto now = juce::Time::currentTimeMillis();
    // The cached feed was fetched a minute ago, so the pill offers its release without a download,
    // and the long version makes the caption wide.
    writeJson (cacheFile(), cacheJson (feedJson ("2025.1000.3000"), now - 60000, now - 60000));

    auto& e = open();
    auto* pill = e.getUpdatePill();
    ASSERT_TRUE (pill->isVisible());
    EXPECT_EQ (pill->getRelease().version, "2025.1000.3000");
    // The right edge is pinned at 491, so a wider caption grows the pill to the left.
    EXPECT_EQ (pill->getRight(), 491);
    EXPECT_EQ (pill->getY(), 20);
    EXPECT_EQ (pill->getHeight(), 20);
    EXPECT_EQ (e.getFace().getChildComponent (e.getFace().getNumChildComponents() - 1), pill);

    // The placeholder caption of a pill without an offer is narrower; the edge does not move.
    const auto offeredX = pill->getX();
    close();
    // With the cache gone, the next editor's pill has no offer and shows the narrower placeholder
    // caption, so its left edge moves right while its right edge stays at 491.
    cacheFile().deleteFile();
    auto& plain = open();
    EXPECT_EQ (plain.getUpdatePill()->getRight(), 491);
    EXPECT_GT (plain.getUpdatePill()->getX(), offeredX);
}
} // namespace
