#pragma once

#include "engine/Parameters.h"
#include "engine/PluginProcessor.h"

#include <gtest/gtest.h>

#include <string>

namespace testing_support
{
inline juce::RangedAudioParameter& parameter (BrevaneProcessor& p, const char* id)
{
    auto* param = p.apvts.getParameter (id);

    if (param == nullptr)
        throw std::runtime_error (std::string ("no parameter ") + id);

    return *param;
}

/** The value in the parameter's own units (dB, index, 0..1). */
inline float valueOf (BrevaneProcessor& p, const char* id)
{
    auto& param = parameter (p, id);
    return param.convertFrom0to1 (param.getValue());
}

inline void setValue (BrevaneProcessor& p, const char* id, float value)
{
    auto& param = parameter (p, id);
    param.setValueNotifyingHost (param.convertTo0to1 (value));
}

inline juce::String textOf (BrevaneProcessor& p, const char* id)
{
    auto& param = parameter (p, id);
    return param.getText (param.getValue(), 64);
}

/** Every parameter's value in its own units, by ID. */
inline std::map<juce::String, float> snapshot (BrevaneProcessor& p)
{
    std::map<juce::String, float> values;

    for (auto* base : p.getParameters())
        if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (base))
            values[param->getParameterID()] = param->convertFrom0to1 (param->getValue());

    return values;
}

inline juce::MemoryBlock saveState (BrevaneProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

inline void loadState (BrevaneProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

/** A blob in the host's format holding the given XML text. */
/** A saved state holding the text as it is, in the wrapper the host stores ("VC2!", the length,
    the text and a closing zero byte), without reading it as XML first. */
inline juce::MemoryBlock blobFromText (const std::string& text)
{
    juce::MemoryBlock block;
    block.append ("VC2!", 4);
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) (text.size() + 1));
    block.append (&length, 4);
    block.append (text.c_str(), text.size() + 1);
    return block;
}

inline juce::MemoryBlock blobFromXml (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    auto xml = juce::parseXML (xmlText);

    if (xml != nullptr)
        juce::AudioProcessor::copyXmlToBinary (*xml, block);

    return block;
}
} // namespace testing_support
