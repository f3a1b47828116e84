#include "NoiseBuffer.h"
#include "ProcessorHelpers.h"

using namespace testing_support;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

using testing_support::noise;

juce::AudioBuffer<float> sine (int channels, int length, float frequency, float level)
{
    juce::AudioBuffer<float> audio (channels, length);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            audio.setSample (ch, i, level * std::sin (2.0f * juce::MathConstants<float>::pi * frequency * (float) i / (float) rate));

    return audio;
}

/** Runs the whole signal through a processor in blocks, as a host would. */
juce::AudioBuffer<float> run (BrevaneProcessor& p, juce::AudioBuffer<float> audio, int block = blockSize,
                              bool hostBypass = false)
{
    juce::MidiBuffer midi;

    for (int start = 0; start < audio.getNumSamples(); start += block)
    {
        const int n = std::min (block, audio.getNumSamples() - start);
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);

        if (hostBypass)
            p.processBlockBypassed (view, midi);
        else
            p.processBlock (view, midi);
    }

    return audio;
}

void prepare (BrevaneProcessor& p, double sampleRate = rate, int block = blockSize)
{
    p.setRateAndBufferSizeDetails (sampleRate, block);
    p.prepareToPlay (sampleRate, block);
}

float peakOf (const juce::AudioBuffer<float>& audio, int from = 0)
{
    float peak = 0.0f;

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        peak = std::max (peak, audio.getMagnitude (ch, from, audio.getNumSamples() - from));

    return peak;
}

void expectIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0)
{
    ASSERT_EQ (a.getNumChannels(), b.getNumChannels());
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = from; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << ", sample " << i;
}

int oversamplerLatency()
{
    juce::dsp::Oversampling<float> reference (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
    reference.initProcessing (blockSize);
    return juce::roundToInt (reference.getLatencyInSamples());
}

/** The input delayed by the processor's latency. */
juce::AudioBuffer<float> delayed (const juce::AudioBuffer<float>& input, int latency)
{
    juce::AudioBuffer<float> out (input.getNumChannels(), input.getNumSamples());
    out.clear();

    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        out.copyFrom (ch, latency, input, ch, 0, input.getNumSamples() - latency);

    return out;
}
} // namespace

TEST (SignalChain, ReportsTheOversamplersLatency)
{
    BrevaneProcessor p;
    prepare (p);
    const auto expected = oversamplerLatency();
    EXPECT_GT (expected, 0);
    EXPECT_EQ (p.getLatencySamples(), expected);
}

TEST (SignalChain, BypassFadesInAlikeWithLargeAndTinyBlocks)
{
    // Large blocks let the bypass delay skip what its ring would drop anyway while the effect is
    // heard; tiny blocks never skip. The fade that follows must come out the same to the bit.
    const auto input = noise (2, 36864, 0.9f);
    std::array<juce::AudioBuffer<float>, 2> outputs;
    const std::array<int, 2> blocks { 1024, 2 };

    for (size_t b = 0; b < blocks.size(); ++b)
    {
        BrevaneProcessor p;
        setValue (p, bv::ParamIDs::mode, 1.0f);
        prepare (p, rate, blocks[b]);

        auto first = input;
        first.setSize (2, 24576, true);
        run (p, first, blocks[b]);
        setValue (p, bv::ParamIDs::bypass, 1.0f);

        juce::AudioBuffer<float> second (2, 12288);
        for (int ch = 0; ch < 2; ++ch)
            second.copyFrom (ch, 0, input, ch, 24576, 12288);

        outputs[b] = run (p, second, blocks[b]);
    }

    expectIdentical (outputs[0], outputs[1]);
}

TEST (SignalChain, BypassIsTheInputDelayedByTheLatency)
{
    const auto input = noise (2, 48000, 0.9f);

    // Bypass from the start, bypass switched on mid-stream (after its 20 ms ramp), and the host's own
    // bypass with the parameter off: all three hand back the untouched input, delayed.
    BrevaneProcessor fromStart;
    setValue (fromStart, bv::ParamIDs::bypass, 1.0f);
    setValue (fromStart, bv::ParamIDs::outputGain, 6.0f);
    prepare (fromStart);
    const auto latency = fromStart.getLatencySamples();
    expectIdentical (run (fromStart, input), delayed (input, latency));
    EXPECT_EQ (fromStart.airActivity.load(), 0.0f);
    EXPECT_EQ (fromStart.tubeGlow.load(), 0.0f);

    // The host's bypass glides in over 20 ms like the parameter does.
    const int rampEnd = (int) (0.02 * rate) + blockSize;
    BrevaneProcessor hostBypass;
    setValue (hostBypass, bv::ParamIDs::mode, 1.0f);
    prepare (hostBypass);
    expectIdentical (run (hostBypass, input, blockSize, true), delayed (input, latency), rampEnd);

    BrevaneProcessor switched;
    prepare (switched);
    auto firstHalf = input;
    firstHalf.setSize (2, 24000, true);
    run (switched, firstHalf);
    setValue (switched, bv::ParamIDs::bypass, 1.0f);

    juce::AudioBuffer<float> secondHalf (2, 24000);
    for (int ch = 0; ch < 2; ++ch)
        secondHalf.copyFrom (ch, 0, input, ch, 24000, 24000);

    const auto out = run (switched, secondHalf);
    const auto expected = delayed (input, latency);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = rampEnd; i < 24000; ++i)
            ASSERT_EQ (out.getSample (ch, i), expected.getSample (ch, 24000 + i));
}

TEST (SignalChain, MixAtZeroIsTheInputThroughTheOversamplingPairOnly)
{
    BrevaneProcessor p;
    setValue (p, bv::ParamIDs::mix, 0.0f);
    setValue (p, bv::ParamIDs::mode, 1.0f);
    setValue (p, bv::ParamIDs::tubeDrive, 1.0f);
    setValue (p, bv::ParamIDs::phoneTranslate, 1.0f);
    prepare (p);

    // Quiet enough that the ceiling's knee (-2 dBFS) is never reached.
    const auto input = noise (2, 9600, 0.3f);
    const auto out = run (p, input);

    juce::dsp::Oversampling<float> pair (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
    pair.initProcessing (blockSize);
    pair.reset();
    auto expected = input;

    for (int start = 0; start < expected.getNumSamples(); start += blockSize)
    {
        const auto n = std::min (blockSize, expected.getNumSamples() - start);
        auto block = juce::dsp::AudioBlock<float> (expected).getSubBlock ((size_t) start, (size_t) n);
        pair.processSamplesUp (block);
        pair.processSamplesDown (block);
    }

    // From the very first sample: a session saved at Mix 0 never plays processed sound on loading.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_NEAR (out.getSample (ch, i), expected.getSample (ch, i), 1e-6f) << ch << ", " << i;
}

TEST (SignalChain, CeilingKeepsEverySampleUnderMinusPointThreeDb)
{
    struct Case
    {
        const char* name;
        float gainDb;
        bool ceilingOn;
        float minPeak, maxPeak;
    };

    const Case cases[] = {
        // In single precision the knee's tanh rounds to 1 when driven far enough, so the output
        // can touch 0.966 (-0.3004 dBFS) but never passes it, and stays under -0.3 dBFS.
        { "full scale, 0 dB", 0.0f, true, 0.93f, 0.966f },
        { "+12 dB into the ceiling", 12.0f, true, 0.95f, 0.966f },
        { "+12 dB, ceiling off", 12.0f, false, 1.5f, 100.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BrevaneProcessor p;
        setValue (p, bv::ParamIDs::brightness, 0.0f);
        setValue (p, bv::ParamIDs::warmth, 0.0f);
        setValue (p, bv::ParamIDs::outputGain, c.gainDb);
        setValue (p, bv::ParamIDs::ceilingOn, c.ceilingOn ? 1.0f : 0.0f);
        prepare (p);

        const auto out = run (p, sine (2, 24000, 1000.0f, 1.0f));
        const auto peak = peakOf (out, 4800);
        EXPECT_GE (peak, c.minPeak);
        EXPECT_LE (peak, c.maxPeak);
    }
}

TEST (SignalChain, CeilingBendsSamplesPastTheKneeOntoItsCurve)
{
    // Steady levels through a path that keeps them (AIR with brightness and warmth at 0): up to
    // the knee (-2 dBFS) they pass, past it they land on 0.794 + 0.172 tanh ((v - 0.794) / 0.172)
    // with their sign, which comes close to 0.966 (-0.3 dBFS) and never passes it.
    struct Case
    {
        float in, out;
    };

    const Case cases[] = { { 0.5f, 0.5f }, { 0.79f, 0.79f }, { 1.0f, 0.9371f }, { -1.0f, -0.9371f },
                           { 1.2f, 0.9630f }, { -4.0f, -0.966f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.in) + " in");
        BrevaneProcessor p;
        setValue (p, bv::ParamIDs::brightness, 0.0f);
        setValue (p, bv::ParamIDs::warmth, 0.0f);
        prepare (p);

        juce::AudioBuffer<float> steady (2, 4800);

        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (steady.getWritePointer (ch), c.in, steady.getNumSamples());

        const auto out = run (p, steady);
        EXPECT_NEAR (out.getSample (0, 4799), c.out, 2.0e-4f);
        EXPECT_NEAR (out.getSample (1, 4799), c.out, 2.0e-4f);
    }

    // Sample by sample on a hot signal: the output with the ceiling on is the curve applied to
    // the output with it off.
    const auto hot = noise (2, 9600, 0.5f, 5);
    const auto render = [&hot] (float ceilingOn)
    {
        BrevaneProcessor p;
        setValue (p, bv::ParamIDs::mode, 1.0f);
        setValue (p, bv::ParamIDs::outputGain, 12.0f);
        setValue (p, bv::ParamIDs::ceilingOn, ceilingOn);
        prepare (p);
        return run (p, hot);
    };

    const auto open = render (0.0f);
    const auto ceiled = render (1.0f);
    ASSERT_GT (peakOf (open), 1.5f);

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < hot.getNumSamples(); ++i)
        {
            const double v = open.getSample (ch, i);
            const double bent = std::abs (v) <= 0.794 ? v : std::copysign (0.794 + 0.172 * std::tanh ((std::abs (v) - 0.794) / 0.172), v);
            ASSERT_NEAR (ceiled.getSample (ch, i), bent, 2.0e-6) << "channel " << ch << ", sample " << i;
        }
    }
}

TEST (SignalChain, PhoneCheckPlaysOneBandLimitedChannel)
{
    BrevaneProcessor p;
    setValue (p, bv::ParamIDs::phoneCheck, 1.0f);
    setValue (p, bv::ParamIDs::outputGain, 12.0f);
    prepare (p);

    const auto out = run (p, noise (2, 24000, 1.0f));

    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        ASSERT_EQ (out.getSample (0, i), out.getSample (1, i));
        // padeTanh overshoots 1 by one float step just below 3.
        ASSERT_LE (std::abs (out.getSample (0, i)), 1.0f / 1.3f + 1e-6f);
    }

    // A 100 Hz tone (below the band) and a 1.5 kHz tone (inside it).
    const auto levelFor = [] (float frequency)
    {
        BrevaneProcessor q;
        setValue (q, bv::ParamIDs::phoneCheck, 1.0f);
        setValue (q, bv::ParamIDs::brightness, 0.0f);
        setValue (q, bv::ParamIDs::warmth, 0.0f);
        prepare (q);
        return peakOf (run (q, sine (2, 24000, frequency, 0.1f)), 12000);
    };

    EXPECT_LT (levelFor (100.0f), 0.25f * levelFor (1500.0f));
    EXPECT_LT (levelFor (15000.0f), 0.25f * levelFor (1500.0f));
}

TEST (SignalChain, DepthActsOnlyInTubeAndAir)
{
    const auto input = noise (2, 24000, 0.3f, 7);

    const auto render = [&] (float mode, float depth)
    {
        BrevaneProcessor p;
        setValue (p, bv::ParamIDs::mode, mode);
        setValue (p, bv::ParamIDs::depth, depth);
        prepare (p);
        return run (p, input);
    };

    expectIdentical (render (0.0f, 0.0f), render (0.0f, 1.0f));

    const auto a = render (1.0f, 0.0f);
    const auto b = render (1.0f, 1.0f);
    EXPECT_GT (std::abs (peakOf (a, 12000) - peakOf (b, 12000)) + std::abs (a.getRMSLevel (0, 12000, 12000) - b.getRMSLevel (0, 12000, 12000)), 1e-3f);
}

TEST (SignalChain, MonoBufferCarriesTheLeftResult)
{
    BrevaneProcessor mono;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (mono.setBusesLayout (layout));
    prepare (mono);

    BrevaneProcessor stereo;
    prepare (stereo);

    const auto input = noise (1, 4800, 0.5f);
    auto dual = juce::AudioBuffer<float> (2, 4800);
    dual.copyFrom (0, 0, input, 0, 0, 4800);
    dual.copyFrom (1, 0, input, 0, 0, 4800);

    const auto monoOut = run (mono, input);
    const auto stereoOut = run (stereo, dual);

    for (int i = 0; i < 4800; ++i)
        ASSERT_EQ (monoOut.getSample (0, i), stereoOut.getSample (0, i));

    EXPECT_EQ (mono.inputPeakLeft.load(), mono.inputPeakRight.load());
    EXPECT_GT (mono.inputPeakLeft.load(), 0.0f);
}

TEST (SignalChain, MetersFollowTheBlock)
{
    BrevaneProcessor p;
    setValue (p, bv::ParamIDs::mode, 1.0f);
    setValue (p, bv::ParamIDs::tubeDrive, 1.0f);
    setValue (p, bv::ParamIDs::brightness, 1.0f);
    prepare (p);

    auto input = noise (2, 48128, 0.8f);
    input.applyGain (1, 0, 48128, 0.25f);
    const auto out = run (p, input);

    EXPECT_NEAR (p.inputPeakLeft.load(), input.getMagnitude (0, 48128 - blockSize, blockSize), 1e-6f);
    EXPECT_NEAR (p.inputPeakRight.load(), input.getMagnitude (1, 48128 - blockSize, blockSize), 1e-6f);
    EXPECT_NEAR (p.outputPeakLeft.load(), out.getMagnitude (0, 48128 - blockSize, blockSize), 1e-6f);
    EXPECT_GT (p.airActivity.load(), 0.0f);
    EXPECT_GT (p.tubeGlow.load(), 0.0f);
    EXPECT_LE (p.airActivity.load(), 1.0f);
    EXPECT_LE (p.tubeGlow.load(), 1.0f);

    setValue (p, bv::ParamIDs::mode, 0.0f);
    run (p, input);
    EXPECT_EQ (p.tubeGlow.load(), 0.0f);
}

TEST (SignalChain, OversizedBlocksRunAsSlicesOfThePreparedSize)
{
    // A host that sends four times what it announced gets exactly what it would have got from
    // announced-size blocks, and nothing is overrun.
    const auto input = noise (2, 4 * blockSize * 6, 0.7f);

    BrevaneProcessor sliced, reference;

    for (auto* p : { &sliced, &reference })
    {
        p->setCurrentProgram (13);
        prepare (*p);
    }

    expectIdentical (run (sliced, input, 4 * blockSize), run (reference, input, blockSize));
}

TEST (SignalChain, NonFiniteInputIsSilenceAndTheEffectRecovers)
{
    auto burst = noise (2, 48000, 0.5f);
    auto silenced = burst;
    const float poison[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() };

    for (int i = 10000; i < 10300; ++i)
        for (int ch = 0; ch < 2; ++ch)
        {
            burst.setSample (ch, i, poison[i % 3]);
            silenced.setSample (ch, i, 0.0f);
        }

    BrevaneProcessor a, b;

    for (auto* p : { &a, &b })
    {
        p->setCurrentProgram (15);
        setValue (*p, bv::ParamIDs::phoneCheck, 0.0f);
        prepare (*p);
    }

    expectIdentical (run (a, burst), run (b, silenced));
}

TEST (SignalChain, EveryRateAndExtremeStaysFiniteAndBounded)
{
    const double rates[] = { 8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 384000 };

    for (double fs : rates)
    {
        for (float extreme : { 0.0f, 1.0f })
        {
            SCOPED_TRACE (juce::String (fs) + " Hz, controls at " + juce::String (extreme));
            BrevaneProcessor p;

            for (const auto* id : { "mode", "brightness", "warmth", "tubeDrive", "tubeBias", "tubeTone", "tubeMix",
                                    "depth", "phoneTranslate", "mix" })
                setValue (p, id, extreme);

            setValue (p, bv::ParamIDs::outputGain, 12.0f);
            prepare (p, fs, 512);

            const auto out = run (p, noise (2, (int) (fs / 4), 1.0f), 512);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < out.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (out.getSample (ch, i)));

            EXPECT_LE (peakOf (out), 0.966f);
        }
    }
}

TEST (SignalChain, OddBlockSizesMatchRegularOnes)
{
    const auto input = noise (2, 7 * 1000, 0.6f, 3);
    BrevaneProcessor odd, regular;

    for (auto* p : { &odd, &regular })
    {
        p->setCurrentProgram (9);
        prepare (*p, rate, 512);
    }

    const auto a = run (odd, input, 1);
    const auto b = run (regular, input, 500);

    // The framework's mixer ramps its gains per block, so compare after they settled.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 2000; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (a.getSample (ch, i), b.getSample (ch, i), 1e-5f);
}

TEST (SignalChain, RepreparingAtANewRateReportsItsLatencyAndRestartsTheGlides)
{
    BrevaneProcessor p;
    setValue (p, bv::ParamIDs::brightness, 1.0f);
    prepare (p, 44100.0);
    run (p, noise (2, 44100, 0.5f));

    prepare (p, 96000.0);
    const auto expected = oversamplerLatency();
    EXPECT_EQ (p.getLatencySamples(), expected);

    // Straight after preparation the air band starts from zero brightness again, so a fresh
    // instance prepared the same way gives the same output.
    BrevaneProcessor fresh;
    setValue (fresh, bv::ParamIDs::brightness, 1.0f);
    prepare (fresh, 96000.0);
    const auto input = noise (2, 9600, 0.5f, 9);
    expectIdentical (run (p, input), run (fresh, input));
}

TEST (SignalChain, SettingsArrivingBetweenPrepareAndTheFirstBlockApplyFromItsFirstSample)
{
    // An LV2 host re-creating the plug-in for a new rate prepares it first and restores the state
    // after; other hosts set parameters after preparing. Either way the first block must sound as
    // if the settings had been there all along: a bypassed session starts bypassed, a quiet one
    // starts quiet.
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> values;
        bool hostBypass;
    };

    const Case cases[] = {
        { "bypass", { { "bypass", 1.0f }, { "outputGain", 6.0f } }, false },
        { "host bypass", { { "outputGain", 6.0f } }, true },
        { "quiet valve", { { "mode", 1.0f }, { "outputGain", -18.0f }, { "mix", 0.4f } }, false },
    };

    const auto input = noise (2, 9600, 0.8f, 4);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BrevaneProcessor before, after, source;

        for (const auto& [id, value] : c.values)
        {
            setValue (before, id, value);
            setValue (source, id, value);
        }

        prepare (before);
        prepare (after);
        loadState (after, saveState (source));
        expectIdentical (run (after, input, blockSize, c.hostBypass), run (before, input, blockSize, c.hostBypass));
    }
}

TEST (SignalChain, TheReportedTailCoversTheLongestRing)
{
    // The valve at its most asymmetric leaves the largest offset for the DC blocker to let go of,
    // and +12 dB with the ceiling off keeps all of it.
    const std::pair<const char*, float> loudestRing[] = { { "mode", 1.0f }, { "tubeDrive", 1.0f }, { "tubeBias", 1.0f },
                                                           { "tubeTone", 0.0f }, { "warmth", 1.0f },
                                                           { "outputGain", 12.0f }, { "ceilingOn", 0.0f } };

    for (double fs : { 44100.0, 192000.0 })
    {
        SCOPED_TRACE (juce::String (fs) + " Hz");
        BrevaneProcessor p;

        for (const auto& [id, value] : loudestRing)
            setValue (p, id, value);

        prepare (p, fs, 512);
        run (p, noise (2, (int) fs / 2, 1.0f), 512);

        juce::AudioBuffer<float> silence (2, (int) (fs * (p.getTailLengthSeconds() + 0.1)));
        silence.clear();
        const auto out = run (p, silence, 512);
        const auto tailEnd = p.getLatencySamples() + (int) std::ceil (p.getTailLengthSeconds() * fs);
        EXPECT_LT (peakOf (out, tailEnd), 1.0e-5f) << "still ringing above -100 dBFS after the tail";
        EXPECT_GT (peakOf (out), 0.1f) << "no ring to measure";
    }
}

TEST (SignalChain, ModeChangeCrossfadesTheValveInOver25Milliseconds)
{
    // With everything after the valve stage transparent, the output of a processor switching from
    // AIR to TUBE + AIR is AIR's output plus k (TUBE's output - AIR's output), k the crossfade.
    const auto makeProcessor = [] (float mode)
    {
        auto p = std::make_unique<BrevaneProcessor>();

        for (const auto* id : { "brightness", "warmth", "depth", "phoneTranslate", "ceilingOn" })
            setValue (*p, id, 0.0f);

        setValue (*p, bv::ParamIDs::tubeDrive, 1.0f);
        setValue (*p, bv::ParamIDs::mode, mode);
        prepare (*p);
        return p;
    };

    auto switching = makeProcessor (0.0f);
    auto air = makeProcessor (0.0f);
    auto tube = makeProcessor (1.0f);

    const int switchAt = 9600;
    const auto input = sine (2, 19200, 200.0f, 0.5f);
    auto before = input, after = input;
    before.setSize (2, switchAt, true);
    after = juce::AudioBuffer<float> (2, input.getNumSamples() - switchAt);

    for (int ch = 0; ch < 2; ++ch)
        after.copyFrom (ch, 0, input, ch, switchAt, after.getNumSamples());

    run (*switching, before);
    run (*air, before);
    run (*tube, before);
    setValue (*switching, bv::ParamIDs::mode, 1.0f);

    const auto s = run (*switching, after);
    const auto a = run (*air, after);
    const auto t = run (*tube, after);

    // Least-squares k over 1 ms windows.
    const auto crossfadeAt = [&] (double milliseconds)
    {
        const int start = (int) (milliseconds * 0.001 * rate);
        double num = 0.0, den = 0.0;

        for (int i = start; i < start + 48; ++i)
        {
            const double d = t.getSample (0, i) - a.getSample (0, i);
            num += (s.getSample (0, i) - a.getSample (0, i)) * d;
            den += d * d;
        }

        return num / den;
    };

    EXPECT_NEAR (crossfadeAt (0.0), 0.0, 0.05);
    EXPECT_NEAR (crossfadeAt (12.0), 0.5, 0.06);
    EXPECT_NEAR (crossfadeAt (24.0), 1.0, 0.05);
    EXPECT_NEAR (crossfadeAt (40.0), 1.0, 0.001);
}

TEST (SignalChain, MixBlendsWetAndDryInStep)
{
    // In AIR with brightness, warmth and phone translate at 0, a mono signal's wet path is the
    // oversampling pair alone, as its dry path is: every Mix setting must then give the same
    // samples. A wet path one sample behind the dry one would make Mix 50 % a comb filter.
    auto input = noise (2, 9600, 0.5f, 11);
    input.copyFrom (1, 0, input, 0, 0, input.getNumSamples());

    const auto render = [&input] (float mix)
    {
        BrevaneProcessor p;
        setValue (p, bv::ParamIDs::brightness, 0.0f);
        setValue (p, bv::ParamIDs::warmth, 0.0f);
        setValue (p, bv::ParamIDs::phoneTranslate, 0.0f);
        setValue (p, bv::ParamIDs::mix, mix);
        prepare (p);
        return run (p, input);
    };

    const auto dryOnly = render (0.0f);

    for (float mix : { 0.5f, 1.0f })
    {
        SCOPED_TRACE ("mix " + juce::String (mix));
        const auto out = render (mix);

        // Within the rounding of the mixer's two gain ramps while they move (their sum strays from
        // 1 by a few parts in 100000); a sample of misalignment would differ by tenths.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_NEAR (out.getSample (ch, i), dryOnly.getSample (ch, i), 1.0e-4f) << "channel " << ch << ", sample " << i;
    }
}

TEST (SignalChain, LampsReadTheLeftStagesScaledAndFadeOutWithTheBypass)
{
    // The air lamp reads 40 times the left air band's activity and the tube lamp 4 times the left
    // valve stage's glow, each held at 1 and multiplied by what is left of the effect while the
    // bypass fades in. Stages of the test's own, fed what the processor's left stages are fed (the
    // left input through the oversampling pair and the valve), give the readings to expect; the
    // right channel is louder, so readings taken from it would show.
    constexpr float brightness = 0.6f, warmth = 0.3f, drive = 0.3f, bias = 0.55f, tone = 0.5f, tubeMix = 1.0f;

    BrevaneProcessor p;
    setValue (p, bv::ParamIDs::mode, 1.0f);
    setValue (p, bv::ParamIDs::brightness, brightness);
    setValue (p, bv::ParamIDs::warmth, warmth);
    setValue (p, bv::ParamIDs::tubeDrive, drive);
    setValue (p, bv::ParamIDs::tubeBias, bias);
    setValue (p, bv::ParamIDs::tubeTone, tone);
    setValue (p, bv::ParamIDs::tubeMix, tubeMix);
    prepare (p);

    bv::AirBand air;
    air.prepare (rate);
    air.setBrightness (brightness);
    air.setWarmth (warmth);

    bv::TubeStage tube;
    tube.prepare (2.0 * rate);
    tube.setDrive (drive);
    tube.setBias (bias);
    tube.setTone (tone);
    tube.setMix (tubeMix);

    juce::dsp::Oversampling<float> pair (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
    pair.initProcessing (blockSize);
    pair.reset();

    // One block through the processor and through the test's own left stages.
    const auto feed = [&] (const juce::AudioBuffer<float>& block)
    {
        run (p, block);

        auto left = block;
        auto up = pair.processSamplesUp (juce::dsp::AudioBlock<float> (left));

        for (size_t i = 0; i < up.getNumSamples(); ++i)
        {
            const float x = up.getSample (0, (int) i);
            up.setSample (0, (int) i, x + (tube.process (x) - x) * 1.0f);
        }

        auto down = juce::dsp::AudioBlock<float> (left);
        pair.processSamplesDown (down);

        for (int i = 0; i < left.getNumSamples(); ++i)
            air.process (left.getSample (0, i));
    };

    auto input = noise (2, 48128, 0.35f, 17);
    input.applyGain (0, 0, input.getNumSamples(), 0.5f);

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block (2, blockSize);

        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, ch, start, blockSize);

        feed (block);
    }

    const float airReading = 40.0f * air.getActivity();
    const float tubeReading = 4.0f * tube.getGlow();
    ASSERT_GT (airReading, 0.05f);
    ASSERT_LT (airReading, 0.95f);
    ASSERT_GT (tubeReading, 0.05f);
    ASSERT_LT (tubeReading, 0.95f);
    EXPECT_NEAR (p.airActivity.load(), airReading, 1.0e-4f * airReading);
    EXPECT_NEAR (p.tubeGlow.load(), tubeReading, 1.0e-4f * tubeReading);

    // One block into the 20 ms (960-sample) bypass fade, 256 / 960 of the way.
    setValue (p, bv::ParamIDs::bypass, 1.0f);
    juce::AudioBuffer<float> block (2, blockSize);

    for (int ch = 0; ch < 2; ++ch)
        block.copyFrom (ch, 0, input, ch, 0, blockSize);

    feed (block);
    const float remaining = 1.0f - (float) blockSize / 960.0f;
    EXPECT_NEAR (p.airActivity.load(), remaining * 40.0f * air.getActivity(), 1.0e-4f);
    EXPECT_NEAR (p.tubeGlow.load(), remaining * 4.0f * tube.getGlow(), 1.0e-4f);
}
