/*
 * Sets up the processor's buses and parameter handles, routes both host process calls into one
 * chain function and offers the factory presets as host programs. The constructor looks up typed
 * pointers for the four discrete parameters and raw atomic values for the ten continuous ones
 * once, so the audio path reads them without tree lookups. A program change first resets
 * parameters to their defaults, so a preset only needs to list the values that differ.
 */
#include "engine/PluginProcessor.h"

#include "engine/FactoryPresets.h"
#include "engine/Parameters.h"

namespace
{
// Looks up a parameter by ID and casts it to its concrete type. A missing ID or a wrong type trips
// the assertion in debug builds and yields null.
template <typename ParameterType>
ParameterType* typedParameter (juce::AudioProcessorValueTreeState& tree, const char* id)
{
    auto* parameter = dynamic_cast<ParameterType*> (tree.getParameter (id));
    jassert (parameter != nullptr);
    return parameter;
}
} // namespace

BrevaneProcessor::BrevaneProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "BREVANE", bv::createParameterLayout())
{
    using namespace bv;

    bypassParam = typedParameter<juce::AudioParameterBool> (apvts, ParamIDs::bypass);
    modeParam = typedParameter<juce::AudioParameterChoice> (apvts, ParamIDs::mode);
    phoneCheckParam = typedParameter<juce::AudioParameterBool> (apvts, ParamIDs::phoneCheck);
    ceilingParam = typedParameter<juce::AudioParameterBool> (apvts, ParamIDs::ceilingOn);

    brightnessValue = apvts.getRawParameterValue (ParamIDs::brightness);
    warmthValue = apvts.getRawParameterValue (ParamIDs::warmth);
    tubeDriveValue = apvts.getRawParameterValue (ParamIDs::tubeDrive);
    tubeBiasValue = apvts.getRawParameterValue (ParamIDs::tubeBias);
    tubeToneValue = apvts.getRawParameterValue (ParamIDs::tubeTone);
    tubeMixValue = apvts.getRawParameterValue (ParamIDs::tubeMix);
    depthValue = apvts.getRawParameterValue (ParamIDs::depth);
    phoneTranslateValue = apvts.getRawParameterValue (ParamIDs::phoneTranslate);
    mixValue = apvts.getRawParameterValue (ParamIDs::mix);
    outputGainValue = apvts.getRawParameterValue (ParamIDs::outputGain);
}

BrevaneProcessor::~BrevaneProcessor() = default;

bool BrevaneProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    // Only mono and stereo are allowed, and the input must match the output, so each channel in
    // has exactly one channel out.
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

void BrevaneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Both host entry points share one chain, and the flag marks the host's own bypass.
    process (buffer, false);
}

void BrevaneProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, true);
}

juce::AudioProcessorParameter* BrevaneProcessor::getBypassParameter() const
{
    return bypassParam;
}

//==============================================================================
int BrevaneProcessor::getNumPrograms()
{
    return static_cast<int> (factoryPresets().size());
}

const juce::String BrevaneProcessor::getProgramName (int index)
{
    // An out-of-range index gives an empty name instead of indexing past the preset list.
    if (! juce::isPositiveAndBelow (index, getNumPrograms()))
        return {};

    return factoryPresets()[static_cast<size_t> (index)].name;
}

void BrevaneProcessor::setCurrentProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, getNumPrograms()))
        return;

    currentProgram = index;

    // The listening switches (bypass and the phone check) survive a preset change.
    for (auto* parameter : getParameters())
    {
        // Parameters without a ranged interface have no ID or default to use here, so they are
        // left alone.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr || ranged->getParameterID() == bv::ParamIDs::bypass
            || ranged->getParameterID() == bv::ParamIDs::phoneCheck)
            continue;

        // Every other parameter goes back to its default first, so a parameter the preset does not
        // list ends at its default rather than at its previous value.
        ranged->setValueNotifyingHost (ranged->getDefaultValue());
    }

    // Preset values are in each parameter's own units and are converted to the 0..1 form the host
    // is notified with. IDs the tree does not hold are skipped.
    for (const auto& [id, value] : factoryPresets()[static_cast<size_t> (index)].values)
        if (auto* ranged = apvts.getParameter (id))
            ranged->setValueNotifyingHost (ranged->convertTo0to1 (value));
}

//==============================================================================
// This creates new instances of the plugin.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrevaneProcessor();
}
