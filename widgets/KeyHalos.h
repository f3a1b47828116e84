#pragma once

#include "widgets/KeyFace.h"
#include "widgets/Widget.h"

#include <functional>
#include <vector>

namespace Ovp
{
class KeyHalos;

/** Base of the faceplate's push keys: a widget whose lit faces glow onto the plate around them. */
class Key : public Widget
{
public:
    using Widget::Widget;

    /** Calls visit with each lit key face, in this component's coordinates, and its cap colour. */
    virtual void forEachLitFace (const std::function<void (juce::Rectangle<float>, juce::Colour)>& visit) const = 0;

    /** Repaints the key and, while its glow is painted on the plate, the plate around it. */
    void repaintWithHalo();

protected:
    /** True while the plate paints this key's glow: the key then leaves it out of its own face. */
    bool isHaloDrawnBehind() const noexcept { return halos != nullptr; }

private:
    friend class KeyHalos;
    KeyHalos* halos = nullptr;
};

/** The glow of lit keys, painted on the plate beneath them. A key paints only inside its own
    bounds, while its glow reaches a few pixels beyond them, so the component the keys sit on (the
    faceplate) paints the glow instead, after its own picture and before the keys. Keys keep their
    bounds and their click areas.
*/
class KeyHalos
{
public:
    KeyHalos() = default;
    ~KeyHalos();

    /** Paints the key's glow from now on, on the component the key sits on. */
    void track (Key& key);

    /** Paints the glow of every tracked lit key; g paints the component the keys sit on. */
    void paint (juce::Graphics& g, const juce::Component& plate) const;

    /** How far a glow reaches beyond the face it surrounds. */
    static constexpr float reach = detail::keyHaloReach;

private:
    std::vector<juce::Component::SafePointer<Key>> keys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyHalos)
};
} // namespace Ovp
