#pragma once

// The photo-real widget kit: the look and its skins, the widget base and the faceplate widgets.

#include "widgets/ComboLook.h"
#include "widgets/Face.h"
#include "widgets/Knob.h"
#include "widgets/Look.h"
#include "widgets/Meters.h"
#include "widgets/Ornaments.h"
#include "widgets/Switches.h"
#include "widgets/Widget.h"
