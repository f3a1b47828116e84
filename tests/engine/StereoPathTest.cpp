// The block functions that run left and right together must give, bit for bit, what the
// per-sample stage code gives each channel: same samples, same meters, and the same state
// afterwards (checked by running on after it).

#include "engine/AirBand.h"
#include "engine/DepthStage.h"
#include "engine/PhoneTranslate.h"
#include "engine/TubeStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace
{
struct Targets
{
    float a, b, c, d;
};

/** One stage's two ways of running: a reference pair of per-sample instances and the block
    function on a second pair, both prepared and controlled alike. */
struct Case
{
    const char* name;
    double sampleRate;
    std::function<void (const Targets&)> setTargets;
    std::function<void (float*, float*, const float*, int)> reference, stereo;
    std::function<std::vector<float>()> meters; // reference values first, then block-function values
};

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

/** Blocks of awkward sizes, with targets that jump, hold still or stay put long enough to
    settle exactly; a sine from the bass to the top octave under noise, from quiet to hard-driven, so
    every path of a stage carries a full-scale signal; silent stretches after loud ones, and
    at the end a silence long enough for every filter's state, down to the 10 Hz DC blockers',
    to die away through the flush threshold into exact zero; blocks with identical channels. */
void expectSameBits (Case& c, double sampleRate)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const int sizes[] = { 1, 7, 63, 64, 65, 128, 333, 512, 2, 200 };
    const double frequencies[] = { 45.0, 90.0, 180.0, 700.0, 3000.0, 9000.0, 70.0 };
    Targets targets { 0.5f, 0.5f, 0.5f, 0.5f };
    double phase = 0.0;

    // The first blocks run with the controls as prepared (settled from the start), the last
    // ones long enough with the targets held for every glide to arrive exactly.
    constexpr int heldBlocks = 30, heldBlockSize = 4096, silentBlocks = 40;

    for (int block = 0; block < 120 + heldBlocks + silentBlocks; ++block)
    {
        const int n = block < 120 ? sizes[block % 10] : heldBlockSize;

        if (block % 3 == 0 && block < 80)
            targets = { unit (random), unit (random), unit (random), unit (random) };

        if (block >= 3)
            c.setTargets (targets);

        const bool silent = block % 11 == 5 || block % 11 == 6 || block >= 120 + heldBlocks;
        const float level = silent ? 0.0f : 0.02f + 2.5f * unit (random) * unit (random);
        const bool identicalChannels = block % 13 == 4;
        std::vector<float> left (n), right (n), crossfade (n);

        const double step = 6.283185307179586 * frequencies[block % 7] / sampleRate;

        for (int i = 0; i < n; ++i)
        {
            phase += step;
            const float tone = (float) std::sin (phase);
            left[(size_t) i] = level * (0.7f * tone + 0.3f * (2.0f * unit (random) - 1.0f));
            right[(size_t) i] = identicalChannels ? left[(size_t) i]
                                                  : level * (0.6f * tone + 0.4f * (2.0f * unit (random) - 1.0f));
            crossfade[(size_t) i] = block % 4 == 0 ? (float) i / (float) n : (float) (block % 2);
        }

        auto refLeft = left, refRight = right;
        c.reference (refLeft.data(), refRight.data(), crossfade.data(), n);
        c.stereo (left.data(), right.data(), crossfade.data(), n);

        for (int i = 0; i < n; ++i)
        {
            ASSERT_TRUE (sameBits (refLeft[(size_t) i], left[(size_t) i])) << c.name << " left, block " << block << ", sample " << i;
            ASSERT_TRUE (sameBits (refRight[(size_t) i], right[(size_t) i])) << c.name << " right, block " << block << ", sample " << i;
        }

        const auto meters = c.meters();

        for (size_t m = 0; m < meters.size() / 2; ++m)
            ASSERT_TRUE (sameBits (meters[m], meters[m + meters.size() / 2])) << c.name << " meter " << m << ", block " << block;
    }
}

TEST (DspStereoPath, BlockFunctionsMatchPerSampleCodeBitForBit)
{
    constexpr double hostRate = 48000.0;

    bv::AirBand airRefL, airRefR, airL, airR;
    bv::TubeStage tubeRefL, tubeRefR, tubeL, tubeR;
    bv::PhoneTranslate phoneRefL, phoneRefR, phoneL, phoneR;
    bv::DepthStage depthRef, depth;

    for (auto* s : { &airRefL, &airRefR, &airL, &airR })
        s->prepare (hostRate);

    for (auto* s : { &tubeRefL, &tubeRefR, &tubeL, &tubeR })
        s->prepare (2.0 * hostRate);

    for (auto* s : { &phoneRefL, &phoneRefR, &phoneL, &phoneR })
        s->prepare (hostRate);

    for (auto* s : { &depthRef, &depth })
        s->prepare (hostRate);

    std::vector<Case> cases {
        { "air band", hostRate,
          [&] (const Targets& t)
          {
              for (auto* s : { &airRefL, &airRefR, &airL, &airR })
              {
                  s->setBrightness (t.a);
                  s->setWarmth (t.b);
              }
          },
          [&] (float* l, float* r, const float*, int n)
          {
              for (int i = 0; i < n; ++i)
              {
                  l[i] = airRefL.process (l[i]);
                  r[i] = airRefR.process (r[i]);
              }
          },
          [&] (float* l, float* r, const float*, int n) { bv::AirBand::processStereo (airL, airR, l, r, n); },
          [&] { return std::vector<float> { airRefL.getActivity(), airRefR.getActivity(), airL.getActivity(), airR.getActivity() }; } },

        { "valve stage with the mode crossfade", 2.0 * hostRate,
          [&] (const Targets& t)
          {
              for (auto* s : { &tubeRefL, &tubeRefR, &tubeL, &tubeR })
              {
                  s->setDrive (t.a);
                  s->setBias (t.b);
                  s->setTone (t.c);
                  s->setMix (t.d);
              }
          },
          [&] (float* l, float* r, const float* k, int n)
          {
              for (int i = 0; i < n; ++i)
              {
                  const float xL = l[i], xR = r[i];
                  const float yL = tubeRefL.process (xL), yR = tubeRefR.process (xR);
                  l[i] = xL + (yL - xL) * k[i];
                  r[i] = xR + (yR - xR) * k[i];
              }
          },
          [&] (float* l, float* r, const float* k, int n) { bv::TubeStage::processStereo (tubeL, tubeR, l, r, k, n); },
          [&] { return std::vector<float> { tubeRefL.getGlow(), tubeRefR.getGlow(), tubeL.getGlow(), tubeR.getGlow() }; } },

        { "phone translate", hostRate,
          [&] (const Targets& t)
          {
              for (auto* s : { &phoneRefL, &phoneRefR, &phoneL, &phoneR })
                  s->setAmount (t.a);
          },
          [&] (float* l, float* r, const float*, int n)
          {
              for (int i = 0; i < n; ++i)
              {
                  l[i] = phoneRefL.process (l[i]);
                  r[i] = phoneRefR.process (r[i]);
              }
          },
          [&] (float* l, float* r, const float*, int n) { bv::PhoneTranslate::processStereo (phoneL, phoneR, l, r, n); },
          [] { return std::vector<float>(); } },

        { "depth section", hostRate,
          [&] (const Targets& t)
          {
              depthRef.setDepth (t.a);
              depth.setDepth (t.a);
          },
          [&] (float* l, float* r, const float*, int n)
          {
              for (int i = 0; i < n; ++i)
                  depthRef.process (l[i], r[i], l[i], r[i]);
          },
          [&] (float* l, float* r, const float*, int n) { depth.processStereo (l, r, n); },
          [] { return std::vector<float>(); } },
    };

    for (auto& c : cases)
        expectSameBits (c, c.sampleRate);
}
} // namespace
