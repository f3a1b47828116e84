/*
 * Checks how the processor's saved state is written and read back. A blob is a four-byte magic, a
 * little-endian text length, one line of XML under a BREVANE root, and a closing zero byte. Tests
 * save from one processor and load into another, covering round trips, byte-for-byte stability,
 * and a stored fixture that must keep reloading under a comma-decimal locale too. EditedProcessor
 * moves a processor off its defaults, so that a rejected load shows up as unchanged program,
 * parameters and tree. Other tests pin down how out-of-range, non-numeric or absent values are
 * clamped, ignored or defaulted.
 */
#include "CommaLocale.h"
#include "ProcessorHelpers.h"

#include <cstring>
#include <optional>

using namespace testing_support;

namespace
{
// Builds a block from literal bytes, appended one at a time, so that headers with chosen length
// fields or non-UTF-8 bytes can be written directly.
juce::MemoryBlock rawBlob (std::initializer_list<uint8_t> bytes)
{
    juce::MemoryBlock block;

    for (auto b : bytes)
        block.append (&b, 1);

    return block;
}

/** A processor moved away from every default, so that an ignored blob is visible. */
struct EditedProcessor
{
    EditedProcessor()
    {
        // Program 11, mix 0.6, bypass on and the "dark" tree property cover the three places a
        // load could write: the program index, parameter values and tree properties.
        p.setCurrentProgram (11);
        setValue (p, bv::ParamIDs::mix, 0.6f);
        setValue (p, bv::ParamIDs::bypass, 1.0f);
        p.apvts.state.setProperty ("dark", true, nullptr);
    }

    BrevaneProcessor p;
};

/** An input the state fuzzer once crashed JUCE's XML reader with. */
juce::MemoryBlock fuzzFinding (const char* name)
{
    juce::MemoryBlock block;
    juce::File (BREVANE_TEST_DATA_DIR).getSiblingFile ("fuzz").getChildFile ("corpus").getChildFile ("state_fuzzer")
        .getChildFile (name).loadFileAsData (block);
    return block;
}

juce::File fixtureFile()
{
    return juce::File (BREVANE_TEST_DATA_DIR).getChildFile ("state-1.4.1.bin");
}
} // namespace

TEST (State, RoundTripIntoAnotherInstance)
{
    EditedProcessor source;
    // A negative, non-round gain on top of the edited settings, so the round trip also has to
    // carry a value like -3.7 dB unchanged.
    setValue (source.p, bv::ParamIDs::outputGain, -3.7f);

    BrevaneProcessor target;
    loadState (target, saveState (source.p));

    EXPECT_EQ (snapshot (target), snapshot (source.p));
    EXPECT_EQ (target.getCurrentProgram(), 11);
    EXPECT_TRUE ((bool) target.apvts.state.getProperty ("dark"));
    // The program index travels as an attribute of the saved XML and is not left behind as a
    // property on the live tree.
    EXPECT_FALSE (target.apvts.state.hasProperty ("program"));
}

TEST (State, FreshInstanceSavesProgramZeroAndNoNightChoice)
{
    BrevaneProcessor p;
    const auto blob = saveState (p);
    // getXmlFromBinary unwraps the blob, so the checks below read the XML that the wrapper
    // carries.
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);

    EXPECT_EQ (xml->getTagName(), "BREVANE");
    EXPECT_EQ (xml->getStringAttribute ("program"), "0");
    EXPECT_FALSE (xml->hasAttribute ("dark"));
    // As many children as the 14 parameter IDs the fixture test expects.
    EXPECT_EQ (xml->getNumChildElements(), 14);

    // The wrapper: "VC2!", the XML length, the one-line text and a closing zero byte.
    const auto* bytes = static_cast<const uint8_t*> (blob.getData());
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    // The length excludes the nine wrapper bytes (four magic, four length, one terminator), so a
    // 109-byte blob declares 100 bytes of text.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (uint32_t) blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);
    EXPECT_FALSE (juce::String::fromUTF8 ((const char*) bytes + 8, (int) blob.getSize() - 9).containsChar ('\n'));
}

TEST (State, SaveRestoreSaveGivesIdenticalBytes)
{
    EditedProcessor source;
    const auto first = saveState (source.p);

    BrevaneProcessor other;
    loadState (other, first);
    // Loading and then saving must reproduce the exact bytes, so a reload writes nothing that the
    // original save did not.
    EXPECT_EQ (saveState (other), first);
}

TEST (State, UnusableBlobsChangeNothing)
{
    const auto wrongTag = blobFromXml (R"(<OTHERPLUGIN program="3"><PARAM id="mix" value="0.1"/></OTHERPLUGIN>)");

    auto zeroLength = blobFromXml (R"(<BREVANE program="3"/>)");
    // Zeroes the four length bytes after the magic, leaving valid XML text behind a header that
    // declares none of it.
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);

    auto badMagic = blobFromXml (R"(<BREVANE program="3"/>)");
    static_cast<char*> (badMagic.getData())[0] = 'X';

    // A shared project's size: deep enough to overflow the stack of a reader that recurses per level.
    constexpr int deepLevels = 100000;
    // 100000 opening and 100000 closing tags come to 300000 plus 400000 bytes, which is the 700 kB
    // named in the last case.
    std::string deepText = "<BREVANE program=\"3\">";

    for (int i = 0; i < deepLevels; ++i)
        deepText += "<A>";

    for (int i = 0; i < deepLevels; ++i)
        deepText += "</A>";

    const auto deeplyNested = blobFromText (deepText + "</BREVANE>");

    struct Case
    {
        const char* name;
        juce::MemoryBlock blob;
    };

    // "eight bytes" is a header declaring one byte of text with none following. "not XML" declares
    // and carries five bytes of plain text plus its terminator.
    const Case cases[] = {
        { "empty", {} },
        { "eight bytes", rawBlob ({ 'V', 'C', '2', '!', 1, 0, 0, 0 }) },
        { "no magic", badMagic },
        { "zero length", zeroLength },
        { "not XML", rawBlob ({ 'V', 'C', '2', '!', 5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0 }) },
        { "other root", wrongTag },
        { "not UTF-8", fuzzFinding ("truncated-utf8.bin") },
        { "malformed UTF-8 continuation", fuzzFinding ("malformed-continuation.bin") },
        { "processing instruction inside an element", fuzzFinding ("instruction-in-element.bin") },
        { "garbage", rawBlob ({ 0xff, 0xfe, 0x00, 0x13, 'r', 'a', 'n', 'd', 'o', 'm', 0x80, 0x00, 0x7f }) },
        { "700 kB of nested elements", deeplyNested },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh edited processor for each case, so one blob's changes cannot carry into the
        // next. The tree XML is compared alongside parameters and program to catch property
        // writes.
        EditedProcessor edited;
        const auto before = snapshot (edited.p);
        const auto stateBefore = edited.p.apvts.copyState().toXmlString();

        loadState (edited.p, c.blob);

        EXPECT_EQ (snapshot (edited.p), before);
        EXPECT_EQ (edited.p.getCurrentProgram(), 11);
        EXPECT_EQ (edited.p.apvts.copyState().toXmlString(), stateBefore);
    }
}

TEST (State, RootTagIsMatchedIgnoringCase)
{
    BrevaneProcessor p;
    // A lowercase root is accepted, and its program and PARAM values are applied.
    loadState (p, blobFromXml (R"(<brevane program="4"><PARAM id="mix" value="0.25"/></brevane>)"));
    EXPECT_FLOAT_EQ (valueOf (p, bv::ParamIDs::mix), 0.25f);
    EXPECT_EQ (p.getCurrentProgram(), 4);

    // The live tree keeps its own type, so the next save is still "BREVANE".
    auto xml = juce::AudioProcessor::getXmlFromBinary (saveState (p).getData(), (int) saveState (p).getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "BREVANE");
}

TEST (State, ProgramIndexIsClampedOrDefaulted)
{
    struct Case
    {
        const char* attribute;
        int expected;
    };

    // 42 and an index too large for an int both clamp to 18, and negatives clamp to 0. 3.6
    // truncates to 3. Text or an absent attribute gives 0 rather than keeping the edited 11.
    const Case cases[] = {
        { R"(program="42")", 18 },
        { R"(program="-3")", 0 },
        { R"(program="7")", 7 },
        { R"(program="99999999999999999999")", 18 },
        { R"(program="3.6")", 3 },
        { R"(program="two")", 0 },
        { "", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attribute);
        EditedProcessor edited;
        loadState (edited.p, blobFromXml (juce::String ("<BREVANE ") + c.attribute + "/>"));
        EXPECT_EQ (edited.p.getCurrentProgram(), c.expected);
    }
}

TEST (State, MissingParameterKeepsItsCurrentValue)
{
    BrevaneProcessor p;
    setValue (p, bv::ParamIDs::depth, 0.9f);
    // Only mix is present, so depth must keep the 0.9 set before the load rather than return to a
    // default.
    loadState (p, blobFromXml (R"(<BREVANE><PARAM id="mix" value="0.5"/></BREVANE>)"));
    EXPECT_NEAR (valueOf (p, bv::ParamIDs::depth), 0.9f, 1e-6f);
    EXPECT_FLOAT_EQ (valueOf (p, bv::ParamIDs::mix), 0.5f);
}

TEST (State, NonFiniteOrNonNumericValuesAreIgnoredAndOthersClamped)
{
    struct Case
    {
        const char* id;
        const char* text;
        float expected; // in the parameter's own units; the current value is 0.9 / -6 dB
    };

    // Text that is not wholly a finite number leaves the value at 0.9 or -6 dB; this includes
    // 1e999, which overflows, trailing junk and the empty string. Surrounding spaces are accepted.
    // Finite values clamp to the range: 40 dB becomes 12, -1e9 becomes -18, and mode 3 becomes 1.
    // An underflowing exponent reads as 0.
    const Case cases[] = {
        { "brightness", "nan", 0.9f },
        { "brightness", "NaN", 0.9f },
        { "brightness", "inf", 0.9f },
        { "brightness", "-inf", 0.9f },
        { "brightness", "1e999", 0.9f },
        { "brightness", "loud", 0.9f },
        { "brightness", "", 0.9f },
        { "brightness", "0.5x", 0.9f },
        { "brightness", "0.25", 0.25f },
        { "brightness", " 0.75 ", 0.75f },
        { "brightness", "7", 1.0f },
        { "brightness", "-2", 0.0f },
        { "outputGain", "40", 12.0f },
        { "outputGain", "-1e9", -18.0f },
        { "outputGain", "nan", -6.0f },
        { "mode", "3", 1.0f },
        { "brightness", "1e-99999999999", 0.0f },
        { "brightness", "5e-1", 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " = '" + c.text + "'");
        BrevaneProcessor p;
        setValue (p, bv::ParamIDs::brightness, 0.9f);
        setValue (p, bv::ParamIDs::outputGain, -6.0f);

        loadState (p, blobFromXml (juce::String ("<BREVANE><PARAM id=\"") + c.id + "\" value=\"" + c.text + "\"/>"
                                   + "<PARAM id=\"mix\" value=\"0.4\"/></BREVANE>"));

        EXPECT_NEAR (valueOf (p, c.id), c.expected, 1e-5f);
        // The valid mix after the bad entry still loads, so one unusable value does not reject the
        // rest of the blob.
        EXPECT_NEAR (valueOf (p, bv::ParamIDs::mix), 0.4f, 1e-6f);

        for (const auto& [id, value] : snapshot (p))
            EXPECT_TRUE (std::isfinite (value)) << id;

        // What is saved next is finite too.
        auto xml = juce::AudioProcessor::getXmlFromBinary (saveState (p).getData(), (int) saveState (p).getSize());
        ASSERT_NE (xml, nullptr);

        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            EXPECT_TRUE (std::isfinite (child->getDoubleAttribute ("value"))) << child->getStringAttribute ("id");
    }
}

// A state saved by version 1.4.1. If a parameter ID is ever renamed, users' sessions stop recalling
// it and this test fails. It reloads the same in a host running under a comma-decimal locale.
TEST (State, FirstReleaseStateReloadsForever)
{
    juce::MemoryBlock blob;
    ASSERT_TRUE (fixtureFile().loadFileAsData (blob)) << fixtureFile().getFullPathName();

    // Values are in each parameter's own units; outputGain is in dB.
    const std::map<juce::String, float> expected {
        { "mode", 1.0f }, { "brightness", 0.62f }, { "warmth", 0.41f }, { "tubeDrive", 0.57f },
        { "tubeBias", 0.33f }, { "tubeTone", 0.71f }, { "tubeMix", 0.8f }, { "depth", 0.66f },
        { "phoneTranslate", 0.45f }, { "phoneCheck", 1.0f }, { "mix", 0.9f }, { "outputGain", -2.5f },
        { "ceilingOn", 0.0f }, { "bypass", 1.0f },
    };

    for (const bool commaLocale : { false, true })
    {
        SCOPED_TRACE (commaLocale ? "de_DE" : "C");
        // Held in an optional so that the comma locale is installed only on the second pass and
        // goes out of scope when that pass ends.
        std::optional<ScopedCommaLocale> locale;

        if (commaLocale)
        {
            locale.emplace();
            ASSERT_TRUE (locale->isActive()) << "no de_DE.UTF-8 locale (localedef from Debian's locales)";
        }

        BrevaneProcessor p;
        loadState (p, blob);

        const auto actual = snapshot (p);
        ASSERT_EQ (actual.size(), expected.size());

        for (const auto& [id, value] : expected)
            EXPECT_NEAR (actual.at (id), value, 1e-5f) << id;

        EXPECT_EQ (p.getCurrentProgram(), 12);
        EXPECT_TRUE ((bool) p.apvts.state.getProperty ("dark"));
        // The save must match the fixture byte for byte in both locales, so the way numbers are
        // written does not depend on the locale.
        EXPECT_EQ (saveState (p), blob);
    }
}

// A host may leave a switch at any normalised value (0.64 is "on"); the state holds the switch's
// own value, and after a restore the host must read back exactly that, not what it set before.
TEST (State, EveryParameterReadsBackTheRestoredValue)
{
    BrevaneProcessor source;
    parameter (source, "ceilingOn").setValueNotifyingHost (0.64f);
    parameter (source, "phoneCheck").setValueNotifyingHost (0.3f);
    parameter (source, "mode").setValueNotifyingHost (0.7f);
    const auto saved = saveState (source);

    // The host changes something else, then restores: the switches keep their odd values, which the
    // restored tree already matches.
    setValue (source, bv::ParamIDs::mix, 0.25f);
    loadState (source, saved);

    for (auto* base : source.getParameters())
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (base);
        // Every parameter must be a ranged one for the conversion compared below to apply.
        ASSERT_NE (p, nullptr);
        const auto stored = source.apvts.getRawParameterValue (p->getParameterID())->load();
        // Exact equality: each parameter's normalised value must be the normalisation of the
        // stored raw value, so ceilingOn's 0.64 reads back as 1.0 and phoneCheck's 0.3 as 0.0.
        EXPECT_EQ (p->getValue(), p->convertTo0to1 (stored)) << p->getParameterID();
    }

    EXPECT_EQ (parameter (source, "ceilingOn").getValue(), 1.0f);
    EXPECT_EQ (parameter (source, "phoneCheck").getValue(), 0.0f);
    // Mix returns to the 1.0 it had when saved, undoing the later 0.25.
    EXPECT_EQ (valueOf (source, bv::ParamIDs::mix), 1.0f);
}
