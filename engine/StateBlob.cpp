// Saving and restoring the plug-in state: the parameter tree as XML in JUCE's binary wrapper, with
// the index of the last recalled factory preset added.

#include "engine/Parameters.h"
#include "engine/PluginProcessor.h"
#include "text/NumberText.h"
#include "text/PlainXml.h"
#include "text/Utf8.h"

#include <string_view>


namespace
{
const juce::Identifier programProperty (bv::StateIDs::program);
const juce::Identifier darkProperty (bv::StateIDs::dark);

/** "-0.25", "3", "0.6200000047683716": a number JUCE's reader takes as it stands. */
bool isPlainDecimal (const juce::String& text)
{
    constexpr int longestPlainNumber = 40;
    const auto digits = text.trimCharactersAtStart ("-");

    return text.length() <= longestPlainNumber && text.indexOfChar ('-') <= 0
        && digits.isNotEmpty() && digits.containsOnly ("0123456789.")
        && digits.indexOfChar ('.') == digits.lastIndexOfChar ('.');
}

/** The root's own attributes as the tree will read them: "program" is read here (JUCE's integer
    reader overflows on long digit strings) and removed, "dark" becomes a plain 1 or 0. Returns the
    program index, 0 when absent or not a number. */
int takeRootAttributes (juce::XmlElement& root, int numPrograms)
{
    const auto program = bv::parseFiniteNumber (root.getStringAttribute (programProperty.toString()));
    root.removeAttribute (programProperty);

    if (root.hasAttribute (darkProperty))
        root.setAttribute (darkProperty, bv::isOnText (root.getStringAttribute (darkProperty)) ? 1 : 0);

    if (! program.has_value())
        return 0;

    return (int) juce::jlimit (0.0, (double) (numPrograms - 1), *program);
}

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

        // JUCE's own number reader overflows on long exponents, so anything but a plain decimal
        // is handed on as the value read here.
        if (clamped != *value || ! isPlainDecimal (child->getStringAttribute ("value")))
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
    state.setProperty (programProperty, currentProgram.load(), nullptr);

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

    // The program index lives in saved copies only.
    const auto program = takeRootAttributes (*xml, getNumPrograms());
    auto restored = juce::ValueTree::fromXml (*xml);

    if (! restored.isValid())
        return;

    currentProgram = program;
    apvts.replaceState (restored);
    readBackRestoredValues();
}

void BrevaneProcessor::readBackRestoredValues()
{
    // The tree only pushes values that differ from what it holds. A switch a host left at, say, 0.64
    // holds "1" already, so it would keep reading back 0.64 instead of the restored 1.
    for (auto* base : getParameters())
    {
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base))
        {
            const auto restored = parameter->convertTo0to1 (apvts.getRawParameterValue (parameter->getParameterID())->load());

            if (parameter->getValue() != restored)
                parameter->setValueNotifyingHost (restored);
        }
    }
}
