#pragma once

// The shared theme layer: typefaces, the house palette, the plate finish and the paint primitives.

#include "widgets/Finish.h"
#include "widgets/Fonts.h"
#include "widgets/Paint.h"
#include "widgets/Palette.h"
