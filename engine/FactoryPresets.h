#pragma once

#include <utility>
#include <vector>

/** One factory preset: the parameters it sets, in their own units (the choice index for "mode",
    dB for "outputGain", 0 to 1 for everything else). Parameters it does not list take their
    defaults when it is recalled. */
struct Preset
{
    const char* category;
    const char* name;
    std::vector<std::pair<const char*, float>> values;
};

/** The nineteen factory presets, in program order. Built once, never changed. */
const std::vector<Preset>& factoryPresets();
