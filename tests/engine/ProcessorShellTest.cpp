/*
 * Pins down the processor's outward contract. A fresh BrevaneProcessor's parameter list is checked
 * row by row against the local parameterTable, value texts are checked at chosen points, and fixed
 * facts are asserted: name, tail, MIDI flags, bus names, bypass parameter and the state tree's
 * type. Layout acceptance is driven by a table of input and output channel sets. Two tests cover
 * degenerate blocks: one processed before prepareToPlay must leave the audio and all six meters
 * untouched. Empty blocks after preparation must leave the meters and later output as if they
 * never came, judged against a second processor that never sees them.
 */
#include "ProcessorHelpers.h"
#include "engine/Parameters.h"

using namespace testing_support;

namespace
{
// One expected parameter: the ID and display name the host sees, the range and default in plain
// units, and the text shown at that default.
struct ParameterRow
{
    const char* id;
    const char* name;
    float minimum, maximum, defaultValue;
    const char* defaultText;
};

// Host order, names, ranges, defaults and default texts: the identity hosts and sessions rely on.
const ParameterRow parameterTable[] = {
    { "mode", "Mode", 0.0f, 1.0f, 0.0f, "Air" },
    { "brightness", "Brightness", 0.0f, 1.0f, 0.35f, "35 %" },
    { "warmth", "Warmth", 0.0f, 1.0f, 0.25f, "25 %" },
    { "tubeDrive", "Tube Drive", 0.0f, 1.0f, 0.30f, "30 %" },
    { "tubeBias", "Tube Bias", 0.0f, 1.0f, 0.55f, "55 %" },
    { "tubeTone", "Tube Tone", 0.0f, 1.0f, 0.50f, "50 %" },
    { "tubeMix", "Tube Mix", 0.0f, 1.0f, 1.0f, "100 %" },
    { "depth", "Depth", 0.0f, 1.0f, 0.35f, "35 %" },
    { "phoneTranslate", "Phone Translate", 0.0f, 1.0f, 0.0f, "0 %" },
    { "phoneCheck", "Phone Check", 0.0f, 1.0f, 0.0f, "Off" },
    { "mix", "Mix", 0.0f, 1.0f, 1.0f, "100 %" },
    { "outputGain", "Output", -18.0f, 12.0f, 0.0f, "0.0 dB" },
    { "ceilingOn", "Ceiling", 0.0f, 1.0f, 1.0f, "-0.3 dB" },
    { "bypass", "Bypass", 0.0f, 1.0f, 0.0f, "Off" },
};
} // namespace

TEST (Parameters, FreshInstanceListsTheTableInHostOrder)
{
    BrevaneProcessor p;
    const auto& params = p.getParameters();
    // ASSERT rather than EXPECT, so the indexed loop below never runs past a list of the wrong
    // length.
    ASSERT_EQ (params.size(), (int) std::size (parameterTable));

    for (size_t i = 0; i < std::size (parameterTable); ++i)
    {
        const auto& row = parameterTable[i];
        SCOPED_TRACE (row.id);
        // A parameter that is not a RangedAudioParameter gives nullptr and stops the row at the
        // ASSERT instead of being dereferenced.
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[(int) i]);
        ASSERT_NE (param, nullptr);

        EXPECT_EQ (param->getParameterID(), row.id);
        // 64 is only the length limit; every table name is shorter, so the full name must come
        // back.
        EXPECT_EQ (param->getName (64), row.name);
        EXPECT_EQ (param->getLabel(), "");
        EXPECT_EQ (param->getVersionHint(), 1);
        EXPECT_FLOAT_EQ (param->getNormalisableRange().start, row.minimum);
        EXPECT_FLOAT_EQ (param->getNormalisableRange().end, row.maximum);
        // getDefaultValue is normalised, so it is mapped back to plain units first, e.g.
        // outputGain's default must come back as 0 within -18..12.
        EXPECT_NEAR (param->convertFrom0to1 (param->getDefaultValue()), row.defaultValue, 1e-6f);
        // Checks the live value as well as the declared default, so a constructor that moves a
        // parameter off its default fails here.
        EXPECT_NEAR (valueOf (p, row.id), row.defaultValue, 1e-6f);
        EXPECT_EQ (param->getCurrentValueAsText(), row.defaultText);
        EXPECT_TRUE (param->isAutomatable());
    }
}

// Texts round to the nearest step: 0.999 shows as 100 % and 0.354 as 35 %, while gain keeps one
// decimal and its sign.
TEST (Parameters, ValueTextsRoundAndFormat)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };

    const Case cases[] = {
        { "brightness", 0.999f, "100 %" },
        { "brightness", 0.354f, "35 %" },
        { "brightness", 0.0f, "0 %" },
        { "outputGain", -18.0f, "-18.0 dB" },
        { "outputGain", 12.0f, "12.0 dB" },
        { "outputGain", 2.0f, "2.0 dB" },
        { "outputGain", -0.5f, "-0.5 dB" },
        { "mode", 1.0f, "Tube + Air" },
        { "phoneCheck", 1.0f, "Listening" },
        { "ceilingOn", 0.0f, "Off" },
        { "bypass", 1.0f, "On" },
    };

    BrevaneProcessor p;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " = " + juce::String (c.value));
        auto& param = parameter (p, c.id);
        // getText takes a normalised value, hence convertTo0to1 first.
        EXPECT_EQ (param.getText (param.convertTo0to1 (c.value), 64), c.text);
    }
}

TEST (Parameters, OutputGainMovesInTenthsOfADecibel)
{
    BrevaneProcessor p;
    // 1.04 dB must read back as 1.0 dB, both as a value and as text.
    setValue (p, bv::ParamIDs::outputGain, 1.04f);
    EXPECT_NEAR (valueOf (p, bv::ParamIDs::outputGain), 1.0f, 1e-5f);
    EXPECT_EQ (textOf (p, bv::ParamIDs::outputGain), "1.0 dB");
}

TEST (Processor, FixedFacts)
{
    BrevaneProcessor p;
    EXPECT_EQ (p.getName(), "Brevane");
    // Tail is reported in seconds, fixed at 0.25 whatever the settings.
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 0.25);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);

    // The bypass the host is offered must be the same "bypass" parameter that sits last in the
    // table.
    auto* bypass = dynamic_cast<juce::RangedAudioParameter*> (p.getBypassParameter());
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getParameterID(), "bypass");
    EXPECT_EQ (p.apvts.state.getType().toString(), "BREVANE");
}

// Only equal input and output layouts that are mono or stereo pass; mismatched, surround and a
// disabled input are rejected.
TEST (Processor, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        Set in, out;
        bool accepted;
    };

    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::mono(), Set::stereo(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::stereo(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false },
    };

    BrevaneProcessor p;

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.in.getDescription() + " -> " + c.out.getDescription()).toStdString());
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        // Only queries support; the processor's own layout is left as it was, so one instance
        // serves every case.
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted);
    }
}

// No prepareToPlay is called, so both process calls meet an unprepared processor; samples reach
// 1.5 yet must come back bit-identical.
TEST (Processor, BlocksBeforePreparationPassUntouched)
{
    BrevaneProcessor p;
    juce::AudioBuffer<float> buffer (2, 64);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (ch, i, std::sin ((float) i * 0.3f + (float) ch) * 1.5f);

    // Copied before processing so the output can be compared with what went in.
    juce::AudioBuffer<float> original (buffer);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    p.processBlockBypassed (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i));

    for (auto* meter : { &p.inputPeakLeft, &p.inputPeakRight, &p.outputPeakLeft, &p.outputPeakRight,
                         &p.airActivity, &p.tubeGlow })
        EXPECT_EQ (meter->load(), 0.0f);
}

TEST (Processor, EmptyBlocksAfterPreparationChangeNothing)
{
    // Hosts send blocks without samples, and some without channels, at any time: such a block is
    // left alone, the meters keep what the last real block showed, and the next block carries on
    // as if the empty one had never come.
    constexpr int blockSize = 256;
    // reference gets the same real blocks but never the empty ones, so its output is what p's must
    // be.
    BrevaneProcessor p, reference;

    for (auto* processor : { &p, &reference })
    {
        // Mode 1 with full brightness, so every meter, the tube glow included, reads above zero
        // after one block.
        setValue (*processor, bv::ParamIDs::mode, 1.0f);
        setValue (*processor, bv::ParamIDs::brightness, 1.0f);
        processor->setRateAndBufferSizeDetails (48000.0, blockSize);
        processor->prepareToPlay (48000.0, blockSize);
    }

    // Fixed seed keeps the noise the same on every run; samples lie in [-0.4, 0.4).
    juce::Random random (3);
    const auto noiseBlock = [&random]
    {
        juce::AudioBuffer<float> block (2, blockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (ch, i, 0.8f * random.nextFloat() - 0.4f);

        return block;
    };

    juce::MidiBuffer midi;
    const auto first = noiseBlock();

    for (auto* processor : { &p, &reference })
    {
        // Each processor gets its own copy, since processBlock overwrites the buffer.
        auto block = first;
        processor->processBlock (block, midi);
    }

    const std::atomic<float>* meters[] = { &p.inputPeakLeft, &p.inputPeakRight, &p.outputPeakLeft,
                                           &p.outputPeakRight, &p.airActivity, &p.tubeGlow };
    std::vector<float> shown;

    for (const auto* meter : meters)
    {
        shown.push_back (meter->load());
        EXPECT_GT (shown.back(), 0.0f);
    }

    // The two empty shapes: two channels of no samples, and no channels of a full block's length.
    juce::AudioBuffer<float> noSamples (2, 0), noChannels (0, blockSize);
    p.processBlock (noSamples, midi);
    p.processBlockBypassed (noSamples, midi);
    p.processBlock (noChannels, midi);
    p.processBlockBypassed (noChannels, midi);

    for (size_t m = 0; m < shown.size(); ++m)
        EXPECT_EQ (meters[m]->load(), shown[m]) << "meter " << m;

    // noiseBlock carries on the same Random sequence, so this block differs from the first but
    // both processors get identical copies.
    const auto next = noiseBlock();
    auto fromP = next, fromReference = next;
    p.processBlock (fromP, midi);
    reference.processBlock (fromReference, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (fromP.getSample (ch, i), fromReference.getSample (ch, i)) << "channel " << ch << ", sample " << i;
}
