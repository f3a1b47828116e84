// The editor frame: cleaned titles, content scaling, resize limits, the tick and the panel cache.

#include "DrawingHelpers.h"
#include "editor/OvEditorBase.h"
#include "widgets/Palette.h"

#include <gtest/gtest.h>

using testing_support::NullProcessor;
using testing_support::renderComponent;

namespace
{
const juce::String productSubtitle = juce::String::fromUTF8 ("AIR \xc2\xb7 TUBE \xc2\xb7 PHONE-READY MASTERING");

/** The smallest product editor: a frame that counts its ticks. */
class TestEditor : public OvEditorBase
{
public:
    explicit TestEditor (juce::AudioProcessor& p, const juce::String& title = "Brevane",
                         const juce::String& subtitle = productSubtitle)
        : OvEditorBase (p, title, subtitle)
    {
    }

    void tick() override { ++ticks; }

    int ticks = 0;
};

// From these cases, a title with four or more words collapses when three of four words are single
// characters, but not when two of four are. Collapsing removes every space, so a longer word is
// joined on too, as in XYZBrevane. Doubled spaces make no extra words.
TEST (EditorFrame, SpacedSingleLettersCollapseIntoOneWord)
{
    const struct
    {
        juce::String title, expected;
    } cases[] = {
        { "B R E V A N E", "BREVANE" },
        { "A B", "A B" },                               // fewer than four words
        { "X Y Z Brevane", "XYZBrevane" },              // three of four words are single letters
        { "X Y Brevane Air", "X Y Brevane Air" },       // only two of four
        { "A  B  C  D", "ABCD" },                       // runs of spaces are no words
        { productSubtitle, productSubtitle },           // two one-character dots among six words
        { juce::String::fromUTF8 ("\xc2\xb7 \xc2\xb7 \xc2\xb7 Air"), juce::String::fromUTF8 ("\xc2\xb7\xc2\xb7\xc2\xb7" "Air") },
        { "Brevane", "Brevane" },
        { "", "" },
    };

    NullProcessor processor;

    for (const auto& c : cases)
    {
        // The same string goes in as title and subtitle, so both fields are checked against one
        // expected result of the same cleaning.
        TestEditor editor (processor, c.title, c.title);
        // The streamed title names the failing case in the test output.
        EXPECT_EQ (editor.getRack().title, c.expected) << c.title;
        EXPECT_EQ (editor.getRack().subtitle, c.expected) << c.title;
    }
}

TEST (EditorFrame, HandsThePanelItsEarLettering)
{
    NullProcessor processor;
    // A spaced lower-case title: the right ear gets it collapsed and upper-cased, then three
    // spaces, a v and the version string. The subtitle falls back to the constructor default.
    TestEditor editor (processor, "B r e v a n e");

    EXPECT_EQ (editor.getRack().leftEarText, "ZIDOVEZUZ");
    EXPECT_EQ (editor.getRack().rightEarText, "BREVANE   v" JucePlugin_VersionString);
    EXPECT_EQ (editor.getRack().subtitle, productSubtitle);
    // The rack must be a child of the editor and use the editor's own look-and-feel object.
    EXPECT_EQ (editor.getRack().getParentComponent(), &editor);
    EXPECT_EQ (&editor.getLookAndFeel(), &editor.getRack().getLookAndFeel());
}

TEST (EditorFrame, ScalesTheRackBetweenOneAndOneAndAHalf)
{
    NullProcessor processor;
    TestEditor editor (processor);
    // setDesignSize sizes the editor and installs a constrainer. Its minimum is the design size,
    // its maximum is 1.5 times that (1040 × 1.5 = 1560 and 440 × 1.5 = 660), and its aspect ratio
    // is fixed to the design's.
    editor.setDesignSize (1040, 440);

    EXPECT_EQ (editor.getWidth(), 1040);
    EXPECT_EQ (editor.getHeight(), 440);

    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 1040);
    EXPECT_EQ (constrainer->getMinimumHeight(), 440);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1560);
    EXPECT_EQ (constrainer->getMaximumHeight(), 660);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1040.0 / 440.0);

    const struct
    {
        int width;
        float scale;
    } cases[] = {
        { 600, 1.0f },      // below the minimum: clipped, never shrunk
        { 1039, 1.0f },
        { 1040, 1.0f },
        { 1300, 1.25f },
        { 1560, 1.5f },
        { 2600, 1.5f },     // above 1.5x: held at 1.5
    };

    for (const auto& c : cases)
    {
        // The height keeps the design ratio. For example, a width of 1300 gives round(1300 × 440 /
        // 1040) = 550, and the scale is 1300 / 1040 = 1.25.
        editor.setSize (c.width, juce::roundToInt ((float) c.width * 440.0f / 1040.0f));

        EXPECT_FLOAT_EQ (editor.getContentScale(), c.scale) << c.width;
        // The rack keeps its 1040 by 440 design bounds at every window size, and only its
        // transform changes. This holds even below the minimum, where it is clipped rather than
        // shrunk.
        EXPECT_EQ (editor.getRack().getBounds(), juce::Rectangle<int> (0, 0, 1040, 440)) << c.width;
        EXPECT_EQ (editor.getRack().getTransform(), juce::AffineTransform::scale (c.scale)) << c.width;
    }
}

TEST (EditorFrame, WithoutDesignSizeTheRackIsLeftAlone)
{
    NullProcessor processor;
    TestEditor editor (processor);
    // Without a design size no scaling is set up. The rack keeps empty bounds and an identity
    // transform whatever the window does.
    editor.setSize (800, 300);

    EXPECT_FLOAT_EQ (editor.getContentScale(), 1.0f);
    EXPECT_TRUE (editor.getRack().getBounds().isEmpty());
    EXPECT_TRUE (editor.getRack().getTransform().isIdentity());
}

TEST (EditorFrame, TicksTheProductEditorEvery33Milliseconds)
{
    NullProcessor processor;
    TestEditor editor (processor);

    // 33 ms is close to 30 ticks a second.
    EXPECT_TRUE (editor.isTimerRunning());
    EXPECT_EQ (editor.getTimerInterval(), 33);

    // The timer callback must forward to the product editor's tick, which the counting subclass
    // records.
    editor.timerCallback();
    EXPECT_EQ (editor.ticks, 1);
}

TEST (EditorFrame, PaintsInkBehindAnOpaquePlate)
{
    NullProcessor processor;
    TestEditor editor (processor);
    editor.setDesignSize (1040, 440);
    // 1300 by 550 is exactly a 1.25 scale, so the scaled plate reaches every corner of the window.
    editor.setSize (1300, 550);

    const auto image = renderComponent (editor);

    // The scaled plate covers the window; each corner is the rack ear, fully opaque.
    for (const auto& p : { juce::Point<int> { 0, 0 }, { 1299, 0 }, { 0, 549 }, { 1299, 549 } })
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getAlpha(), 255) << p.toString();

    // A window taller than the aspect ratio allows (a host that ignores it) shows ink below the rack.
    editor.setSize (1560, 800);
    // At a width of 1560 the scale caps at 1.5, so the rack ends at 440 × 1.5 = 660. Row 790 lies
    // below it in the ink, and row 650 lies inside the plate.
    const auto tall = renderComponent (editor);
    EXPECT_EQ (tall.getPixelAt (10, 790).getARGB(), Ov::Palette::ink.getARGB());
    EXPECT_EQ (tall.getPixelAt (10, 650).getAlpha(), 255);
}

//==============================================================================
struct PanelCache : public ::testing::Test
{
    // The panel starts at the design size, so each cache dimension is 1040 by 440 times the pixel
    // scale.
    PanelCache() { panel.setSize (1040, 440); }

    // Title, subtitle, the two ear texts and the finish: the same lettering the editor frame hands
    // its rack.
    RackPanel panel { "Brevane", productSubtitle, "ZIDOVEZUZ", "BREVANE   v" JucePlugin_VersionString, Ov::Finish {} };
};

TEST_F (PanelCache, RenderedOncePerSizeAndPixelScale)
{
    renderComponent (panel, 1.0f);
    const auto first = panel.getCache();
    ASSERT_EQ (first.getWidth(), 1040);
    ASSERT_EQ (first.getHeight(), 440);

    renderComponent (panel, 1.0f);
    // juce::Image equality compares shared pixel data, so true means no new image was drawn.
    EXPECT_TRUE (panel.getCache() == first) << "an unchanged repaint draws the cached image";

    // A scale off by 0.0004 still reuses the cache. A scale of 2.0 gives a new one of 2080 by 880.
    renderComponent (panel, 1.0004f);
    EXPECT_TRUE (panel.getCache() == first) << "rounding noise in the scale is no change";

    renderComponent (panel, 2.0f);
    const auto sharp = panel.getCache();
    EXPECT_FALSE (sharp == first);
    EXPECT_EQ (sharp.getWidth(), 2080);
    EXPECT_EQ (sharp.getHeight(), 880);
    EXPECT_FLOAT_EQ (panel.getCacheScale(), 2.0f);

    // A changed size also forces a redraw: 1000 × 2.0 = 2000 pixels wide.
    panel.setSize (1000, 440);
    renderComponent (panel, 2.0f);
    EXPECT_FALSE (panel.getCache() == sharp);
    EXPECT_EQ (panel.getCache().getWidth(), 2000);

    const auto resized = panel.getCache();
    // dropCache forces a fresh image even with size and scale unchanged.
    panel.dropCache();
    renderComponent (panel, 2.0f);
    EXPECT_FALSE (panel.getCache() == resized);
}

TEST_F (PanelCache, CacheCoversThePanelAtEveryScale)
{
    // The corners and centre must be opaque at fractional and whole scales alike, so the scaled
    // cache leaves no transparent edge.
    for (const auto scale : { 1.0f, 1.5f, 2.0f })
    {
        const auto image = renderComponent (panel, scale);
        const auto right = image.getWidth() - 1, bottom = image.getHeight() - 1;

        for (const auto& p : { juce::Point<int> { 0, 0 }, { right, 0 }, { 0, bottom }, { right, bottom },
                               { image.getWidth() / 2, image.getHeight() / 2 } })
            EXPECT_EQ (image.getPixelAt (p.x, p.y).getAlpha(), 255) << scale << " at " << p.toString();

        // The plate's middle is the light finish, not the black behind it.
        EXPECT_GT (image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2).getBrightness(), 0.6f) << scale;
    }
}

TEST_F (PanelCache, NarrowAndEmptyPanelsPaintWithoutFault)
{
    const juce::Rectangle<int> sizes[] = { { 0, 0, 0, 0 }, { 0, 0, 1, 1 }, { 0, 0, 60, 8 }, { 0, 0, 100, 440 } };

    for (const auto& size : sizes)
    {
        panel.setBounds (size);
        // Each pass adds another tiny section and flips raisedSections before dropping the cache.
        // Both finishes and a growing section list are drawn at every size, including sizes
        // smaller than the sections.
        panel.sections.add ({ { 2, 2, 4, 3 }, "Tiny", true });
        panel.finish.raisedSections = ! panel.finish.raisedSections;
        panel.dropCache();

        renderComponent (panel, 2.0f);
        // An empty panel leaves the cache invalid, while any non-empty size, even 1 by 1, produces
        // one.
        EXPECT_EQ (panel.getCache().isValid(), ! size.isEmpty()) << size.toString();
    }
}
} // namespace
