/*
 * Checks the factory programs exposed through the processor against factoryPresets(): count,
 * names, category grouping and what recalling a program does to the parameters. Recall must set
 * each listed value, reset unlisted controls to their defaults and keep bypass and phoneCheck.
 * Out-of-range indices change nothing, and editing after a recall keeps the index.
 */
#include "ProcessorHelpers.h"
#include "engine/FactoryPresets.h"

using namespace testing_support;

TEST (Programs, NineteenNamedProgramsInFourCategories)
{
    BrevaneProcessor p;
    ASSERT_EQ (p.getNumPrograms(), 19);
    EXPECT_EQ (p.getProgramName (0), "Init");
    EXPECT_EQ (p.getProgramName (10), "Deep & Wide");
    EXPECT_EQ (p.getProgramName (18), "Instagram Story Voice-over");
    EXPECT_EQ (p.getCurrentProgram(), 0);

    const juce::StringArray categories { "INIT", "AIR", "TUBE + AIR", "PHONE" };
    // Index where each category starts. upper_bound gives the first start past i, so one step back
    // is i's category: for i = 10 it lands on 13 at position 3, minus 1 gives 2, "TUBE + AIR".
    const int firstOfCategory[] = { 0, 1, 8, 13 };

    for (int i = 0; i < 19; ++i)
    {
        const auto& preset = factoryPresets()[(size_t) i];
        const auto expected = (int) (std::upper_bound (std::begin (firstOfCategory), std::end (firstOfCategory), i)
                                     - std::begin (firstOfCategory)) - 1;
        EXPECT_EQ (juce::String (preset.category), categories[expected]) << preset.name;
        EXPECT_EQ (p.getProgramName (i), preset.name);

        // Presets never list the mix, the ceiling or the listening switches.
        for (const auto& [id, value] : preset.values)
        {
            // Every listed ID must name a real parameter, so a mistyped ID in a preset fails here.
            EXPECT_TRUE (p.apvts.getParameter (id) != nullptr) << id;
            EXPECT_FALSE (juce::StringArray ({ "mix", "ceilingOn", "phoneCheck", "bypass" }).contains (id)) << id;
        }
    }
}

TEST (Programs, OutOfRangeIndicesChangeNothing)
{
    BrevaneProcessor p;
    p.setCurrentProgram (5);
    setValue (p, bv::ParamIDs::brightness, 0.9f);
    // Taken after an edit, so an invalid call that reloaded program 5 would also show as a
    // difference.
    const auto before = snapshot (p);

    // One past the last index, a negative, a far one and the lowest int.
    for (int index : { 19, -1, 1000, std::numeric_limits<int>::min() })
    {
        p.setCurrentProgram (index);
        EXPECT_EQ (p.getCurrentProgram(), 5);
        EXPECT_EQ (snapshot (p), before);
        EXPECT_EQ (p.getProgramName (index), "");
    }
}

TEST (Programs, RecallResetsUnlistedControlsButKeepsListeningSwitches)
{
    BrevaneProcessor p;
    // Both listening switches are set before any recall, along with mix and ceilingOn, which no
    // preset lists.
    setValue (p, bv::ParamIDs::bypass, 1.0f);
    setValue (p, bv::ParamIDs::phoneCheck, 1.0f);
    setValue (p, bv::ParamIDs::mix, 0.3f);
    setValue (p, bv::ParamIDs::ceilingOn, 0.0f);

    p.setCurrentProgram (15); // "TikTok / Reels Loud"
    EXPECT_FLOAT_EQ (valueOf (p, bv::ParamIDs::outputGain), 2.0f);
    EXPECT_NEAR (valueOf (p, bv::ParamIDs::phoneTranslate), 0.80f, 1e-6f);
    EXPECT_NEAR (valueOf (p, bv::ParamIDs::tubeDrive), 0.40f, 1e-6f);

    // Program 10 follows 15, so values 15 set that 10 does not list must fall back to their
    // defaults: outputGain 0 dB, phoneTranslate 0.
    p.setCurrentProgram (10); // "Deep & Wide"
    EXPECT_EQ (p.getCurrentProgram(), 10);
    EXPECT_FLOAT_EQ (valueOf (p, bv::ParamIDs::bypass), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (p, bv::ParamIDs::phoneCheck), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (p, bv::ParamIDs::mode), 1.0f);
    EXPECT_NEAR (valueOf (p, bv::ParamIDs::depth), 0.80f, 1e-6f);
    EXPECT_FLOAT_EQ (valueOf (p, bv::ParamIDs::mix), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (p, bv::ParamIDs::ceilingOn), 1.0f);
    EXPECT_NEAR (valueOf (p, bv::ParamIDs::outputGain), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ (valueOf (p, bv::ParamIDs::phoneTranslate), 0.0f);

    // tubeDrive returns to its 0.30 default after 15's 0.40.
    p.setCurrentProgram (1); // "Gentle Air"
    EXPECT_NEAR (valueOf (p, bv::ParamIDs::tubeDrive), 0.30f, 1e-6f);
    EXPECT_FLOAT_EQ (valueOf (p, bv::ParamIDs::mode), 0.0f);
    EXPECT_NEAR (valueOf (p, bv::ParamIDs::brightness), 0.30f, 1e-6f);
}

TEST (Programs, InitRestoresEveryDefaultButTheListeningSwitches)
{
    BrevaneProcessor fresh;
    BrevaneProcessor p;
    p.setCurrentProgram (17);
    setValue (p, bv::ParamIDs::phoneCheck, 1.0f);
    setValue (p, bv::ParamIDs::mix, 0.5f);

    p.setCurrentProgram (0);

    auto expected = snapshot (fresh);
    // phoneCheck survives the recall, so the expected snapshot carries it on.
    expected["phoneCheck"] = 1.0f;
    const auto actual = snapshot (p);

    // Keys come from the fresh snapshot; at() makes a parameter missing from p fail loudly.
    for (const auto& [id, value] : expected)
        EXPECT_NEAR (actual.at (id), value, 1e-5f) << id;
}

TEST (Programs, EveryPresetLandsOnItsListedValues)
{
    BrevaneProcessor p;

    // Recalled in index order, so each preset also starts from what the previous one left.
    for (int i = 0; i < p.getNumPrograms(); ++i)
    {
        p.setCurrentProgram (i);

        for (const auto& [id, value] : factoryPresets()[(size_t) i].values)
            EXPECT_NEAR (valueOf (p, id), value, 1e-5f) << factoryPresets()[(size_t) i].name << ": " << id;
    }
}

TEST (Programs, EditingAfterRecallKeepsTheProgramIndex)
{
    BrevaneProcessor p;
    p.setCurrentProgram (3);
    // A manual edit leaves the program index at 3.
    setValue (p, bv::ParamIDs::warmth, 0.1f);
    EXPECT_EQ (p.getCurrentProgram(), 3);
}
