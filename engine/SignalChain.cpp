// The audio chain: preparation and the per-block process.
//
// input -> working copy -> (latency-aligned copy for bypass) -> (dry copy through the same
// oversampling filters, for Mix) -> 2x oversampled valve stage, crossfaded by mode -> air band ->
// mid/side depth -> phone translate -> Mix -> output gain -> ceiling -> phone check -> bypass.

#include "engine/PluginProcessor.h"

#include "engine/LaneTanh.h"
#include "engine/PadeTanh.h"

namespace
{
constexpr int numWorkChannels = 2;

// The ceiling: samples up to -2 dBFS pass untouched; above it a tanh knee approaches -0.3 dBFS
// (0.966) without ever reaching it.
constexpr float ceilingKnee = 0.794f;
constexpr float ceilingRange = 0.172f;

// Phone check: a small speaker's band (380 Hz to 7.5 kHz with a 1.5 kHz presence bump), lightly
// saturated.
constexpr float phoneCheckLowCut = 380.0f;
constexpr float phoneCheckLowCutQ = 0.8f;
constexpr float phoneCheckHighCut = 7500.0f;
constexpr float phoneCheckHighCutQ = 0.7f;
constexpr float phoneCheckPeakFrequency = 1500.0f;
constexpr float phoneCheckPeakQ = 1.2f;
constexpr float phoneCheckPeakDb = 3.0f;
constexpr float phoneCheckDrive = 1.3f;
constexpr float softClipLimit = 3.0f; // where padeTanh reaches exactly +-1

constexpr double bypassRampSeconds = 0.02;
constexpr double outputGainRampSeconds = 0.03;
// Advanced once per oversampled sample, so the crossfade lasts half this at the host rate: 25 ms.
constexpr double modeRampSecondsAtHostRate = 0.05;

// The longest ring once the input stops is the valve stage's 10 Hz DC blocker letting go of the
// offset the bias leaves behind: a first-order decay of 55 dB per 100 ms, which takes 0.21 s from
// the loudest offset (+14 dBFS, with the output at +12 dB and the ceiling off) to -100 dBFS.
constexpr double tailSeconds = 0.25;

constexpr float airMeterScale = 40.0f;
constexpr float tubeMeterScale = 4.0f;

/** The ceiling over one channel: the samples past the knee are gathered, their tanh taken in
    lanes, and each is put back as knee + range tanh ((|x| - knee) / range) with its sign. Four
    samples at a time are looked at first, and passed over when none is past the knee. */
void applyCeiling (float* samples, int numSamples, int* positions, float* arguments) noexcept
{
    int count = 0;

    const auto gather = [&] (int i) noexcept
    {
        const float v = std::abs (samples[i]);

        if (v > ceilingKnee)
        {
            positions[count] = i;
            arguments[count] = (v - ceilingKnee) / ceilingRange;
            ++count;
        }
    };

    int i = 0;

    for (; i + 4 <= numSamples; i += 4)
        if (bv::anyAbove (bv::absOf (bv::Stereo::fromLanes (samples + i)), ceilingKnee))
            for (int j = i; j < i + 4; ++j)
                gather (j);

    for (; i < numSamples; ++i)
        gather (i);

    bv::tanhEach (arguments, arguments, count);

    for (int j = 0; j < count; ++j)
    {
        const int at = positions[j];
        const float limited = ceilingKnee + ceilingRange * arguments[j];
        samples[at] = samples[at] < 0.0f ? -limited : limited;
    }
}

/** A NaN or infinity from upstream would lodge in every filter state and keep the output broken
    long after it passed; such samples are treated as silence. Returns the block's peak. */
float copyAsFinite (const float* source, float* destination, int numSamples) noexcept
{
    auto peaks = bv::Stereo::both (0.0f);
    int i = 0;

    for (; i + 4 <= numSamples; i += 4)
    {
        const auto x = bv::keepFinite (bv::Stereo::fromLanes (source + i));
        x.toLanes (destination + i);
        peaks = bv::maxOf (peaks, bv::absOf (x));
    }

    float lanes[4];
    peaks.toLanes (lanes);
    float peak = 0.0f;

    for (const float p : lanes)
        peak = peak < p ? p : peak;

    for (; i < numSamples; ++i)
    {
        const float x = std::isfinite (source[i]) ? source[i] : 0.0f;
        const float magnitude = std::abs (x);
        destination[i] = x;
        peak = peak < magnitude ? magnitude : peak;
    }

    return peak;
}
} // namespace

double BrevaneProcessor::getTailLengthSeconds() const
{
    return tailSeconds;
}

void BrevaneProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto fs = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    const auto maxBlock = std::max (1, maximumExpectedSamplesPerBlock);

    oversampler.prepare (maxBlock);

    const auto latency = juce::roundToInt (oversampler.getLatencyInSamples());
    setLatencySamples (latency);

    tubeL.prepare (2.0 * fs);
    tubeR.prepare (2.0 * fs);
    airL.prepare (fs);
    airR.prepare (fs);
    depthStage.prepare (fs);
    phoneL.prepare (fs);
    phoneR.prepare (fs);

    phoneCheckHp1.designHighPass (phoneCheckLowCut, fs, phoneCheckLowCutQ);
    phoneCheckHp2.designHighPass (phoneCheckLowCut, fs, phoneCheckLowCutQ);
    phoneCheckLp.designLowPass (phoneCheckHighCut, fs, phoneCheckHighCutQ);
    phoneCheckPeak.designPeaking (phoneCheckPeakFrequency, fs, phoneCheckPeakQ, phoneCheckPeakDb);

    for (auto* filter : { &phoneCheckHp1, &phoneCheckHp2, &phoneCheckLp, &phoneCheckPeak })
        filter->reset();

    const juce::dsp::ProcessSpec spec { fs, (juce::uint32) maxBlock, (juce::uint32) numWorkChannels };
    mixer.prepare (fs);

    bypassDelay.setMaximumDelayInSamples (std::max (1, latency));
    bypassDelay.prepare (spec);
    bypassDelay.setDelay ((float) latency);

    // The glides start from the values the first block finds (see process).
    bypassRamp.reset (fs, bypassRampSeconds);
    outputGainRamp.reset (fs, outputGainRampSeconds);
    modeRamp.reset (fs, modeRampSecondsAtHostRate);
    glidesStartAtFirstBlock = true;

    workBuffer.setSize (numWorkChannels, maxBlock);
    mixDryBuffer.setSize (numWorkChannels, maxBlock);
    bypassDryBuffer.setSize (numWorkChannels, maxBlock);
    modeCrossfade.assign (2 * (size_t) maxBlock, 0.0f);
    ceilingPositions.assign ((size_t) maxBlock, 0);
    ceilingArguments.assign ((size_t) maxBlock, 0.0f);

    sampleRate = fs;
    preparedBlockSize = maxBlock;
    prepared = true;
}

void BrevaneProcessor::process (juce::AudioBuffer<float>& buffer, bool forceBypass)
{
    const int numSamples = buffer.getNumSamples();

    if (! prepared || numSamples == 0 || buffer.getNumChannels() == 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    // Hosts may restore a state or set parameters between preparing and the first block (an LV2
    // host re-creating the plug-in for a new rate always restores after preparing it): the bypass,
    // output gain, mode and Mix start out where the first block finds them instead of gliding there
    // from the values at preparation.
    if (glidesStartAtFirstBlock)
    {
        bypassRamp.setCurrentAndTargetValue (forceBypass || bypassParam->get() ? 1.0f : 0.0f);
        outputGainRamp.setCurrentAndTargetValue (juce::Decibels::decibelsToGain (outputGainValue->load()));
        modeRamp.setCurrentAndTargetValue (modeParam->getIndex() == 1 ? 1.0f : 0.0f);
        mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, mixValue->load()));
        mixer.reset();
        glidesStartAtFirstBlock = false;
    }

    // A host may send more than it announced. The oversamplers and the work buffers hold the
    // prepared size only, so longer blocks run as consecutive slices: nothing grows on this thread.
    SlicePeaks peaks;

    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const auto slice = processSlice (buffer, start, std::min (preparedBlockSize, numSamples - start), forceBypass);
        peaks.inputLeft = std::max (peaks.inputLeft, slice.inputLeft);
        peaks.inputRight = std::max (peaks.inputRight, slice.inputRight);
        peaks.outputLeft = std::max (peaks.outputLeft, slice.outputLeft);
        peaks.outputRight = std::max (peaks.outputRight, slice.outputRight);
    }

    inputPeakLeft.store (peaks.inputLeft);
    inputPeakRight.store (peaks.inputRight);
    outputPeakLeft.store (peaks.outputLeft);
    outputPeakRight.store (peaks.outputRight);

    const float bypassAmount = bypassRamp.getCurrentValue();
    airActivity.store ((1.0f - bypassAmount) * juce::jlimit (0.0f, 1.0f, airMeterScale * airL.getActivity()));
    tubeGlow.store (modeParam->getIndex() == 1
                        ? (1.0f - bypassAmount) * juce::jlimit (0.0f, 1.0f, tubeMeterScale * tubeL.getGlow())
                        : 0.0f);
}

BrevaneProcessor::SlicePeaks BrevaneProcessor::processSlice (juce::AudioBuffer<float>& buffer, int start,
                                                               int n, bool forceBypass)
{
    SlicePeaks peaks;
    takeInput (buffer, start, n, peaks);

    bypassRamp.setTargetValue (forceBypass || bypassParam->get() ? 1.0f : 0.0f);
    delayUntouchedSignal (n);

    oversampler.processUp (workBuffer.getReadPointer (0), workBuffer.getReadPointer (1), n);
    setStageTargets();
    runValveStage (n);
    oversampleDown (n);

    float* left = workBuffer.getWritePointer (0);
    float* right = workBuffer.getWritePointer (1);
    bv::AirBand::processStereo (airL, airR, left, right, n);
    depthStage.processStereo (left, right, n);
    bv::PhoneTranslate::processStereo (phoneL, phoneR, left, right, n);

    mixer.mix (left, right, mixDryBuffer.getReadPointer (0), mixDryBuffer.getReadPointer (1), n);
    applyOutputGain (n);

    if (ceilingParam->get())
    {
        applyCeiling (left, n, ceilingPositions.data(), ceilingArguments.data());
        applyCeiling (right, n, ceilingPositions.data(), ceilingArguments.data());
    }

    if (phoneCheckParam->get())
        runPhoneCheck (n);

    crossfadeBypass (n);
    writeOutput (buffer, start, n, peaks);
    return peaks;
}

void BrevaneProcessor::takeInput (const juce::AudioBuffer<float>& buffer, int start, int n, SlicePeaks& peaks) noexcept
{
    // A mono input feeds both channels.
    const bool hostIsStereo = buffer.getNumChannels() >= 2;
    peaks.inputLeft = copyAsFinite (buffer.getReadPointer (0, start), workBuffer.getWritePointer (0), n);
    peaks.inputRight = copyAsFinite (buffer.getReadPointer (hostIsStereo ? 1 : 0, start), workBuffer.getWritePointer (1), n);
}

void BrevaneProcessor::delayUntouchedSignal (int n) noexcept
{
    // The untouched signal, delayed by exactly the reported latency. It is heard only while
    // bypassed or fading; otherwise the delay line takes just the block's last samples, which
    // are all its ring holds on to.
    const bool bypassHeard = bypassRamp.isSmoothing() || bypassRamp.getCurrentValue() > 0.0f;
    const int ringSize = bypassDelay.getMaximumDelayInSamples() + 2;
    const int firstDelayed = bypassHeard ? 0 : std::max (0, n - ringSize);

    for (int ch = 0; ch < numWorkChannels; ++ch)
    {
        const float* in = workBuffer.getReadPointer (ch);
        float* delayed = bypassDryBuffer.getWritePointer (ch);

        for (int i = firstDelayed; i < n; ++i)
        {
            bypassDelay.pushSample (ch, in[i]);
            delayed[i] = bypassDelay.popSample (ch);
        }
    }
}

void BrevaneProcessor::setStageTargets() noexcept
{
    const int mode = modeParam->getIndex();
    modeRamp.setTargetValue (mode == 1 ? 1.0f : 0.0f);

    const auto unit = [] (const std::atomic<float>* value) { return juce::jlimit (0.0f, 1.0f, value->load()); };

    for (auto* air : { &airL, &airR })
    {
        air->setBrightness (unit (brightnessValue));
        air->setWarmth (unit (warmthValue));
    }

    for (auto* tube : { &tubeL, &tubeR })
    {
        tube->setDrive (unit (tubeDriveValue));
        tube->setBias (unit (tubeBiasValue));
        tube->setTone (unit (tubeToneValue));
        tube->setMix (unit (tubeMixValue));
    }

    depthStage.setDepth (mode == 1 ? unit (depthValue) : 0.0f);
    phoneL.setAmount (unit (phoneTranslateValue));
    phoneR.setAmount (unit (phoneTranslateValue));
    mixer.setWetMixProportion (unit (mixValue));
    outputGainRamp.setTargetValue (juce::Decibels::decibelsToGain (outputGainValue->load()));
}

void BrevaneProcessor::runValveStage (int n) noexcept
{
    // At twice the rate; in AIR the valve keeps running unheard, ready for the crossfade.
    const int upSamples = 2 * n;

    if (modeRamp.isSmoothing())
    {
        // Stepped as a local copy, which the stores cannot alias, so it stays in registers.
        auto ramp = modeRamp;

        for (int i = 0; i < upSamples; ++i)
            modeCrossfade[(size_t) i] = ramp.getNextValue();

        modeRamp = ramp;
    }
    else
        std::fill_n (modeCrossfade.begin(), upSamples, modeRamp.getTargetValue());

    bv::TubeStage::processStereo (tubeL, tubeR, oversampler.upLeft(), oversampler.upRight(), modeCrossfade.data(),
                                  upSamples);
}

void BrevaneProcessor::oversampleDown (int n) noexcept
{
    // Mix's dry signal passes the same half-band pair as the wet one, so the two line up in time
    // and phase; both come down in one pass.
    oversampler.processDown (workBuffer.getWritePointer (0), workBuffer.getWritePointer (1),
                             mixDryBuffer.getWritePointer (0), mixDryBuffer.getWritePointer (1), n);
}

void BrevaneProcessor::applyOutputGain (int n) noexcept
{
    float* left = workBuffer.getWritePointer (0);
    float* right = workBuffer.getWritePointer (1);

    if (outputGainRamp.isSmoothing())
    {
        auto ramp = outputGainRamp; // a local copy, as for the mode's ramp

        for (int i = 0; i < n; ++i)
        {
            const float g = ramp.getNextValue();
            left[i] = left[i] * g;
            right[i] = right[i] * g;
        }

        outputGainRamp = ramp;
    }
    else
    {
        juce::FloatVectorOperations::multiply (left, outputGainRamp.getTargetValue(), n);
        juce::FloatVectorOperations::multiply (right, outputGainRamp.getTargetValue(), n);
    }
}

void BrevaneProcessor::runPhoneCheck (int n) noexcept
{
    float* left = workBuffer.getWritePointer (0);
    float* right = workBuffer.getWritePointer (1);

    // The mono sum, kept in the left channel, through the speaker's four filters, then its
    // saturation into both channels.
    for (int i = 0; i < n; ++i)
        left[i] = 0.5f * (left[i] + right[i]);

    bv::Biquad* const filters[] = { &phoneCheckHp1, &phoneCheckHp2, &phoneCheckLp, &phoneCheckPeak };
    bv::processCascadeOfFour (filters, left, n);

    int i = 0;

    for (; i + 4 <= n; i += 4)
    {
        const auto z = bv::clampTo (phoneCheckDrive * bv::Stereo::fromLanes (left + i), -softClipLimit, softClipLimit);
        const auto limited = bv::padeTanh (z) / phoneCheckDrive;
        limited.toLanes (left + i);
        limited.toLanes (right + i);
    }

    for (; i < n; ++i)
    {
        const float z = juce::jlimit (-softClipLimit, softClipLimit, phoneCheckDrive * left[i]);
        left[i] = right[i] = bv::padeTanh (z) / phoneCheckDrive;
    }
}

void BrevaneProcessor::crossfadeBypass (int n) noexcept
{
    if (bypassRamp.isSmoothing())
    {
        float* left = workBuffer.getWritePointer (0);
        float* right = workBuffer.getWritePointer (1);
        const float* dryLeft = bypassDryBuffer.getReadPointer (0);
        const float* dryRight = bypassDryBuffer.getReadPointer (1);
        auto ramp = bypassRamp; // a local copy, as for the mode's ramp

        for (int i = 0; i < n; ++i)
        {
            const float b = ramp.getNextValue();
            left[i] = b * dryLeft[i] + (1.0f - b) * left[i];
            right[i] = b * dryRight[i] + (1.0f - b) * right[i];
        }

        bypassRamp = ramp;
    }
    else if (bypassRamp.getCurrentValue() >= 1.0f)
    {
        for (int ch = 0; ch < numWorkChannels; ++ch)
            workBuffer.copyFrom (ch, 0, bypassDryBuffer, ch, 0, n);
    }
}

void BrevaneProcessor::writeOutput (juce::AudioBuffer<float>& buffer, int start, int n, SlicePeaks& peaks) noexcept
{
    peaks.outputLeft = workBuffer.getMagnitude (0, 0, n);
    peaks.outputRight = workBuffer.getMagnitude (1, 0, n);

    // A one-channel host buffer takes the left result only.
    buffer.copyFrom (0, start, workBuffer, 0, 0, n);

    if (buffer.getNumChannels() >= 2)
        buffer.copyFrom (1, start, workBuffer, 1, 0, n);
}
