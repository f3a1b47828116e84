#pragma once

// The maker's shared editor frame: the scaling editor base, its rack panel and the house look.

#include "editor/OvEditorBase.h"
#include "editor/OvLookAndFeel.h"
#include "editor/RackPanel.h"
