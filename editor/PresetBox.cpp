/*
 * Gives the preset drop-down its own popup. It shows a copy of the root menu with only the shown
 * item ticked, placed by the look-and-feel. When the menu closes, the static callback either
 * selects the picked item or, if it is already shown, calls onChange directly.
 */
#include "editor/PresetBox.h"

void PresetBox::showPopup()
{
    // As the combo box's own menu: the shown item ticked, the look-and-feel's placement.
    auto menu = *getRootMenu();
    const auto shownId = getSelectedId();

    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (auto& item = it.getItem(); item.itemID != 0)
            item.isTicked = item.itemID == shownId;

    juce::Label* text = nullptr;

    // The last Label child, if there is one, anchors the look-and-feel's popup placement.
    for (auto* child : getChildren())
        if (auto* childLabel = dynamic_cast<juce::Label*> (child))
            text = childLabel;

    auto& lf = getLookAndFeel();
    menu.setLookAndFeel (&lf);
    auto options = text != nullptr ? lf.getOptionsForComboBoxPopupMenu (*this, *text)
                                   : juce::PopupMenu::Options().withTargetComponent (this);
    menu.showMenuAsync (options, juce::ModalCallbackFunction::forComponent (menuFinished, this));
}

void PresetBox::menuFinished (int result, PresetBox* box)
{
    // forComponent hands back null once the box has been deleted while the menu was open.
    if (box == nullptr)
        return;

    box->hidePopup();

    // A result of 0 means the menu was dismissed without a pick.
    if (result == 0)
        return;

    if (result != box->getSelectedId())
        box->setSelectedId (result);
    else if (box->onChange != nullptr)
        box->onChange();
}
