// Saving and restoring the plug-in state: the parameter tree as XML in JUCE's binary wrapper, with
// the index of the last recalled factory preset added.

#include "engine/PluginProcessor.h"
#include "engine/NumberText.h"
#include "engine/PlainXml.h"
#include "engine/Utf8.h"

#include <string_view>


namespace
{
const juce::Identifier programProperty ("program");

/** Makes every PARAM child usable before the tree takes it over. A child whose value is not a finite
    number is dropped (a NaN or infinity would otherwise reach the audio); finite values outside a
    parameter's range are clamped into it. Each parameter left without a child gets one holding its
    current value: the tree would otherwise reset it to its default. */
void prepareParameterChildren (juce::XmlElement& root, juce::AudioProcessorValueTreeState& tree,
                               const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    juce::Array<juce::XmlElement*> unusable;
    juce::StringArray restoredIds;

    for (auto* child : root.getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = child->getStringAttribute ("id");
        auto* parameter = tree.getParameter (id);

        if (parameter == nullptr)
            continue;

        const auto value = bv::parseFiniteNumber (child->getStringAttribute ("value"));

        if (! value.has_value())
        {
            unusable.add (child);
            continue;
        }

        const auto range = parameter->getNormalisableRange().getRange();
        const auto clamped = juce::jlimit ((double) range.getStart(), (double) range.getEnd(), *value);

        if (clamped != *value)
            child->setAttribute ("value", clamped);

        restoredIds.add (id);
    }

    for (auto* child : unusable)
        root.removeChildElement (child, true);

    for (auto* base : parameters)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base);

        if (parameter == nullptr || restoredIds.contains (parameter->getParameterID()))
            continue;

        auto* child = root.createNewChildElement ("PARAM");
        child->setAttribute ("id", parameter->getParameterID());
        child->setAttribute ("value", (double) tree.getRawParameterValue (parameter->getParameterID())->load());
    }
}
/** Where a blob in the host's wrapper format keeps its XML text: after the magic number and the
    stored length, for that length or up to the end, whichever comes first. Empty when the wrapper's
    own checks would refuse the blob anyway. */
std::string_view xmlTextOf (const void* data, int sizeInBytes)
{
    constexpr int headerBytes = 8;
    constexpr juce::uint32 magic = 0x21324356; // "VC2!"

    if (data == nullptr || sizeInBytes <= headerBytes)
        return {};

    auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return {};

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (storedLength <= 0)
        return {};

    std::string_view text (bytes + headerBytes, (size_t) juce::jmin (storedLength, sizeInBytes - headerBytes));
    return text.substr (0, text.find ('\0'));
}

/** Damaged text never reaches JUCE's XML reader, which reads past the end of its buffer on a
    malformed UTF-8 sequence and loops forever on some constructs a saved state never holds. */
bool xmlTextIsSafeToParse (std::string_view text)
{
    return bv::isWellFormedUtf8 (text.data(), text.size()) && bv::isPlainXmlElementTree (text);
}
} // namespace

void BrevaneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    state.setProperty (programProperty, currentProgram, nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void BrevaneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! xmlTextIsSafeToParse (xmlTextOf (data, sizeInBytes)))
        return;

    auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    // Older or hand-edited states may spell the root tag in another case; the live tree keeps its own.
    xml->setTagName (apvts.state.getType().toString());
    prepareParameterChildren (*xml, apvts, getParameters());

    auto restored = juce::ValueTree::fromXml (*xml);

    if (! restored.isValid())
        return;

    currentProgram = juce::jlimit (0, getNumPrograms() - 1, (int) restored.getProperty (programProperty, 0));

    // The program index lives in saved copies only.
    restored.removeProperty (programProperty, nullptr);
    apvts.replaceState (restored);
}
