/*
 * Draws a sheet of the widget kit: eight rows of 1040 × 150 design units, one for each combination
 * of skin, enabled or disabled, and lit or unlit, stacked and scaled by pixelScale. Each KitRow
 * sets the global theme and the shared processor's parameters for its state, lays every widget on
 * a face over a plain plate of the skin's average colour, then calls the animated widgets' timers
 * itself until they settle. renderKitSheet builds, paints and destroys one row at a time, because
 * the rows share that processor and bv::theme().
 */
#include "KitSheet.h"

#include "engine/PluginProcessor.h"
#include "engine/Parameters.h"
#include "widgets/LookAndFeel.h"
#include "widgets/OvPhoto.h"
#include "widgets/OvTheme.h"

namespace
{
constexpr int rowWidth = 1040, rowHeight = 150;
// Each timer gets settleMs / its interval calls: 100 for a widget ticking every 30 ms.
constexpr int settleMs = 3000;   // long enough for every needle, lamp and pointer to come to rest

/** A plain plate in the photograph's average colour: the widgets on their skin's tone, without the
    whole faceplate squashed into a strip behind them. */
juce::Image plainPlateOf (const juce::Image& photo)
{
    if (photo.isNull())
        return {};

    // Samples every 8th pixel in each direction; an 800 × 400 photo gives 100 × 50 = 5000 samples
    // for the mean.
    constexpr int stride = 8;
    double red = 0.0, green = 0.0, blue = 0.0;
    int count = 0;

    for (int y = 0; y < photo.getHeight(); y += stride)
        for (int x = 0; x < photo.getWidth(); x += stride, ++count)
        {
            const auto c = photo.getPixelAt (x, y);
            red += c.getRed();
            green += c.getGreen();
            blue += c.getBlue();
        }

    // Every pixel has the same colour, so a 4 × 4 image is enough for any size it is drawn at.
    juce::Image plate (juce::Image::RGB, 4, 4, false);
    plate.clear (plate.getBounds(), juce::Colour ((juce::uint8) juce::roundToInt (red / count), (juce::uint8) juce::roundToInt (green / count),
                                                  (juce::uint8) juce::roundToInt (blue / count)));
    return plate;
}

/** One row of the sheet: every widget of the kit on a face, in one skin and one state. */
class KitRow : public juce::Component
{
public:
    KitRow (BrevaneProcessor& p, bool night, bool lit, bool enabled)
        : processor (p)
    {
        look.skin = night ? Ovp::nightSkin() : Ovp::studioSkin();
        look.skin.photo = plainPlateOf (look.skin.photo);
        // The global theme is set before applyThemeColours, so the look-and-feel takes this row's
        // colours and not those of the row before.
        bv::theme() = night ? bv::makeNight() : bv::makeLight();
        lnf.applyThemeColours();

        setSize (rowWidth, rowHeight);
        face.setBounds (getLocalBounds());
        addAndMakeVisible (face);

        juce::String state;
        state << (night ? "NIGHT" : "STUDIO") << "  " << (lit ? "LIT" : "UNLIT") << "  "
              << (enabled ? "ENABLED" : "DISABLED");
        face.texts.push_back ({ 380.0f, 143.0f, state, 2, 10.0f, 2, 0, 0.0f, 0.0f, false });

        // The processor is shared, so each row overwrites the previous row's values. Values are in
        // the parameters' own units: lit sets brightness to 0.75 and the switches on, and unlit
        // sets everything to 0.
        setValue (bv::ParamIDs::brightness, lit ? 0.75f : 0.0f);
        setValue (bv::ParamIDs::tubeDrive, lit ? 0.4f : 0.0f);
        setValue (bv::ParamIDs::mix, lit ? 1.0f : 0.0f);
        setValue (bv::ParamIDs::bypass, lit ? 1.0f : 0.0f);
        setValue (bv::ParamIDs::ceilingOn, lit ? 1.0f : 0.0f);
        setValue (bv::ParamIDs::mode, lit ? 1.0f : 0.0f);

        // All sixteen widgets go onto the face, not the row, and all take the row's enabled state.
        for (auto* c : std::initializer_list<juce::Component*> { &bigKnob, &smallKnob, &mixKnob, &bypass, &ceiling, &mode,
                                                                 &night_, &vu, &leds, &warmLeds, &tube, &airJewel,
                                                                 &tubeJewel, &combo, &vectorKnob, &vectorKey })
        {
            face.addAndMakeVisible (c);
            c->setEnabled (enabled);
        }

        bigKnob.placeAt (90.0f, 85.0f);
        smallKnob.placeAt (215.0f, 95.0f);
        mixKnob.placeAt (315.0f, 95.0f);
        bypass.setBounds (380, 30, 80, 24);
        ceiling.setBounds (380, 66, 80, 18);
        mode.setBounds (380, 100, 160, 24);
        // The cells are in the row's own coordinates: 60 and 94 wide with a 6-unit gap, filling
        // its 160.
        mode.cells = { { 0, 0, 60, 24 }, { 66, 0, 94, 24 } };
        night_.setBounds (470, 30, 73, 24);
        night_.label = "NIGHT";
        night_.lit = lit;
        night_.capColour = juce::Colour (0xff5fb4ff);
        vu.setBounds (560, 20, 180, 110);
        leds.setBounds (755, 30, 160, 6);
        warmLeds.setBounds (755, 42, 160, 6);
        warmLeds.style = 1;
        tube.setBounds (755, 60, 50, 70);
        airJewel.setBounds (815, 80, 30, 30);
        tubeJewel.setBounds (850, 80, 30, 30);
        combo.setBounds (815, 116, 100, 24);
        combo.setLookAndFeel (&comboLook);
        combo.addItem ("Air - Open Top", 1);
        combo.setSelectedId (1, juce::dontSendNotification);
        vectorKnob.setBounds (925, 20, 100, 80);
        vectorKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        vectorKnob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        vectorKnob.setRange (0.0, 1.0);
        vectorKnob.setValue (lit ? 0.7 : 0.1);
        vectorKnob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (bv::theme().accent));
        vectorKnob.getProperties().set ("glow", lit ? 1.0 : 0.0);
        vectorKnob.setLookAndFeel (&lnf);
        vectorKey.setBounds (925, 110, 100, 28);
        vectorKey.setToggleState (lit, juce::dontSendNotification);
        vectorKey.setColour (juce::ToggleButton::tickColourId, bv::theme().amber);
        vectorKey.setLookAndFeel (&lnf);

        vu.target = lit ? Ovp::vuFrac (0.0f) : 0.0f;
        leds.target = warmLeds.target = lit ? 0.9f : 0.0f;
        tube.target = lit ? 1.0f : 0.0f;
        airJewel.lit = tubeJewel.lit = lit;

        // No message loop runs here, so the timers are called directly rather than started.
        for (auto* t : std::initializer_list<juce::Timer*> { &bigKnob, &smallKnob, &mixKnob, &vu, &leds, &warmLeds, &tube,
                                                             &airJewel, &tubeJewel })
            for (int i = 0; i < settleMs / t->getTimerInterval(); ++i)
                t->timerCallback();
    }

    // Detaches the three components from the row's own look-and-feel objects before the members
    // are destroyed.
    ~KitRow() override
    {
        combo.setLookAndFeel (nullptr);
        vectorKnob.setLookAndFeel (nullptr);
        vectorKey.setLookAndFeel (nullptr);
    }

private:
    // id must name an existing parameter, because the pointer is dereferenced unchecked.
    void setValue (const char* id, float value)
    {
        auto* param = processor.apvts.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    }

    // Used in the widget initialisers below; processor is declared before them, so it is already
    // bound when they run.
    juce::RangedAudioParameter& param (const char* id) { return *processor.apvts.getParameter (id); }

    BrevaneProcessor& processor;
    Ovp::Look look;
    BrevaneLNF lnf;
    Ovp::ComboLook comboLook;
    Ovp::Face face { look };
    Ovp::Knob bigKnob { look, param (bv::ParamIDs::brightness), "BRIGHTNESS", 46.0f, -78.0f, true };
    Ovp::Knob smallKnob { look, param (bv::ParamIDs::tubeDrive), "DRIVE", 30.0f, -54.0f, false };
    Ovp::Knob mixKnob { look, param (bv::ParamIDs::mix), "MIX", 28.0f, -52.0f, false };
    Ovp::Toggle bypass { look, param (bv::ParamIDs::bypass), "BYPASS", "BYPASS", juce::Colour (0xffff6b78) };
    Ovp::Toggle ceiling { look, param (bv::ParamIDs::ceilingOn), "-0.3 dB", "OFF", juce::Colour (0xfff6a43a) };
    Ovp::ChoiceRow mode { look, param (bv::ParamIDs::mode), { "AIR", "TUBE + AIR" }, juce::Colour (0xfff6a43a) };
    Ovp::Button night_ { look };
    Ovp::Vu vu { look };
    Ovp::Leds leds { look, 20, 2, 48.0f }, warmLeds { look, 20, 2, 48.0f };
    Ovp::TubeWindow tube { look, Ovp::embeddedImage ("tube_jpg") };
    Ovp::Jewel airJewel { look, juce::Colour (0xff4fb3ff) }, tubeJewel { look, juce::Colour (0xffff9a2e) };
    juce::ComboBox combo;
    juce::Slider vectorKnob;
    juce::ToggleButton vectorKey { "CEILING" };
};
} // namespace

// Rows run studio then night; within each skin, enabled then disabled; within those, lit then
// unlit.
juce::Image renderKitSheet (float pixelScale)
{
    BrevaneProcessor processor;
    constexpr int rows = 8;
    // pixelScale 2 gives a 2080 × 2400 sheet.
    juce::Image sheet (juce::Image::ARGB, juce::roundToInt (rowWidth * pixelScale),
                       juce::roundToInt (rows * rowHeight * pixelScale), true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.addTransform (juce::AffineTransform::scale (pixelScale));
    int index = 0;

    for (const auto night : { false, true })
        for (const auto enabled : { true, false })
            for (const auto lit : { true, false })
            {
                // Built inside the loop so only one row exists while the global theme is set for
                // it.
                KitRow row (processor, night, lit, enabled);
                // setOrigin is relative, so without restoring the state the offsets would add up:
                // 0, 150, 450, and so on.
                juce::Graphics::ScopedSaveState saved (g);
                g.setOrigin (0, index++ * rowHeight);
                row.paintEntireComponent (g, false);
            }

    // The last row left the night theme in place; this sets the global theme back to the light
    // one.
    bv::theme() = bv::makeLight();
    return sheet;
}
