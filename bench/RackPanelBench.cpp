// The rack panel's repaint: a cached repaint is one image draw; a rebuild happens only when the
// size or the display's pixel scale changes, so its cost is paid on resizing alone.

#include "editor/RackPanel.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int plateWidth = 1040, plateHeight = 440;

void paintPanel (benchmark::State& state, bool rebuildEachTime)
{
    const auto pixelScale = (float) state.range (0);
    RackPanel panel ("Brevane", "AIR TUBE PHONE-READY MASTERING", "ZIDOVEZUZ", "BREVANE   v" JucePlugin_VersionString, Ov::Finish {});
    panel.setSize (plateWidth, plateHeight);

    juce::Image target (juce::Image::ARGB, juce::roundToInt (plateWidth * pixelScale),
                        juce::roundToInt (plateHeight * pixelScale), true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        if (rebuildEachTime)
            panel.dropCache();

        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (pixelScale));
        panel.paintEntireComponent (g, false);
    }
}

void BM_RackPanelCachedRepaint (benchmark::State& state) { paintPanel (state, false); }
void BM_RackPanelRebuild (benchmark::State& state)       { paintPanel (state, true); }
} // namespace

BENCHMARK (BM_RackPanelCachedRepaint)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_RackPanelRebuild)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
