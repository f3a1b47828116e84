/*
 * Builds the factory preset list on first use and hands out that same list on every later call.
 * Each entry pairs a group label and a name with a list of parameter ID and value pairs. AIR rows
 * give mode 0 with brightness and warmth, TUBE + AIR rows give mode 1 with five further columns,
 * and PHONE entries append extra pairs to either kind.
 */
#include "engine/FactoryPresets.h"
#include "engine/Parameters.h"

namespace
{
// The columns an AIR or a TUBE + AIR preset always lists, in the order they are stored.
struct AirRow
{
    float brightness, warmth;
};

struct TubeRow
{
    float brightness, warmth, drive, bias, tone, mix, depth;
};

// Mode comes first as 0, where the tube rows put 1; the row's two values follow in field order.
std::vector<std::pair<const char*, float>> airValues (AirRow r)
{
    return { { bv::ParamIDs::mode, 0.0f }, { bv::ParamIDs::brightness, r.brightness }, { bv::ParamIDs::warmth, r.warmth } };
}

// Pairs follow the row's fields in order after mode 1, so a row's seventh value always lands on
// depth.
std::vector<std::pair<const char*, float>> tubeValues (TubeRow r)
{
    return { { bv::ParamIDs::mode, 1.0f }, { bv::ParamIDs::brightness, r.brightness }, { bv::ParamIDs::warmth, r.warmth },
             { bv::ParamIDs::tubeDrive, r.drive }, { bv::ParamIDs::tubeBias, r.bias }, { bv::ParamIDs::tubeTone, r.tone },
             { bv::ParamIDs::tubeMix, r.mix }, { bv::ParamIDs::depth, r.depth } };
}

// Takes the base list by value and appends the extra pairs after its columns, so a PHONE preset
// keeps every AIR or TUBE value and adds phone translate or output gain.
std::vector<std::pair<const char*, float>> with (std::vector<std::pair<const char*, float>> values,
                                                 std::initializer_list<std::pair<const char*, float>> extra)
{
    values.insert (values.end(), extra.begin(), extra.end());
    return values;
}

std::vector<Preset> buildFactoryPresets()
{
    return {
        { "INIT", "Init", {} },

        { "AIR", "Gentle Air", airValues ({ 0.30f, 0.20f }) },
        { "AIR", "Bright & Open", airValues ({ 0.65f, 0.12f }) },
        { "AIR", "Warm Silk", airValues ({ 0.38f, 0.60f }) },
        { "AIR", "Vocal Air", airValues ({ 0.52f, 0.30f }) },
        { "AIR", "Acoustic Sparkle", airValues ({ 0.58f, 0.25f }) },
        { "AIR", "Drum Top Shine", airValues ({ 0.48f, 0.08f }) },
        { "AIR", "Big & Clear", airValues ({ 0.60f, 0.55f }) },

        { "TUBE + AIR", "Tube Vocal Glow", tubeValues ({ 0.45f, 0.35f, 0.35f, 0.70f, 0.55f, 0.85f, 0.30f }) },
        { "TUBE + AIR", "Big Clear Master", tubeValues ({ 0.40f, 0.35f, 0.22f, 0.55f, 0.50f, 0.60f, 0.45f }) },
        { "TUBE + AIR", "Deep & Wide", tubeValues ({ 0.50f, 0.45f, 0.28f, 0.60f, 0.45f, 0.70f, 0.80f }) },
        { "TUBE + AIR", "Hip-Hop Weight", tubeValues ({ 0.35f, 0.70f, 0.45f, 0.80f, 0.40f, 0.75f, 0.40f }) },
        { "TUBE + AIR", "Crunchy Drums", tubeValues ({ 0.45f, 0.20f, 0.70f, 0.35f, 0.60f, 0.55f, 0.25f }) },

        { "PHONE", "Phone Speaker Master",
          with (tubeValues ({ 0.45f, 0.30f, 0.25f, 0.60f, 0.55f, 0.65f, 0.35f }), { { bv::ParamIDs::phoneTranslate, 0.65f } }) },
        { "PHONE", "Phone Vocal Clarity",
          with (airValues ({ 0.55f, 0.20f }), { { bv::ParamIDs::phoneTranslate, 0.55f } }) },
        { "PHONE", "TikTok / Reels Loud",
          with (tubeValues ({ 0.50f, 0.35f, 0.40f, 0.65f, 0.60f, 0.80f, 0.40f }),
                { { bv::ParamIDs::phoneTranslate, 0.80f }, { bv::ParamIDs::outputGain, 2.0f } }) },
        { "PHONE", "Podcast Voice",
          with (tubeValues ({ 0.40f, 0.45f, 0.30f, 0.75f, 0.50f, 0.70f, 0.15f }), { { bv::ParamIDs::phoneTranslate, 0.60f } }) },
        { "PHONE", "Bass-Heavy Mix on Phone",
          with (tubeValues ({ 0.40f, 0.25f, 0.30f, 0.60f, 0.55f, 0.60f, 0.30f }), { { bv::ParamIDs::phoneTranslate, 1.0f } }) },
        { "PHONE", "Instagram Story Voice-over",
          with (airValues ({ 0.60f, 0.35f }), { { bv::ParamIDs::phoneTranslate, 0.70f }, { bv::ParamIDs::outputGain, 1.0f } }) },
    };
}
} // namespace

const std::vector<Preset>& factoryPresets()
{
    // A function-local static is built once, on the first call, with initialisation that C++11
    // makes thread-safe; later calls return a reference to the same vector.
    static const std::vector<Preset> presets = buildFactoryPresets();
    return presets;
}
