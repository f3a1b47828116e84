#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "engine/AirBand.h"
#include "engine/Biquad.h"
#include "engine/DepthStage.h"
#include "engine/DryWetBlend.h"
#include "engine/HalfBandOversampler.h"
#include "engine/PhoneTranslate.h"
#include "engine/TubeStage.h"

#include <atomic>
#include <vector>

/** The Brevane audio processor: buses, parameters, factory programs, saved state and the chain. */
class BrevaneProcessor : public juce::AudioProcessor
{
public:
    BrevaneProcessor();
    ~BrevaneProcessor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return "Brevane"; }
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    int getNumPrograms() override;
    int getCurrentProgram() override { return currentProgram.load(); }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioProcessorValueTreeState apvts;

    // Meter values for the editor: linear block peaks (1.0 = 0 dBFS) and 0..1 activity/glow.
    std::atomic<float> inputPeakLeft { 0.0f }, inputPeakRight { 0.0f };
    std::atomic<float> outputPeakLeft { 0.0f }, outputPeakRight { 0.0f };
    std::atomic<float> airActivity { 0.0f }, tubeGlow { 0.0f };

private:
    struct SlicePeaks
    {
        float inputLeft = 0.0f, inputRight = 0.0f, outputLeft = 0.0f, outputRight = 0.0f;
    };

    /** The whole chain; forceBypass is set by the host's own bypass. */
    void process (juce::AudioBuffer<float>& buffer, bool forceBypass);

    /** Runs the chain over at most preparedBlockSize samples of the host buffer from start on. */
    SlicePeaks processSlice (juce::AudioBuffer<float>& buffer, int start, int numSamples, bool forceBypass);

    // The steps of one slice, in signal order.
    void takeInput (const juce::AudioBuffer<float>& buffer, int start, int numSamples, SlicePeaks& peaks) noexcept;
    void delayUntouchedSignal (int numSamples) noexcept;
    void setStageTargets() noexcept;
    void runValveStage (int numSamples) noexcept;
    void oversampleDown (int numSamples) noexcept;
    void applyOutputGain (int numSamples) noexcept;
    void runPhoneCheck (int numSamples) noexcept;
    void crossfadeBypass (int numSamples) noexcept;
    void writeOutput (juce::AudioBuffer<float>& buffer, int start, int numSamples, SlicePeaks& peaks) noexcept;

    /** After a restore, every parameter reports exactly the value the restored state holds. */
    void readBackRestoredValues();

    double sampleRate = 48000.0;

    juce::AudioParameterBool* bypassParam = nullptr;
    juce::AudioParameterChoice* modeParam = nullptr;
    juce::AudioParameterBool* phoneCheckParam = nullptr;
    juce::AudioParameterBool* ceilingParam = nullptr;

    std::atomic<float>* brightnessValue = nullptr;
    std::atomic<float>* warmthValue = nullptr;
    std::atomic<float>* tubeDriveValue = nullptr;
    std::atomic<float>* tubeBiasValue = nullptr;
    std::atomic<float>* tubeToneValue = nullptr;
    std::atomic<float>* tubeMixValue = nullptr;
    std::atomic<float>* depthValue = nullptr;
    std::atomic<float>* phoneTranslateValue = nullptr;
    std::atomic<float>* mixValue = nullptr;
    std::atomic<float>* outputGainValue = nullptr;

    bv::TubeStage tubeL, tubeR;
    bv::AirBand airL, airR;
    bv::DepthStage depthStage;
    bv::PhoneTranslate phoneL, phoneR;
    bv::Biquad phoneCheckHp1, phoneCheckHp2, phoneCheckLp, phoneCheckPeak;

    bv::HalfBandOversampler oversampler;
    bv::DryWetBlend mixer;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> bypassDelay;
    juce::SmoothedValue<float> outputGainRamp, modeRamp, bypassRamp;
    juce::AudioBuffer<float> workBuffer, mixDryBuffer, bypassDryBuffer;

    // The mode crossfade of each oversampled sample of the slice being processed.
    std::vector<float> modeCrossfade;

    // The ceiling's samples past its knee in one channel of the slice: where they are, and
    // their tanh arguments.
    std::vector<int> ceilingPositions;
    std::vector<float> ceilingArguments;

    std::atomic<int> currentProgram { 0 }; // set by hosts on any thread, read by the editor
    bool prepared = false;
    bool glidesStartAtFirstBlock = false;
    int preparedBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrevaneProcessor)
};
