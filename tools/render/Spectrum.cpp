/*
 * Mixes each incoming sample down to the mean of its channels and gathers 8192-sample frames that
 * overlap by half. Each frame is Hann-windowed and transformed, and its squared bin magnitudes are
 * summed. bandLevelsDb then averages those sums over the frames and adds up the bins inside each
 * third-octave band. add may be called any number of times before the levels are read. Samples
 * left over after the last full frame are never analysed.
 */
#include "Spectrum.h"

#include <cmath>
#include <limits>

LongTermSpectrum::LongTermSpectrum (double rate)
    : sampleRate (rate), frame ((size_t) (2 * size)), powerSum ((size_t) (size / 2 + 1), 0.0)
{
    pending.reserve ((size_t) size);
}

const std::vector<double>& LongTermSpectrum::bandCentres()
{
    static const std::vector<double> centres = []
    {
        // The nominal third-octave series, 1 kHz times powers of 2^(1/3), 20 Hz to 20 kHz.
        std::vector<double> c;

        for (int k = -17; k <= 13; ++k)
            c.push_back (1000.0 * std::pow (2.0, k / 3.0));

        return c;
    }();

    return centres;
}

void LongTermSpectrum::add (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    const auto channels = buffer.getNumChannels();

    for (int i = 0; i < numSamples; ++i)
    {
        float sum = 0.0f;

        for (int ch = 0; ch < channels; ++ch)
            sum += buffer.getSample (ch, startSample + i);

        pending.push_back (sum / (float) channels);

        if ((int) pending.size() == size)
            analyse();
    }
}

void LongTermSpectrum::analyse()
{
    std::fill (frame.begin(), frame.end(), 0.0f);
    std::copy (pending.begin(), pending.end(), frame.begin());
    window.multiplyWithWindowingTable (frame.data(), (size_t) size);
    fft.performFrequencyOnlyForwardTransform (frame.data(), true);

    for (size_t bin = 0; bin < powerSum.size(); ++bin)
        powerSum[bin] += (double) frame[bin] * frame[bin];

    ++frames;

    // Half-overlapping frames.
    pending.erase (pending.begin(), pending.begin() + size / 2);
}

std::vector<double> LongTermSpectrum::bandLevelsDb() const
{
    std::vector<double> levels;
    const auto binHz = sampleRate / size;
    const auto edge = std::pow (2.0, 1.0 / 6.0);
    const auto fullScaleSineBin = 0.25 * size; // a Hann-windowed full-scale sine's bin amplitude

    for (auto centre : bandCentres())
    {
        double power = 0.0;
        // At 48 kHz a bin is 5.86 Hz. The lowest band (19.7 Hz) spans 17.5 to 22.1 Hz, which is
        // bins 3 to 3. A band narrower than a bin gets first > last, sums nothing and reads -inf.
        const auto first = (size_t) std::ceil (centre / edge / binHz);
        const auto last = std::min (powerSum.size() - 1, (size_t) std::floor (centre * edge / binHz));

        for (auto bin = first; bin <= last && frames > 0; ++bin)
            power += powerSum[bin] / frames;

        levels.push_back (power > 0.0 ? 10.0 * std::log10 (power / (fullScaleSineBin * fullScaleSineBin))
                                      : -std::numeric_limits<double>::infinity());
    }

    return levels;
}
