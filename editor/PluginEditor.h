#pragma once

#include "editor/OvWidgets.h"
#include "editor/PresetBox.h"
#include "update/UpdatePill.h"
#include "widgets/LookAndFeel.h"
#include "widgets/OvPhoto.h"

#include <array>
#include <memory>

class BrevaneProcessor;

/** Brevane's editor: the photographed faceplate with its legends, every control bound to its
    parameter, the input LEDs, the output VU, the valve window, the two jewels, the preset box,
    the NIGHT key and the update pill, all placed in design coordinates of 1040 x 440.

    It reaches the processor only through its parameter tree, its meter values and its programs.
*/
class BrevaneEditor : public OvEditorBase
{
public:
    explicit BrevaneEditor (BrevaneProcessor&);
    ~BrevaneEditor() override;

    void resized() override;

    /** Every 33 ms: meters, lamps and glow from the processor's readings; the preset box and the
        tube knobs kept in step with the processor. Repaints nothing itself.
    */
    void tick() override;

    /** Switches the theme record, the look-and-feel colours, the photo and the NIGHT key. */
    void applyTheme (bool night);

    /** Enables the tube-section knobs in TUBE + AIR and disables them in AIR. */
    void updateModeEnablement();

    static constexpr int plateWidth = 1040, plateHeight = 440;   // the design size

    // The faceplate's parts, for tests and the snapshot tool; only the editor writes them.
    Ovp::Look& getLook() noexcept { return look; }
    Ovp::Face& getFace() noexcept { return face; }
    juce::ComboBox& getPresetBox() noexcept { return presetBox; }
    Ovp::Button& getNightButton() noexcept { return nightButton; }
    ovupdate::UpdatePill* getUpdatePill() noexcept { return updatePill.get(); }
    Ovp::Toggle& getBypassToggle() noexcept { return bypassToggle; }
    Ovp::Toggle& getPhoneCheckToggle() noexcept { return phoneCheckToggle; }
    Ovp::Toggle& getCeilingToggle() noexcept { return ceilingToggle; }
    Ovp::ChoiceRow& getModeRow() noexcept { return modeRow; }
    Ovp::Leds& getInputLedsLeft() noexcept { return inputLedsLeft; }
    Ovp::Leds& getInputLedsRight() noexcept { return inputLedsRight; }
    Ovp::Vu& getVu() noexcept { return vu; }
    Ovp::TubeWindow& getTubeWindow() noexcept { return tubeWindow; }
    Ovp::Jewel& getAirJewel() noexcept { return airJewel; }
    Ovp::Jewel& getTubeJewel() noexcept { return tubeJewel; }

    /** The ten knobs in faceplate order: brightness, warmth, drive, bias, tone, tube mix, depth,
        translate, mix, output.
    */
    std::array<Ovp::Knob*, 10> getKnobs() noexcept;

    /** The five knobs that only act in TUBE + AIR. */
    std::array<Ovp::Knob*, 5> getTubeKnobs() noexcept;

private:
    void buildPresetMenu();
    void placeUpdatePill();

    BrevaneProcessor& processorRef;
    BrevaneLNF brevaneLnf;
    Ovp::Look look;
    Ovp::Face face;
    Ovp::ComboLook comboLook;
    PresetBox presetBox;
    Ovp::Button nightButton;
    std::unique_ptr<ovupdate::UpdatePill> updatePill;
    Ovp::Toggle bypassToggle, phoneCheckToggle, ceilingToggle;
    Ovp::ChoiceRow modeRow;
    Ovp::Knob brightnessKnob, warmthKnob, driveKnob, biasKnob, toneKnob, tubeMixKnob, depthKnob, translateKnob,
        mixKnob, outputKnob;
    Ovp::Leds inputLedsLeft, inputLedsRight;
    Ovp::Vu vu;
    Ovp::TubeWindow tubeWindow;
    Ovp::Jewel airJewel, tubeJewel;

    int lastProgram = -1;
    bool lastTubeMode = false;
    float airLevel = 0.0f, tubeLevel = 0.0f;   // smoothed air and tube readings

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrevaneEditor)
};
