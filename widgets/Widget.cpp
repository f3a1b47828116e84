/*
 * Each widget registers with its look when built, unregisters when destroyed, and repaints on
 * every change.
 */
#include "widgets/Widget.h"

namespace Ovp
{
Widget::Widget (Look& lookToUse)
    : look (&lookToUse)
{
    look->addChangeListener (this);
}

Widget::~Widget()
{
    look->removeChangeListener (this);
}

void Widget::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}
} // namespace Ovp
