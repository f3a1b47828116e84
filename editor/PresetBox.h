#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The preset drop-down. A plain combo box stays quiet when the item picked from its menu is the one
    it already shows; here that pick still calls onChange, so picking the shown preset again recalls
    it (and brings back its values after edits). */
class PresetBox final : public juce::ComboBox
{
public:
    void showPopup() override;

private:
    static void menuFinished (int result, PresetBox* box);
};
