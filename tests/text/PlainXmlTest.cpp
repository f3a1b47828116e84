/*
 * Runs bv::isPlainXmlElementTree over a table of texts and expects each to be accepted or refused.
 * Elements with attributes are accepted with or without an XML declaration, with whitespace
 * between parts, with the five standard entities and with numeric character references. Text
 * content, processing instructions, comments, CDATA, DOCTYPE, unknown or unterminated references,
 * markup inside a value, unbalanced tags, two roots, attributes without a separating space and
 * empty input are refused. Nesting is accepted up to bv::maxPlainXmlDepth levels and refused one
 * level beyond, even when the input is very large.
 */
#include "text/PlainXml.h"

#include <gtest/gtest.h>

#include <string>

TEST (PlainXml, AcceptsWhatStatesHoldAndNothingElse)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool accepted;
    };

    // Builds levels opening tags followed by as many closing ones, so nested (2) is
    // "<A><A></A></A>" and the depth is exactly levels.
    const auto nested = [] (int levels)
    {
        std::string text;

        for (int i = 0; i < levels; ++i)
            text += "<A>";

        for (int i = 0; i < levels; ++i)
            text += "</A>";

        return text;
    };

    const Case cases[] = {
        { "a saved state", R"(<?xml version="1.0" encoding="UTF-8"?> <BREVANE program="3" dark="1"><PARAM id="mix" value="0.5"/><PARAM id="mode" value="1.0"/></BREVANE>)", true },
        { "no declaration, spaces and new lines", "\n<brevane>\n  <PARAM id='mix' value = \"1e-3\" />\n</brevane>\n", true },
        { "standard entities in a value", R"(<A b="&amp;&lt;&gt;&quot;&apos;"/>)", true },
        { "text inside an element", R"(<A><B/>text</A>)", false },
        { "instruction inside an element", R"(<A><B c="1"/><?x y?>text</A>)", false },
        { "instruction after the root", R"(<A/><?x y?>)", false },
        { "comment", R"(<A><!-- note --></A>)", false },
        { "CDATA", R"(<A><![CDATA[x]]></A>)", false },
        { "DOCTYPE", R"(<!DOCTYPE A><A/>)", false },
        { "character references", R"(<A b="&#10;&#x7B;"/>)", true },
        { "unknown entity", R"(<A b="&nbsp;"/>)", false },
        { "unterminated reference", R"(<A b="&#1234567890;"/>)", false },
        { "markup in a value", R"(<A b="<B/>"/>)", false },
        { "unclosed value", R"(<A b="1/>)", false },
        { "unclosed element", R"(<A><B/>)", false },
        { "two roots", R"(<A/><B/>)", false },
        { "stray closing tag", R"(</A>)", false },
        { "attribute without a space", R"(<A b="1"c="2"/>)", false },
        { "declaration holding markup", R"(<?xml <A/> ?><A/>)", false },
        { "empty", "", false },
        { "nested as deep as allowed", nested (bv::maxPlainXmlDepth), true },
        { "nested one level deeper", nested (bv::maxPlainXmlDepth + 1), false },
        { "a megabyte of nesting", nested (100000), false },
    };

    // The case name is streamed into the message, so a failure says which text was judged wrongly.
    for (const auto& c : cases)
        EXPECT_EQ (bv::isPlainXmlElementTree (c.text), c.accepted) << c.name;
}
