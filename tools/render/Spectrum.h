#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <vector>

/** The long-term spectrum of a stream (its channels summed), averaged over every frame and smoothed
    into the 31 third-octave bands from 20 Hz to 20 kHz. */
class LongTermSpectrum
{
public:
    explicit LongTermSpectrum (double sampleRate);

    void add (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    /** The bands' centre frequencies, 20 Hz to 20 kHz. */
    static const std::vector<double>& bandCentres();

    /** Each band's average level in dB (relative to a full-scale sine's bin), -inf where empty. */
    std::vector<double> bandLevelsDb() const;

private:
    static constexpr int order = 13;
    static constexpr int size = 1 << order;

    double sampleRate;
    juce::dsp::FFT fft { order };
    juce::dsp::WindowingFunction<float> window { (size_t) size, juce::dsp::WindowingFunction<float>::hann, false };
    std::vector<float> pending, frame;
    std::vector<double> powerSum;
    int frames = 0;

    void analyse();
};
