// Every stage at every host rate, driven by full-scale noise at its most extreme controls, stays
// finite and under a bound no stable filter set would reach: one table over the stages.

#include "DspTestHelpers.h"
#include "engine/AirBand.h"
#include "engine/DepthStage.h"
#include "engine/PhoneTranslate.h"
#include "engine/TubeStage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using namespace bv;
using namespace bvtest;

/** A stage prepared at a rate with its controls set, as one step over a left and right sample. */
using StereoStep = std::function<void (float& left, float& right)>;

template <typename Stage, typename Setup>
StereoStep perChannel (double sampleRate, Setup setup)
{
    auto stages = std::make_shared<std::pair<Stage, Stage>>();

    for (auto* stage : { &stages->first, &stages->second })
    {
        stage->prepare (sampleRate);
        setup (*stage);
    }

    return [stages] (float& left, float& right)
    {
        left = stages->first.process (left);
        right = stages->second.process (right);
    };
}

struct StageCase
{
    const char* name;
    double rateFactor;   // the valve stage runs at twice the host rate
    float bound;         // the largest lifts with their generators stay well under it
    std::function<StereoStep (double sampleRate)> make;
};

const StageCase stageCases[] {
    // +15 dB top and +8 dB bottom shelves plus both harmonic generators.
    { "air band, all up", 1.0, 20.0f, [] (double fs) { return perChannel<AirBand> (fs, [] (AirBand& s) { s.setBrightness (1.0f); s.setWarmth (1.0f); }); } },
    { "air band, brightness only", 1.0, 20.0f, [] (double fs) { return perChannel<AirBand> (fs, [] (AirBand& s) { s.setBrightness (1.0f); s.setWarmth (0.0f); }); } },
    { "air band, warmth only", 1.0, 20.0f, [] (double fs) { return perChannel<AirBand> (fs, [] (AirBand& s) { s.setBrightness (0.0f); s.setWarmth (1.0f); }); } },
    // Compensation keeps the level near the input's; the tilt and a full-scale bias add a few dB.
    { "valve, all up", 2.0, 8.0f, [] (double fs) { return perChannel<TubeStage> (fs, [] (TubeStage& s) { s.setDrive (1.0f); s.setBias (1.0f); s.setTone (1.0f); s.setMix (1.0f); }); } },
    { "valve, driven, bias and tone down", 2.0, 8.0f, [] (double fs) { return perChannel<TubeStage> (fs, [] (TubeStage& s) { s.setDrive (1.0f); s.setBias (0.0f); s.setTone (0.0f); s.setMix (1.0f); }); } },
    { "valve, clean, half mix", 2.0, 8.0f, [] (double fs) { return perChannel<TubeStage> (fs, [] (TubeStage& s) { s.setDrive (0.0f); s.setBias (1.0f); s.setTone (1.0f); s.setMix (0.5f); }); } },
    // The +5 dB clarity peak, and about as much again from the harmonics at full scale.
    { "phone translate, full amount", 1.0, 8.0f, [] (double fs) { return perChannel<PhoneTranslate> (fs, [] (PhoneTranslate& s) { s.setAmount (1.0f); }); } },
    // Opposite noise on the two sides is all side: +6 dB shelf and +3.5 dB widening at most.
    { "depth, full", 1.0, 8.0f, [] (double fs)
      {
          auto depth = std::make_shared<DepthStage>();
          depth->prepare (fs);
          depth->setDepth (1.0f);
          return StereoStep ([depth] (float& left, float& right) { depth->process (left, right, left, right); });
      } },
};
} // namespace

TEST (StageStability, EveryStageAtEveryHostRateStaysFiniteAndBounded)
{
    for (const auto& c : stageCases)
    {
        for (const double hostRate : allHostRates)
        {
            SCOPED_TRACE (std::string (c.name) + " at " + std::to_string ((int) hostRate) + " Hz");
            const double sampleRate = c.rateFactor * hostRate;
            const auto left = noise ((std::size_t) (0.25 * sampleRate), 1.0f, 1);
            const auto right = noise (left.size(), 1.0f, 2);
            auto step = c.make (sampleRate);

            for (std::size_t i = 0; i < left.size(); ++i)
            {
                float l = left[i], r = right[i];
                step (l, r);
                ASSERT_TRUE (std::isfinite (l) && std::isfinite (r) && std::abs (l) < c.bound && std::abs (r) < c.bound)
                    << l << ", " << r;
            }
        }
    }
}
