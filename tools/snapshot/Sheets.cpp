/*
 * Builds review images of the editor frame, two rack-panel finishes and the house-styled standard
 * controls by painting components straight into software images, with no window. Each public
 * function builds its components on the stack, sizes them in design units and hands them to
 * render, which scales the drawing to the requested pixel density. WidgetSheet lays out real child
 * controls for the states a component can hold by itself. It then paints the states that need live
 * input (a pressed button, an open menu, a tooltip, a hovered resizer) on top, through its own
 * look-and-feel.
 */
#include "Sheets.h"

#include "editor/OvWidgets.h"
#include "engine/PluginProcessor.h"
#include "widgets/OvTheme.h"

namespace
{
// Design size of the plate in component units. Every sheet here except WidgetSheet uses it, and
// renderRackVariants stacks two plates of this height.
constexpr int plateWidth = 1040, plateHeight = 440;

// The image size is the component size times the scale, rounded: 1040 x 440 at 2.0 gives 2080 x
// 880. The scale transform lets the component paint in its own design coordinates. A software
// image needs no display, and it starts cleared to transparent.
juce::Image render (juce::Component& c, float pixelScale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * pixelScale),
                       juce::roundToInt ((float) c.getHeight() * pixelScale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (pixelScale));
    c.paintEntireComponent (g, false);
    return image;
}

/** The frame exactly as the product editor builds it, before any widget is placed. */
class FrameOnly : public OvEditorBase
{
public:
    // Fixing the design size at the plate dimensions makes renderRackPanel produce a 1040 x 440
    // frame at 1x.
    explicit FrameOnly (juce::AudioProcessor& p)
        : OvEditorBase (p, "Brevane", juce::String::fromUTF8 ("AIR \xc2\xb7 TUBE \xc2\xb7 PHONE-READY MASTERING"))
    {
        setDesignSize (plateWidth, plateHeight);
    }
};

// Builds a standalone plate with four sections in the given finish. The version line is formed by
// literal concatenation, so the version macro must expand to a string literal.
std::unique_ptr<RackPanel> showcasePanel (const Ov::Finish& finish, const juce::String& title)
{
    auto panel = std::make_unique<RackPanel> (title, juce::String::fromUTF8 ("SECTIONS \xc2\xb7 SCREWS \xc2\xb7 CAPTIONS"), "ZIDOVEZUZ",
                     title.toUpperCase() + "   v" JucePlugin_VersionString, finish);
    panel->setSize (plateWidth, plateHeight);
    // Section rectangles fit inside the 1040 x 440 plate. The last field alternates true, false,
    // true, false, so both values of it appear on every plate.
    panel->sections.add ({ { 60, 80, 300, 320 }, "Air band", true });
    panel->sections.add ({ { 380, 80, 300, 150 }, "Tube", false });
    panel->sections.add ({ { 380, 250, 300, 150 }, juce::String::fromUTF8 ("Phone \xc2\xb7 translate"), true });
    panel->sections.add ({ { 700, 80, 280, 320 }, "Output", false });
    return panel;
}

/** House-styled standard controls, laid out in rows: buttons, a combo box and labels, then a
    popup menu, a tooltip and the hovered corner resizer drawn straight from the look-and-feel.
*/
class WidgetSheet : public juce::Component
{
public:
    WidgetSheet()
    {
        // The sheet's own look-and-feel reaches every child control. The drawing calls in
        // paintOverChildren also go through it directly.
        setLookAndFeel (&lnf);
        setSize (720, 340);

        // The default accent is a transparent colour, so only an explicit accent is stored in the
        // button's properties, in its string form under onColour.
        const auto addButton = [this] (const juce::String& text, bool on, bool enabled, juce::Colour accent = {})
        {
            auto* b = buttons.add (new juce::TextButton (text));
            b->setToggleState (on, juce::dontSendNotification);
            b->setEnabled (enabled);

            if (! accent.isTransparent())
                b->getProperties().set ("onColour", accent.toString());

            addAndMakeVisible (b);
        };

        addButton ("OFF", false, true);
        addButton ("ON", true, true);
        addButton ("DISABLED", false, false);
        addButton ("DISABLED ON", true, false);
        addButton ("GREEN", true, true, juce::Colour (0xff2fbf5a));

        // Five buttons sit 112 units apart starting at x 20. Slot 5 (x 580) is left empty for the
        // pressed button drawn in drawPressedButton.
        for (int i = 0; i < buttons.size(); ++i)
            buttons[i]->setBounds (20 + i * 112, 40, 100, 26);

        combo.addItem (juce::String::fromUTF8 ("Air \xc2\xb7 Wide"), 1);
        combo.addItem ("Tube Warm", 2);
        combo.setSelectedId (1, juce::dontSendNotification);
        combo.setBounds (20, 100, 180, 24);
        addAndMakeVisible (combo);

        disabledCombo.addItem ("Phone Check", 1);
        disabledCombo.setSelectedId (1, juce::dontSendNotification);
        disabledCombo.setEnabled (false);
        disabledCombo.setBounds (212, 100, 180, 24);
        addAndMakeVisible (disabledCombo);

        label.setText (juce::String::fromUTF8 ("OUTPUT \xc2\xb7 -0.3 dBFS"), juce::dontSendNotification);
        label.setFont (Fonts::mono (12.0f, false));
        label.setBounds (412, 100, 160, 24);
        addAndMakeVisible (label);

        disabledLabel.setText ("DISABLED LABEL", juce::dontSendNotification);
        disabledLabel.setFont (Fonts::mono (12.0f, false));
        disabledLabel.setEnabled (false);
        disabledLabel.setBounds (572, 100, 140, 24);
        addAndMakeVisible (disabledLabel);
    }

    // The look-and-feel is a member that outlives this body but is destroyed after the children.
    // Detaching it first keeps the component from still referring to it when JUCE checks that a
    // deleted look-and-feel is no longer in use.
    ~WidgetSheet() override
    {
        setLookAndFeel (nullptr);
    }

    // Only the background and the row captions are drawn here. The child controls are painted over
    // this, and paintOverChildren paints over them.
    void paint (juce::Graphics& g) override
    {
        g.fillAll (Ov::Palette::ink);

        g.setColour (Ov::Palette::labelGrey);
        g.setFont (Fonts::engraved (12.0f));
        g.drawText ("BUTTONS: OFF, ON, DISABLED, DISABLED ON, CUSTOM ACCENT, PRESSED",
                    20, 14, 680, 18, juce::Justification::centredLeft);
        g.drawText ("COMBO BOXES AND LABELS", 20, 76, 400, 18, juce::Justification::centredLeft);
        g.drawText ("POPUP MENU, TOOLTIP, CORNER RESIZER (HOVERED)", 20, 140, 400, 18, juce::Justification::centredLeft);
    }

    // These calls run after the children are painted, so the drawn-in states land on top. Each
    // helper saves and restores the graphics state, so origins and clips do not leak between them.
    void paintOverChildren (juce::Graphics& g) override
    {
        drawPressedButton (g);
        drawMenu (g, { 20, 166, 220, 126 });
        drawTip (g, { 270, 170 });

        juce::Graphics::ScopedSaveState state (g);
        // Moving the origin to 16 units from the bottom-right corner (704, 324 on the 720 x 340
        // sheet) places the resizer in the corner. The two flags are mouse-over true and dragging
        // false.
        g.setOrigin (getWidth() - 16, getHeight() - 16);
        lnf.drawCornerResizer (g, 16, 16, true, false);
    }

private:
    void drawPressedButton (juce::Graphics& g)
    {
        // A pressed state needs a real mouse, so this one comes straight from the look-and-feel.
        juce::TextButton pressed ("PRESSED");
        // This button is never added to the sheet; it only gives the look-and-feel a 100 x 26 size
        // and its text. The flags ask for not highlighted and down.
        pressed.setSize (100, 26);

        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (20 + 5 * 112, 40);
        lnf.drawButtonBackground (g, pressed, {}, false, true);
        lnf.drawButtonText (g, pressed, false, true);
    }

    void drawMenu (juce::Graphics& g, juce::Rectangle<int> area)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (area.getPosition());
        g.reduceClipRegion (area.withZeroOrigin());   // a menu window fills all of itself
        lnf.drawPopupMenuBackground (g, area.getWidth(), area.getHeight());

        // Rows start 4 units from the top and are 22 high, with an 8-high separator. The header
        // runs from 4 to 26, the three items to 92, the separator to 100 and the last item to 122,
        // leaving 4 units of the 126-high menu below.
        const int itemHeight = 22;
        auto row = juce::Rectangle<int> (0, 4, area.getWidth(), itemHeight);

        lnf.drawPopupMenuSectionHeader (g, row, "AIR ONLY");
        row.translate (0, itemHeight);
        // Flags are separator, active, highlighted, ticked, has sub-menu. So this row is an active
        // ticked item, the next is highlighted, the next inactive, then a separator, then an item
        // with a sub-menu arrow.
        lnf.drawPopupMenuItem (g, row, false, true, false, true, false,
                               juce::String::fromUTF8 ("Air \xc2\xb7 Wide"), {}, nullptr, nullptr);
        row.translate (0, itemHeight);
        lnf.drawPopupMenuItem (g, row, false, true, true, false, false, "Air Sheen (highlighted)", {}, nullptr, nullptr);
        row.translate (0, itemHeight);
        lnf.drawPopupMenuItem (g, row, false, false, false, false, false, "Inactive item", {}, nullptr, nullptr);
        row.translate (0, itemHeight);
        lnf.drawPopupMenuItem (g, row.withHeight (8), true, true, false, false, false, {}, {}, nullptr, nullptr);
        row.translate (0, 8);
        lnf.drawPopupMenuItem (g, row, false, true, false, false, true, "Tube and Air", {}, nullptr, nullptr);
    }

    void drawTip (juce::Graphics& g, juce::Point<int> at)
    {
        const auto tip = juce::String::fromUTF8 ("Adds air and presence to the top octave \xc2\xb7 "
                                                 "double-click to reset to 0.35");
        // Only the size of the bounds is used. The position argument is empty and the 400 x 400
        // area only limits the wrap, while the drawing itself is placed at the given point.
        const auto bounds = lnf.getTooltipBounds (tip, {}, { 0, 0, 400, 400 });

        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (at);
        lnf.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
    }

    OvLookAndFeel lnf;
    juce::OwnedArray<juce::TextButton> buttons;
    juce::ComboBox combo, disabledCombo;
    juce::Label label, disabledLabel;
};
} // namespace

juce::Image renderRackPanel (float pixelScale)
{
    // The frame needs a real processor to construct against. Both live only for this call, so the
    // image is taken before they are destroyed.
    BrevaneProcessor processor;
    FrameOnly frame (processor);
    return render (frame, pixelScale);
}

// Always drawn at 1x: a 1040 x 880 sheet holding the default finish on top and the dark brushed
// finish with wooden cheeks and raised sections below it.
juce::Image renderRackVariants()
{
    Ov::Finish dark;
    dark.plateTop = juce::Colour (0xff3a3d40);
    dark.plateBottom = juce::Colour (0xff26282b);
    dark.recess = juce::Colour (0xff4a4e52);
    dark.labelInk = juce::Colour (0xff9aa0a4);
    dark.titleInk = juce::Colour (0xffe4e6e8);
    dark.raisedLabelInk = juce::Colour (0xffd8dadc);
    dark.brushed = true;
    dark.woodCheeks = true;
    dark.raisedSections = true;

    // An empty finish takes the Finish defaults, giving the recessed plate.
    auto light = showcasePanel ({}, "Recessed");
    auto raised = showcasePanel (dark, "Raised");

    juce::Image sheet (juce::Image::ARGB, plateWidth, 2 * plateHeight, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.drawImageAt (render (*light, 1.0f), 0, 0);
    g.drawImageAt (render (*raised, 1.0f), 0, plateHeight);
    return sheet;
}

// The sheet is a fixed 720 x 340, so 2.0 gives a 1440 x 680 image.
juce::Image renderWidgetSheet (float pixelScale)
{
    WidgetSheet sheet;
    return render (sheet, pixelScale);
}
