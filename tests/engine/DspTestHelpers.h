#pragma once

// Signal generators and measurements for the DSP tests, plus the expected responses of the
// cookbook sections computed here, in double precision, independently of the code under test.

#include <cmath>
#include <complex>
#include <cstddef>
#include <functional>
#include <random>
#include <vector>

namespace bvtest
{
constexpr double pi = 3.14159265358979323846;

/** Every host rate the effect has to work at. */
inline const std::vector<double> allHostRates { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0,
                                                88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 };

inline double toDb (double gain) { return 20.0 * std::log10 (gain); }

enum class Kind { lowPass, highPass, bandPass, peaking, lowShelf, highShelf };

/** One cookbook section; shape is Q, or the shelf slope S for the shelves. */
struct Section
{
    Kind kind;
    double frequency;
    double shape;
    double gainDb = 0.0;
};

/** Frequency response of a section, from the published cookbook formulas in double. */
inline std::complex<double> sectionResponse (const Section& s, double sampleRate, double frequency)
{
    const double w0 = 2.0 * pi * s.frequency / sampleRate;
    const double cs = std::cos (w0), sn = std::sin (w0);
    const double a = std::pow (10.0, s.gainDb / 40.0);
    const double qAlpha = sn / (2.0 * s.shape);
    const double shelfAlpha = sn / 2.0 * std::sqrt ((a + 1.0 / a) * (1.0 / s.shape - 1.0) + 2.0);
    const double k = 2.0 * std::sqrt (a) * shelfAlpha;

    double b[3] {}, den[3] {};

    switch (s.kind)
    {
        case Kind::lowPass:
            b[0] = (1 - cs) / 2; b[1] = 1 - cs; b[2] = (1 - cs) / 2;
            den[0] = 1 + qAlpha; den[1] = -2 * cs; den[2] = 1 - qAlpha;
            break;
        case Kind::highPass:
            b[0] = (1 + cs) / 2; b[1] = -(1 + cs); b[2] = (1 + cs) / 2;
            den[0] = 1 + qAlpha; den[1] = -2 * cs; den[2] = 1 - qAlpha;
            break;
        case Kind::bandPass:
            b[0] = qAlpha; b[1] = 0; b[2] = -qAlpha;
            den[0] = 1 + qAlpha; den[1] = -2 * cs; den[2] = 1 - qAlpha;
            break;
        case Kind::peaking:
            b[0] = 1 + qAlpha * a; b[1] = -2 * cs; b[2] = 1 - qAlpha * a;
            den[0] = 1 + qAlpha / a; den[1] = -2 * cs; den[2] = 1 - qAlpha / a;
            break;
        case Kind::lowShelf:
            b[0] = a * ((a + 1) - (a - 1) * cs + k); b[1] = 2 * a * ((a - 1) - (a + 1) * cs);
            b[2] = a * ((a + 1) - (a - 1) * cs - k);
            den[0] = (a + 1) + (a - 1) * cs + k; den[1] = -2 * ((a - 1) + (a + 1) * cs);
            den[2] = (a + 1) + (a - 1) * cs - k;
            break;
        case Kind::highShelf:
            b[0] = a * ((a + 1) + (a - 1) * cs + k); b[1] = -2 * a * ((a - 1) + (a + 1) * cs);
            b[2] = a * ((a + 1) + (a - 1) * cs - k);
            den[0] = (a + 1) - (a - 1) * cs + k; den[1] = 2 * ((a - 1) - (a + 1) * cs);
            den[2] = (a + 1) - (a - 1) * cs - k;
            break;
    }

    const auto z1 = std::polar (1.0, -2.0 * pi * frequency / sampleRate);
    const auto z2 = z1 * z1;
    return (b[0] + b[1] * z1 + b[2] * z2) / (den[0] + den[1] * z1 + den[2] * z2);
}

/** Response of the 10 Hz first-order DC blocker. */
inline std::complex<double> dcBlockerResponse (double sampleRate, double frequency)
{
    const double r = 1.0 - 2.0 * pi * 10.0 / sampleRate;
    const auto z1 = std::polar (1.0, -2.0 * pi * frequency / sampleRate);
    return (1.0 - z1) / (1.0 - r * z1);
}

inline std::complex<double> chainResponse (const std::vector<Section>& chain, double sampleRate, double frequency)
{
    std::complex<double> h { 1.0, 0.0 };

    for (const auto& s : chain)
        h *= sectionResponse (s, sampleRate, frequency);

    return h;
}

inline double chainGainDb (const std::vector<Section>& chain, double sampleRate, double frequency)
{
    return toDb (std::abs (chainResponse (chain, sampleRate, frequency)));
}

inline std::vector<float> sine (double frequency, double sampleRate, std::size_t numSamples, double amplitude)
{
    std::vector<float> x (numSamples);

    for (std::size_t i = 0; i < numSamples; ++i)
        x[i] = (float) (amplitude * std::sin (2.0 * pi * frequency * (double) i / sampleRate));

    return x;
}

/** Uniform white noise, the same sequence for the same seed. */
inline std::vector<float> noise (std::size_t numSamples, float amplitude, unsigned seed = 1)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-amplitude, amplitude);
    std::vector<float> x (numSamples);

    for (auto& sample : x)
        sample = distribution (generator);

    return x;
}

inline std::vector<float> render (const std::vector<float>& input, const std::function<float (float)>& process)
{
    std::vector<float> output (input.size());

    for (std::size_t i = 0; i < input.size(); ++i)
        output[i] = process (input[i]);

    return output;
}

/** Complex amplitude of the component at frequency in x[start, start + count): exact for a
    window holding a whole number of its periods. */
inline std::complex<double> component (const std::vector<float>& x, std::size_t start, std::size_t count,
                                       double frequency, double sampleRate)
{
    std::complex<double> sum {};
    const auto rotation = std::polar (1.0, -2.0 * pi * frequency / sampleRate);
    std::complex<double> phasor { 1.0, 0.0 };

    for (std::size_t i = 0; i < count; ++i)
    {
        sum += (double) x[start + i] * phasor;
        phasor *= rotation;
    }

    return sum * (2.0 / (double) count);
}

/** Gain in dB at frequency from input to output over the given window. */
inline double gainDb (const std::vector<float>& input, const std::vector<float>& output,
                      std::size_t start, std::size_t count, double frequency, double sampleRate)
{
    return toDb (std::abs (component (output, start, count, frequency, sampleRate))
                 / std::abs (component (input, start, count, frequency, sampleRate)));
}

/** Small-signal gain of a process at frequency, measured over the last tenth of a second after
    settleSeconds of the same sine; frequencies that are multiples of 10 Hz fill the window
    with whole periods. */
inline double sineGainDb (const std::function<float (float)>& process, double sampleRate, double frequency,
                          double amplitude = 1.0e-4, double settleSeconds = 0.5)
{
    const auto settle = (std::size_t) (settleSeconds * sampleRate);
    const auto window = (std::size_t) (0.1 * sampleRate);
    const auto input = sine (frequency, sampleRate, settle + window, amplitude);
    return gainDb (input, render (input, process), settle, window, frequency, sampleRate);
}

/** Amplitude of harmonic k when a sine of the given amplitude drives a memoryless curve,
    computed over one finely sampled period. */
inline double curveHarmonic (const std::function<double (double)>& curve, double amplitude, int k)
{
    constexpr int points = 1 << 14;
    std::complex<double> sum {};

    for (int i = 0; i < points; ++i)
    {
        const double phase = 2.0 * pi * i / points;
        sum += curve (amplitude * std::sin (phase)) * std::polar (1.0, -k * phase);
    }

    return std::abs (sum) * 2.0 / points;
}

/** The saturator shared by the clippers, written out here in double. */
inline double rationalTanh (double x)
{
    return x * (27.0 + x * x) / (27.0 + 9.0 * x * x);
}
} // namespace bvtest
