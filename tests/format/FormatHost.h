#pragma once

// The host side shared by the format tests: the built VST3 and LV2 bundles loaded through JUCE's
// own hosting classes, and the audio helpers a host-style check needs. The test program's
// environment (FormatHostTest.cpp) points HOME at a temporary folder first.

#include "../NoiseBuffer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

#include <unistd.h>

namespace format_test
{
struct FormatCase
{
    const char* name;
    const char* path;
};

inline void PrintTo (const FormatCase& c, std::ostream* out)
{
    *out << c.name << " bundle " << c.path;
}

/** A bundle from the build folder, or the one the environment names instead: the package checks
    (tools/package/check.sh) point BREVANE_TEST_VST3 and BREVANE_TEST_LV2 at installed copies. */
inline const char* bundlePath (const char* variable, const char* built)
{
    const auto* installed = std::getenv (variable);
    return installed != nullptr && *installed != 0 ? installed : built;
}

/** Both bundles, for INSTANTIATE_TEST_SUITE_P; the cases are named after the format. */
inline const FormatCase bundles[] = { { "VST3", bundlePath ("BREVANE_TEST_VST3", BREVANE_VST3_PATH) },
                                      { "LV2", bundlePath ("BREVANE_TEST_LV2", BREVANE_LV2_PATH) } };

inline std::string formatName (const testing::TestParamInfo<FormatCase>& info)
{
    return info.param.name;
}

/** Our parameters by the names both formats show, in the plug-in's order. */
inline const char* const parameterNames[] = { "Mode", "Brightness", "Warmth", "Tube Drive", "Tube Bias", "Tube Tone",
                                              "Tube Mix", "Depth", "Phone Translate", "Phone Check", "Mix", "Output",
                                              "Ceiling", "Bypass" };

/** Resident memory of this process in kilobytes. */
inline long residentKb()
{
    long pages = 0, resident = 0;

    if (auto* f = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;

        std::fclose (f);
    }

    return resident * (long) (sysconf (_SC_PAGESIZE) / 1024);
}

/** What a fixture needs to host the plug-in from one bundle: load() finds it (call it from SetUp),
    create() makes instances. */
class PluginHost
{
protected:
    void load (const FormatCase& bundle)
    {
        vst3 = juce::String (bundle.name) == "VST3";
        format = vst3 ? std::unique_ptr<juce::AudioPluginFormat> (std::make_unique<juce::VST3PluginFormat>())
                      : std::make_unique<juce::LV2PluginFormat>();
        juce::OwnedArray<juce::PluginDescription> types;
        format->findAllTypesForFile (types, bundle.path);
        ASSERT_EQ (types.size(), 1) << "no plug-in found in " << bundle.path;
        description = *types[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> create()
    {
        juce::String error;
        auto instance = format->createInstanceFromDescription (description, 48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    /** A created instance with its buses on, prepared as a host does before the first block. */
    std::unique_ptr<juce::AudioPluginInstance> createPrepared (double sampleRate, int blockSize)
    {
        auto instance = create();

        if (instance != nullptr)
        {
            instance->enableAllBuses();
            instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
            instance->prepareToPlay (sampleRate, blockSize);
        }

        return instance;
    }

    static juce::AudioProcessorParameter* findByName (juce::AudioPluginInstance& p, const juce::String& name)
    {
        for (auto* param : p.getParameters())
            if (param->getName (64) == name)
                return param;

        return nullptr;
    }

    /** Our parameter of that name. JUCE's LV2 host adds a "Bypass" of its own, for the bundle's
        lv2:enabled port, ahead of ours; our Bypass property follows that port at every block. */
    juce::AudioProcessorParameter* findOurs (juce::AudioPluginInstance& p, const juce::String& name) const
    {
        for (auto* param : p.getParameters())
            if (param->getName (64) == name && (vst3 || param != p.getBypassParameter()))
                return param;

        return nullptr;
    }

    /** Sets a parameter by name, normalised, as a host's automation does (for "Bypass", the
        host's bypass in either format). */
    static void setByName (juce::AudioPluginInstance& p, const juce::String& name, float normalised)
    {
        auto* param = findByName (p, name);
        ASSERT_NE (param, nullptr) << "no parameter " << name;
        param->setValueNotifyingHost (normalised);
    }

    bool isVst3() const { return vst3; }

    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;

private:
    bool vst3 = false;
};

/** A fixture run once per bundle. */
class HostedPluginTest : public testing::TestWithParam<FormatCase>, protected PluginHost
{
protected:
    void SetUp() override { load (GetParam()); }
};

/** A fixture run once per bundle and case, for checks a format may have to skip case by case. */
template <typename Case>
class HostedPluginCaseTest : public testing::TestWithParam<std::tuple<FormatCase, Case>>, protected PluginHost
{
public:
    /** Names the instances "<format>_<case name>"; Case has a `name` without spaces. */
    static std::string nameOf (const testing::TestParamInfo<std::tuple<FormatCase, Case>>& info)
    {
        return std::string (std::get<0> (info.param).name) + "_" + std::get<1> (info.param).name;
    }

protected:
    void SetUp() override { load (bundle()); }

    const FormatCase& bundle() const { return std::get<0> (this->GetParam()); }
    const Case& testCase() const { return std::get<1> (this->GetParam()); }
};

//==============================================================================
using testing_support::noise;

inline juce::AudioBuffer<float> silence (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> audio (numChannels, numSamples);
    audio.clear();
    return audio;
}

/** Runs the input through the plug-in in blocks of blockSize (the last may be shorter), as a host
    does; beforeBlock (start, length) may change parameters first. Returns the output. */
inline juce::AudioBuffer<float> process (juce::AudioPluginInstance& p, juce::AudioBuffer<float> audio, int blockSize,
                                         const std::function<void (int, int)>& beforeBlock = {},
                                         bool hostBypass = false)
{
    juce::MidiBuffer midi;

    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const int n = std::min (blockSize, audio.getNumSamples() - start);
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);

        if (beforeBlock)
            beforeBlock (start, n);

        if (hostBypass)
            p.processBlockBypassed (view, midi);
        else
            p.processBlock (view, midi);

        midi.clear();
    }

    return audio;
}

/** Success when every sample is finite; otherwise names the first that is not. */
inline testing::AssertionResult allFinite (const juce::AudioBuffer<float>& audio, int from = 0)
{
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = from; i < audio.getNumSamples(); ++i)
            if (! std::isfinite (audio.getSample (ch, i)))
                return testing::AssertionFailure() << "channel " << ch << " sample " << i << " is "
                                                   << audio.getSample (ch, i);

    return testing::AssertionSuccess();
}

inline float peakOf (const juce::AudioBuffer<float>& audio, int from = 0)
{
    float peak = 0.0f;

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        peak = std::max (peak, audio.getMagnitude (ch, from, audio.getNumSamples() - from));

    return peak;
}

/** Success when b holds the same samples as a from sample `from` on, with a delayed by `delay`
    samples: b[i] == a[i - delay]. Otherwise names the first that differs. */
inline testing::AssertionResult sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b,
                                             int from = 0, int delay = 0)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return testing::AssertionFailure() << "sizes differ: " << a.getNumChannels() << " x " << a.getNumSamples()
                                           << " against " << b.getNumChannels() << " x " << b.getNumSamples();

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = std::max (from, delay); i < b.getNumSamples(); ++i)
            if (a.getSample (ch, i - delay) != b.getSample (ch, i))
                return testing::AssertionFailure() << "channel " << ch << " sample " << i << " differs: "
                                                   << b.getSample (ch, i) << " where "
                                                   << a.getSample (ch, i - delay) << " was expected";

    return testing::AssertionSuccess();
}
} // namespace format_test
