/*
 * Table-driven check that parseJsonBytes accepts only JSON that is well-formed UTF-8 and nested no
 * deeper than ovupdate::maxJsonNesting, and that it returns a void var for anything else. The
 * cases cover an optional byte-order mark, every kind of malformed UTF-8 sequence, and the exact
 * nesting boundary. They also cover very deep input and brackets inside strings.
 */
#include "update/UpdateFiles.h"

#include <gtest/gtest.h>

TEST (JsonBytes, OnlyUtf8JsonIsParsed)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool parsed;
    };

    // nested (3, '[', ']') gives "[[[]]]": levels opening brackets followed by the same number of
    // closing ones.
    const auto nested = [] (int levels, char open, char close)
    {
        return std::string ((size_t) levels, open) + std::string ((size_t) levels, close);
    };

    const auto megabyteOfBrackets = std::string (1000000, '[');

    // The last row opens 1000 brackets inside a string, which must not count toward the nesting
    // limit. Its escaped quote must not end the string early either.
    const Case cases[] = {
        { "object", R"({"schema": 1})", true },
        { "with a byte-order mark", "\xef\xbb\xbf{\"schema\": 1}", true },
        { "non-ASCII text", "{\"name\": \"Br\xc3\xa9vane\"}", true },
        { "not JSON", "schema = 1", false },
        { "empty", "", false },
        { "stray continuation bytes", "[1,2,\xb0\xb0\xb0\xb0]", false },
        { "truncated character at the end", "{\"name\": \"x\"}\xf0\x9f", false },
        { "invalid lead byte", "{\"name\": \"\xfe\"}", false },
        { "lead byte where a continuation belongs", "{\"name\": \"\xc2\xc2\xc2\"}", false },
        { "overlong form", "{\"name\": \"\xc0\xaf\"}", false },
        { "surrogate", "{\"name\": \"\xed\xa0\x80\"}", false },
        { "four-byte character", "{\"name\": \"\xf0\x9f\x8e\xa7\"}", true },
        { "arrays nested as deep as allowed", nested (ovupdate::maxJsonNesting, '[', ']'), true },
        { "arrays nested one level deeper", nested (ovupdate::maxJsonNesting + 1, '[', ']'), false },
        { "a megabyte of opening brackets", megabyteOfBrackets, false },
        { "400 kB of nested objects", "{\"a\":" + std::string (200000, '{') + std::string (200000, '}') + "}", false },
        { "brackets inside strings do not count", "[\"" + std::string (1000, '[') + "\\\"\", \"{\"]", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto value = ovupdate::parseJsonBytes (c.bytes.data(), c.bytes.size());
        // A non-void result is what "parsed" means here. Rejected input gives void.
        EXPECT_EQ (! value.isVoid(), c.parsed);
    }
}
