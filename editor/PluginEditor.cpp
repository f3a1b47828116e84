/*
 * Builds and drives Brevane's editor. The constructor creates every faceplate widget bound to its
 * parameter, stacks the widgets on the face inside the rack, wires up the preset box and NIGHT
 * key, and finishes by applying the stored theme and the design size. resized puts each widget at
 * fixed design coordinates. tick, called repeatedly, turns the processor's atomic peak and
 * activity readings into targets for the LEDs, VU, jewels and valve, and keeps the preset
 * selection and the tube-knob enablement in step. The night flag is a property of the processor's
 * state tree, which isNight, the NIGHT key and applyTheme all read or write.
 */
#include "editor/PluginEditor.h"

#include "engine/FactoryPresets.h"
#include "engine/Parameters.h"
#include "engine/PluginProcessor.h"
#include "widgets/OvTheme.h"
#include "widgets/Palette.h"

#include <cmath>

namespace
{
// productId and version are handed to the update pill; version also fills the @VER@ mark in the
// side legend.
const juce::String productId ("brevane");
const juce::String version (JucePlugin_VersionString);

// Meter scaling: the LED strips span -48 dBFS (dark) to 0 dBFS (full); the VU reads 0 VU at -3 dBFS.
constexpr int ledCount = 20;
constexpr int ledGap = 2;
constexpr float ledRangeDb = 48.0f;
constexpr float vuReferenceDb = 3.0f;
constexpr float silence = 0.00001f;   // peaks at or below this read as no signal

// The jewels and the valve follow the processor's readings through a one-pole smoother per tick.
constexpr float lampSmoothing = 0.3f;
// A jewel lights once its smoothed reading rises above this value.
constexpr float jewelThreshold = 0.15f;
constexpr float airModeGlow = 0.1f;       // the valve idles dimly while it is out of the chain
constexpr float tubeIdleGlow = 0.45f;     // and brighter once it is in
// In tube mode the glow spans 0.45 up to 0.45 + 0.55 = 1.0.
constexpr float tubeGlowRange = 0.55f;
constexpr float tubeGlowGain = 1.4f;      // full glow at a smoothed reading of 1 / 1.4

const juce::Colour bypassCap { 0xffff6b78 };
const juce::Colour phoneCheckCap { 0xff43d8a4 };
const juce::Colour amberCap { 0xfff6a43a };
const juce::Colour nightCap { 0xff5fb4ff };
const juce::Colour airLens { 0xff4fb3ff };
const juce::Colour tubeLens { 0xffff9a2e };

// The pill's right edge stays at x = 491 whatever its caption says.
constexpr int pillRightEdge = 491, pillTop = 20;

// Holds a reference to the component, so a Bounds only lives inside resized, where the table is
// built and used.
struct Bounds
{
    juce::Component& component;
    juce::Rectangle<int> area;
};

struct KnobSpot
{
    Ovp::Knob& knob;
    float cx, cy;   // the cap centre in the photo
};

// The id must name a parameter in the tree, because the result of getParameter is dereferenced
// without a check.
juce::RangedAudioParameter& param (BrevaneProcessor& p, const char* id)
{
    return *p.apvts.getParameter (id);
}

Ovp::Skin skinFor (bool night)
{
    return night ? Ovp::nightSkin() : Ovp::studioSkin();
}

bool isNight (BrevaneProcessor& p)
{
    return (bool) p.apvts.state.getProperty (bv::StateIDs::dark, false);
}

bool isTubeMode (BrevaneProcessor& p)
{
    // Rounds the stored choice index; index 1 is the second modeRow cell, TUBE + AIR.
    return juce::roundToInt (p.apvts.getRawParameterValue (bv::ParamIDs::mode)->load()) == 1;
}

// Clamps into 0..1, for example -0.2 gives 0 and 1.3 gives 1.
float clampTarget (float f)
{
    return f < 0.0f ? 0.0f : juce::jmin (1.0f, f);
}

float ledTarget (float peak, float rangeDb)
{
    // Peaks at or below silence skip log10, which would return minus infinity at zero. Example:
    // peak 0.5 is -6.02 dBFS, plus 48 gives 41.98, and 41.98 / 48 = 0.875. Peak 0.001 gives -60 +
    // 48, which is negative and clamps to 0.
    const auto d = peak > silence ? juce::jmax (0.0f, 20.0f * std::log10 (peak) + ledRangeDb) : 0.0f;
    return clampTarget (d / rangeDb);
}

std::vector<Ovp::Text> faceLegends()
{
    std::vector<Ovp::Text> texts {
        // x, y, text, style, size, tone, align, tracking, angle, doubleStrike
        { 44.0f, 40.0f, "BREVANE", 1, 34.0f, 0, 0, 1.0f, 0.0f, false },
        { 190.0f, 34.0f, "AIR  /  TUBE  /  PHONE-READY MASTERING", 0, 9.5f, 1, 0, 2.6f, 0.0f, true },
        { 60.0f, 75.0f, "AIR", 0, 9.5f, 2, 0, 3.0f, 0.0f, true },
        { 380.0f, 75.0f, "TUBE + AIR", 0, 9.5f, 2, 0, 3.0f, 0.0f, true },
        { 60.0f, 292.0f, "PHONE SPEAKER", 0, 9.5f, 2, 0, 3.0f, 0.0f, true },
        { 380.0f, 292.0f, "OUTPUT", 0, 9.5f, 2, 0, 3.0f, 0.0f, true },
        { 269.0f, 379.0f, "AUDITION ONLY", 0, 8.0f, 1, 1, 2.4f, 0.0f, true },
        { 449.0f, 380.0f, "INPUT  L / R", 0, 8.0f, 1, 1, 2.4f, 0.0f, true },
        { 936.0f, 378.0f, "CEILING", 0, 8.0f, 1, 1, 2.4f, 0.0f, true },
        { 15.0f, 220.0f, "ORVEL", 0, 9.0f, 1, 1, 4.0f, -90.0f, true },
        { 1025.0f, 220.0f, "BREVANE  v@VER@", 0, 9.0f, 1, 1, 4.0f, 90.0f, true },
    };

    // Puts the build's version string into the vertical side legend.
    for (auto& t : texts)
        t.text = t.text.replace ("@VER@", version);

    return texts;
}

ovupdate::Style pillStyle()
{
    ovupdate::Style style;
    style.pillFill = Ov::Palette::orange;
    style.pillText = juce::Colours::white;
    style.panelFill = Ov::Palette::ink;
    style.panelText = Ov::Palette::cream;
    style.dimText = Ov::Palette::labelGrey;
    style.accent = Ov::Palette::orange;
    style.font = Fonts::engraved (11.0f);
    style.radius = 3.0f;
    return style;
}
} // namespace

BrevaneEditor::BrevaneEditor (BrevaneProcessor& p)
    : OvEditorBase (p, "Brevane", juce::String::fromUTF8 ("AIR \xc2\xb7 TUBE \xc2\xb7 PHONE-READY MASTERING")),
      processorRef (p),
      face (look),
      nightButton (look),
      bypassToggle (look, param (p, bv::ParamIDs::bypass), "BYPASS", "BYPASS", bypassCap),
      phoneCheckToggle (look, param (p, bv::ParamIDs::phoneCheck), "PHONE CHECK", "PHONE CHECK", phoneCheckCap),
      ceilingToggle (look, param (p, bv::ParamIDs::ceilingOn), "-0.3 dB", "OFF", amberCap),
      modeRow (look, param (p, bv::ParamIDs::mode), { "AIR", "TUBE + AIR" }, amberCap),
      brightnessKnob (look, param (p, bv::ParamIDs::brightness), "BRIGHTNESS", 46.0f, -78.0f, true),
      warmthKnob (look, param (p, bv::ParamIDs::warmth), "WARMTH", 46.0f, -78.0f, true),
      driveKnob (look, param (p, bv::ParamIDs::tubeDrive), "DRIVE", 30.0f, -54.0f, false),
      biasKnob (look, param (p, bv::ParamIDs::tubeBias), "BIAS", 30.0f, -54.0f, true),
      toneKnob (look, param (p, bv::ParamIDs::tubeTone), "TONE", 30.0f, -54.0f, true),
      tubeMixKnob (look, param (p, bv::ParamIDs::tubeMix), "TUBE MIX", 30.0f, -54.0f, false),
      depthKnob (look, param (p, bv::ParamIDs::depth), "DEPTH", 30.0f, -54.0f, false),
      translateKnob (look, param (p, bv::ParamIDs::phoneTranslate), "TRANSLATE", 32.0f, -56.0f, false),
      mixKnob (look, param (p, bv::ParamIDs::mix), "MIX", 28.0f, -52.0f, false),
      outputKnob (look, param (p, bv::ParamIDs::outputGain), "OUTPUT", 28.0f, -52.0f, false),
      inputLedsLeft (look, ledCount, ledGap, ledRangeDb),
      inputLedsRight (look, ledCount, ledGap, ledRangeDb),
      vu (look),
      tubeWindow (look, Ovp::embeddedImage ("tube_jpg")),
      airJewel (look, airLens),
      tubeJewel (look, tubeLens)
{
    brevaneLnf.applyThemeColours();
    // The face takes no clicks itself but passes them on to its children, so the controls on the
    // photo stay usable.
    face.setInterceptsMouseClicks (false, true);

    const auto night = isNight (processorRef);
    // Picks the photo skin from the stored night flag before anything paints, and the change
    // message tells the look's listeners.
    look.skin = skinFor (night);
    look.sendChangeMessage();

    face.texts = faceLegends();
    face.repaint();

    // Children added later sit in front, so the order here sets the z-order on the plate.
    for (auto* c : std::initializer_list<juce::Component*> { &tubeWindow, &vu, &inputLedsLeft, &inputLedsRight,
                                                             &modeRow, &bypassToggle, &phoneCheckToggle,
                                                             &ceilingToggle, &nightButton, &presetBox })
        face.addAndMakeVisible (c);

    for (auto* knob : getKnobs())
        face.addAndMakeVisible (knob);

    // The jewels are added after the knobs so they draw above them.
    face.addAndMakeVisible (airJewel);
    face.addAndMakeVisible (tubeJewel);
    rack.addAndMakeVisible (face);

    // The keys' glow lies on the plate, under every control.
    for (auto* key : std::initializer_list<Ovp::Key*> { &modeRow, &bypassToggle, &phoneCheckToggle, &ceilingToggle,
                                                        &nightButton })
        face.keyHalos.track (*key);

    bypassToggle.setTooltip ("BYPASS: hear the untouched signal (level-matched A/B).");
    phoneCheckToggle.setTooltip ("Audition only: hear the mix the way a phone speaker plays it. Turn off before bouncing.");
    ceilingToggle.setTooltip ("CEILING: a transparent -0.3 dBFS safety limiter at the very end.");
    modeRow.setTooltip ("AIR: presence and weight only. TUBE + AIR: the valve stage and M/S depth join in.");

    bypassToggle.legendColour = bypassCap;
    bypassToggle.repaint();
    phoneCheckToggle.legendColour = phoneCheckCap;
    phoneCheckToggle.repaint();
    // Two 109-pixel cells 117 apart span exactly the row's 226-pixel width given in resized.
    modeRow.cells = { { 0, 0, 109, 23 }, { 117, 0, 109, 23 } };
    modeRow.repaintWithHalo();

    for (auto* leds : { &inputLedsLeft, &inputLedsRight })
    {
        leds->rangeDb = ledRangeDb;
        leds->repaint();
    }

    // comboLook must outlive this link, which the destructor removes.
    presetBox.setLookAndFeel (&comboLook);
    presetBox.setTextWhenNothingSelected ("Presets");
    buildPresetMenu();
    presetBox.onChange = [this]
    {
        // Item ids are program index + 1 because id 0 means nothing is selected, so a cleared box
        // recalls no program.
        if (const auto id = presetBox.getSelectedId(); id > 0)
            processorRef.setCurrentProgram (id - 1);
    };

    nightButton.label = "NIGHT";
    nightButton.lit = night;
    nightButton.capColour = nightCap;
    nightButton.setTooltip ("NIGHT: the graphite faceplate for dark rooms.");
    nightButton.onClick = [this]
    {
        // Flips the flag kept in the state tree, so isNight, and any editor opened later, read the
        // new value.
        const auto nowNight = ! isNight (processorRef);
        processorRef.apvts.state.setProperty (bv::StateIDs::dark, nowNight, nullptr);
        applyTheme (nowNight);
    };

    updatePill = std::make_unique<ovupdate::UpdatePill> (productId, version, pillStyle());
    updatePill->refresh();
    // The pill's width follows its caption, so each visibility change runs resized again to
    // re-anchor the pill at its right edge.
    updatePill->onVisibilityChange = [this] { resized(); };
    // Added hidden; the pill decides for itself when to show.
    face.addChildComponent (*updatePill);

    // Coming after every widget exists, this also sets the tube knobs' enablement and
    // lastTubeMode.
    applyTheme (night);
    setDesignSize (plateWidth, plateHeight);
}

BrevaneEditor::~BrevaneEditor()
{
    // Detaches comboLook so the combo box holds no pointer to it while the members are destroyed.
    presetBox.setLookAndFeel (nullptr);
}

std::array<Ovp::Knob*, 10> BrevaneEditor::getKnobs() noexcept
{
    return { &brightnessKnob, &warmthKnob, &driveKnob, &biasKnob, &toneKnob,
             &tubeMixKnob, &depthKnob, &translateKnob, &mixKnob, &outputKnob };
}

std::array<Ovp::Knob*, 5> BrevaneEditor::getTubeKnobs() noexcept
{
    return { &driveKnob, &biasKnob, &toneKnob, &tubeMixKnob, &depthKnob };
}

void BrevaneEditor::buildPresetMenu()
{
    auto* menu = presetBox.getRootMenu();
    // Clearing first means a rebuild never duplicates items.
    menu->clear();

    const auto& presets = factoryPresets();
    juce::String currentCategory;

    for (int i = 0; i < processorRef.getNumPrograms(); ++i)
    {
        // Programs past the end of the factory table get an empty category.
        const juce::String category = i < (int) presets.size() ? presets[(size_t) i].category : "";

        if (category != currentCategory)
        {
            // A separator goes in at each change of category except before the first item. For
            // example, INIT at 0 and a new category at 1 gives a separator and then a heading.
            if (i > 0)
                menu->addSeparator();

            // The init preset stands alone at the top and programs beyond the factory table have
            // no category: neither gets a heading, every other group does.
            if (category != "INIT" && category.isNotEmpty())
                menu->addSectionHeader (category);

            currentCategory = category;
        }

        menu->addItem (i + 1, processorRef.getProgramName (i), true, false);
    }
}

//==============================================================================
void BrevaneEditor::resized()
{
    // The base sizes the rack first; the face then covers it exactly, and every rectangle below is
    // in the 1040 x 440 design space.
    OvEditorBase::resized();
    face.setBounds (0, 0, rack.getWidth(), rack.getHeight());

    const Bounds fixed[] = {
        { presetBox, { 503, 18, 198, 24 } },
        { nightButton, { 711, 18, 73, 24 } },
        { bypassToggle, { 913, 18, 82, 24 } },
        { phoneCheckToggle, { 205, 336, 130, 26 } },
        { ceilingToggle, { 893, 338, 86, 26 } },
        { modeRow, { 731, 70, 226, 23 } },
        { inputLedsLeft, { 379, 331, 140, 12 } },
        { inputLedsRight, { 379, 352, 140, 12 } },
        { vu, { 530, 294, 190, 110 } },
        { tubeWindow, { 597, 66, 40, 58 } },
        { airJewel, { 314, 57, 28, 28 } },
        { tubeJewel, { 956, 57, 28, 28 } },
    };

    for (const auto& b : fixed)
        b.component.setBounds (b.area);

    // Knobs are placed by the centre of their cap in the photo rather than by a rectangle.
    const KnobSpot knobs[] = {
        { brightnessKnob, 125.0f, 170.0f }, { warmthKnob, 272.0f, 170.0f }, { driveKnob, 433.0f, 194.0f },
        { biasKnob, 555.0f, 194.0f },       { toneKnob, 679.0f, 194.0f },   { tubeMixKnob, 801.0f, 194.0f },
        { depthKnob, 925.0f, 194.0f },      { translateKnob, 126.0f, 368.0f }, { mixKnob, 765.0f, 358.0f },
        { outputKnob, 850.0f, 358.0f },
    };

    for (const auto& k : knobs)
        k.knob.placeAt (k.cx, k.cy);

    // Comes last so the pill's toFront lifts it above the widgets placed just before.
    placeUpdatePill();
}

void BrevaneEditor::placeUpdatePill()
{
    // Returns without doing anything when no pill has been made yet.
    if (updatePill == nullptr)
        return;

    const auto w = updatePill->getPreferredWidth();
    // The left edge moves with the width; a 120-pixel pill sits at x = 491 - 120 = 371.
    updatePill->setBounds (pillRightEdge - w, pillTop, w, ovupdate::UpdatePill::preferredHeight);
    updatePill->toFront (false);
}

//==============================================================================
void BrevaneEditor::tick()
{
    const auto inLeft = processorRef.inputPeakLeft.load();
    const auto inRight = processorRef.inputPeakRight.load();
    const auto outLeft = processorRef.outputPeakLeft.load();
    const auto outRight = processorRef.outputPeakRight.load();
    const auto air = processorRef.airActivity.load();
    const auto glowReading = processorRef.tubeGlow.load();

    inputLedsLeft.target = ledTarget (inLeft, inputLedsLeft.rangeDb);
    inputLedsRight.target = ledTarget (inRight, inputLedsRight.rangeDb);

    const auto outPeak = juce::jmax (outLeft, outRight);
    // The louder channel drives the VU. Adding 3 dB makes a -3 dBFS peak reach vuFrac as 0, and
    // silence gives 0 without calling log10.
    vu.target = outPeak > silence ? Ovp::vuFrac (20.0f * std::log10 (outPeak) + vuReferenceDb) : 0.0f;

    // lastProgram starts at -1, so the first tick always syncs the box. dontSendNotification keeps
    // onChange, and with it a program reload, from firing.
    if (const auto program = processorRef.getCurrentProgram(); program != lastProgram)
    {
        lastProgram = program;
        presetBox.setSelectedId (program + 1, juce::dontSendNotification);
    }

    const auto tube = isTubeMode (processorRef);

    // Enablement is only touched when the mode really changes, not on every tick.
    if (tube != lastTubeMode)
        updateModeEnablement();

    // A one-pole step covering 30 % of the gap: from 0 towards a steady 1 the reading goes 0.3,
    // 0.51, 0.657, so the jewel lights on the first tick because 0.3 > 0.15.
    airLevel += (air - airLevel) * lampSmoothing;
    airJewel.lit = airLevel > jewelThreshold;

    tubeLevel += (glowReading - tubeLevel) * lampSmoothing;

    auto glow = airModeGlow;

    if (tube)
    {
        tubeJewel.lit = tubeLevel > jewelThreshold;
        const auto g = tubeGlowGain * tubeLevel;
        // For example a smoothed 0.5 gives g = 0.7 and a glow of 0.45 + 0.55 * 0.7 = 0.835. A
        // negative g falls back to the idle 0.45.
        glow = g < 0.0f ? tubeIdleGlow : tubeIdleGlow + tubeGlowRange * juce::jmin (1.0f, g);
    }
    else
    {
        // The tube jewel stays dark in AIR whatever the glow reading says.
        tubeJewel.lit = false;
    }

    tubeWindow.target = clampTarget (glow);
}

void BrevaneEditor::updateModeEnablement()
{
    const auto tube = isTubeMode (processorRef);
    // Stores the mode so tick only calls back here when it changes.
    lastTubeMode = tube;

    for (auto* knob : getTubeKnobs())
        knob->setEnabled (tube);

    repaint();
}

void BrevaneEditor::applyTheme (bool night)
{
    // Swaps the shared theme record first, because the look-and-feel recolours from it on the next
    // line.
    bv::theme() = night ? bv::makeNight() : bv::makeLight();
    brevaneLnf.applyThemeColours();

    look.skin = skinFor (night);
    look.sendChangeMessage();

    nightButton.lit = night;
    nightButton.capColour = nightCap;
    nightButton.repaintWithHalo();

    updateModeEnablement();
    repaint();
}

// The processor's editor is made here, so the audio engine builds without knowing the editor.
juce::AudioProcessorEditor* BrevaneProcessor::createEditor()
{
    return new BrevaneEditor (*this);
}
