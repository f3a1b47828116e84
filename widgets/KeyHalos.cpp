/*
 * Links keys to the plate's halo painter through a back pointer. track sets it, and the destructor
 * clears it on every key still alive. paint draws halos only for visible keys whose parent is the
 * given plate.
 */
#include "widgets/KeyHalos.h"

namespace Ovp
{
void Key::repaintWithHalo()
{
    auto* plate = getParentComponent();

    if (halos == nullptr || plate == nullptr)
    {
        repaint();
        return;
    }

    // One pixel beyond the halo's reach also covers its antialiased edge; the plate's repaint of
    // that area includes the key above it.
    plate->repaint (getBounds().toFloat().expanded (KeyHalos::reach + 1.0f).getSmallestIntegerContainer());
}

KeyHalos::~KeyHalos()
{
    for (auto& key : keys)
        if (key != nullptr)
            key->halos = nullptr;
}

void KeyHalos::track (Key& key)
{
    key.halos = this;
    keys.emplace_back (&key);
    key.repaintWithHalo();
}

void KeyHalos::paint (juce::Graphics& g, const juce::Component& plate) const
{
    for (const auto& key : keys)
    {
        if (key == nullptr || ! key->isVisible() || key->getParentComponent() != &plate)
            continue;

        const auto origin = key->getPosition().toFloat();
        key->forEachLitFace ([&] (juce::Rectangle<float> face, juce::Colour cap)
        {
            detail::paintKeyHalo (g, face + origin, cap);
        });
    }
}
} // namespace Ovp
