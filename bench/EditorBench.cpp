// Opening the product editor: construction, layout and the first full paint, which decodes the
// skin's photo (unless the image cache still holds it) and renders every cached layer. Then one
// full repaint of an open editor at 1.5x, where every cache is already built.

#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
// Scales are passed as percent, since benchmark arguments are integers.
constexpr float percent = 100.0f;

/** Keeps the update pill on this machine: a scratch update folder and an unreachable feed. */
struct IsolatedUpdates
{
    IsolatedUpdates()
    {
        folder.createDirectory();
        setenv ("ORVEL_UPDATE_DIR", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("ORVEL_UPDATE_FEED", "http://127.0.0.1:9/updates.json", 1);
    }

    ~IsolatedUpdates() { folder.deleteRecursively(); }

    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("brevane-bench-updates", {}, false) };
};

juce::Image windowImage (float scale)
{
    return { juce::Image::RGB, juce::roundToInt (BrevaneEditor::plateWidth * scale),
             juce::roundToInt (BrevaneEditor::plateHeight * scale), false, juce::SoftwareImageType() };
}

void openEditor (benchmark::State& state, bool photoDecoded)
{
    const IsolatedUpdates isolation;
    const auto scale = (float) state.range (0) / percent;
    BrevaneProcessor processor;
    auto target = windowImage (scale);

    for (auto _ : state)
    {
        if (! photoDecoded)
        {
            state.PauseTiming();
            juce::ImageCache::releaseUnusedImages();
            state.ResumeTiming();
        }

        BrevaneEditor editor (processor);
        editor.setSize (target.getWidth(), target.getHeight());
        juce::Graphics g (target);
        editor.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (target.getPixelAt (0, 0));
    }
}

void BM_EditorOpenColdPhoto (benchmark::State& state) { openEditor (state, false); }
void BM_EditorOpenWarmPhoto (benchmark::State& state) { openEditor (state, true); }

void BM_EditorFullRepaint (benchmark::State& state)
{
    const IsolatedUpdates isolation;
    const auto scale = (float) state.range (0) / percent;
    BrevaneProcessor processor;
    BrevaneEditor editor (processor);
    auto target = windowImage (scale);
    editor.setSize (target.getWidth(), target.getHeight());

    {
        juce::Graphics first (target);
        editor.paintEntireComponent (first, false);
    }

    for (auto _ : state)
    {
        juce::Graphics g (target);
        editor.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (target.getPixelAt (0, 0));
    }
}
} // namespace

BENCHMARK (BM_EditorOpenColdPhoto)->Arg (100)->Arg (150)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorOpenWarmPhoto)->Arg (100)->Arg (150)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorFullRepaint)->Arg (100)->Arg (150)->Unit (benchmark::kMillisecond);
