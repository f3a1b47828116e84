#pragma once

#include "widgets/Look.h"

namespace Ovp
{
/** Base of every faceplate widget: remembers the shared look and repaints when its skin changes.
    The look outlives every widget built with it.
*/
class Widget : public juce::Component,
               public juce::SettableTooltipClient,
               public juce::ChangeListener
{
public:
    explicit Widget (Look& lookToUse);
    ~Widget() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

protected:
    Look* look;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Widget)
};
} // namespace Ovp
