#include "update/Addresses.h"
#include "update/Feed.h"
#include "update/Versions.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ovupdate;

namespace
{
struct VersionCase
{
    const char* a;
    const char* b;
    int expected;
};

const VersionCase versionCases[] = {
    { "1.4.1", "1.4.1.0", 0 },          // missing trailing parts are zeros
    { "1.10", "1.9", 1 },               // numeric, not textual
    { "V1.5", "1.4.9", 1 },             // a leading v of either case is dropped
    { "1.4.1-beta", "1.4.1", 0 },       // suffixes after the digits are ignored
    { "1rc2.0", "1.0", 0 },
    { "", "0", 0 },
    { "beta", "0", 0 },                 // no leading digit reads as 0, never newer than "0"
    { " V2 ", "1.99", 1 },
    { "vv2", "1", -1 },                 // only one v is dropped: "v2" reads as 0
    { "1.4", "1.4.1", -1 },
    { "2.0", "10.0", -1 },
    // More digits than an int holds saturate instead of wrapping round to a small or negative
    // number, so such a part stays the newest.
    { "99999999999", "2147483646", 1 },
    { "1.99999999999999999999", "1.5", 1 },
    { "4294967297", "2", 1 },           // 2^32 + 1 would wrap to 1 in 32 bits
};

struct UrlCase
{
    const char* address;
    bool acceptable;
};

const UrlCase urlCases[] = {
    { "https://example.com/x", true },
    { "HTTPS://EXAMPLE.COM/x", true },
    { "http://127.0.0.1:8080/updates.json", true },
    { "http://127.0.0.1/updates.json", true },
    { "http://localhost:9/x", true },
    { "HTTP://LOCALHOST/x", true },
    { "http://localhost", false },                   // neither ":" nor "/" after the name
    { "http://127.0.0.1.example.com/x", false },     // further name characters
    { "http://localhost.example.com/", false },
    { "http://example.com/x", false },
    { "ftp://example.com/x", false },
    { "file:///etc/passwd", false },
    { "", false },
    // User information before "@" would send plain http to another host.
    { "http://localhost:80@example.com/x", false },
    { "http://127.0.0.1:@example.com/", false },
    { "http://localhost:8080?x=@example.com", true },  // "@" only after the port: still local
};
} // namespace

TEST (UpdateVersions, CompareTable)
{
    for (const auto& c : versionCases)
    {
        EXPECT_EQ (compareVersions (c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ (compareVersions (c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST (UpdateVersions, PartsKeepEmptyPiecesAndSaturate)
{
    EXPECT_EQ (versionParts ("1..2"), (std::vector<int> { 1, 0, 2 }));
    EXPECT_EQ (versionParts (""), (std::vector<int> { 0 }));
    EXPECT_EQ (versionParts ("1."), (std::vector<int> { 1, 0 }));
    EXPECT_EQ (versionParts ("v3.rc1.7x"), (std::vector<int> { 3, 0, 7 }));
    EXPECT_EQ (versionParts ("2147483647"), (std::vector<int> { std::numeric_limits<int>::max() }));
    EXPECT_EQ (versionParts ("2147483648.1"), (std::vector<int> { std::numeric_limits<int>::max(), 1 }));
}

TEST (UpdateVersions, OnlyPlainVersionsAreOffered)
{
    struct Case
    {
        juce::String text;
        bool plain;
    };

    const Case cases[] = {
        { "1.4.1", true },
        { "v2", true },
        { "V1.5", true },
        { "1.5.0-beta2", true },
        { "1.5.0-beta.2", false },                              // the suffix's digits would count as a part
        { "2+build7", true },
        { "1.2.3.4.5.6", true },
        { "1.2.3.4.5.6.7", false },                             // more groups than a version has
        { "2 \xe2\x80\x94 licence expired, visit example.com", false }, // a sentence after the digits
        { "2-", false },
        { "1..2", false },
        { "1.", false },
        { ".1", false },
        { "beta", false },
        { "", false },
        { "vv2", false },
        { "1234567890", false },                                // more digits than a part holds
        { "1.0-" + juce::String::repeatedString ("a", 17), false }, // suffix too long
        { juce::String::repeatedString ("1.", 200000) + "1", false },
        { "1.5rc2", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isPlainVersion (c.text), c.plain) << c.text.substring (0, 40);
}

TEST (UpdateAddresses, RedirectTargets)
{
    struct Case
    {
        const char* from;
        const char* location;
        const char* target;
    };

    const Case cases[] = {
        { "https://a.example/updates.json", "https://b.example/feed.json", "https://b.example/feed.json" },
        { "https://a.example/updates.json", "http://evil.example/feed.json", "http://evil.example/feed.json" },
        { "https://a.example/dir/updates.json", "//b.example/x", "https://b.example/x" },
        { "https://a.example:8443/dir/updates.json?x=1", "/other.json", "https://a.example:8443/other.json" },
        { "http://127.0.0.1:8123/dir/updates.json?x=/y", "next.json", "http://127.0.0.1:8123/dir/next.json" },
        { "https://a.example", "feed.json", "https://a.example/feed.json" },
        { "https://a.example/updates.json", "  /spaced.json \r", "https://a.example/spaced.json" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (redirectTarget (c.from, c.location), juce::String (c.target)) << c.from << " -> " << c.location;
}

TEST (UpdateAddresses, AcceptableTable)
{
    for (const auto& c : urlCases)
        EXPECT_EQ (acceptableUrl (c.address), c.acceptable) << c.address;
}

TEST (UpdateAddresses, SitePathsBecomeFullOnTheMakersOrigin)
{
    const auto origin = makerOrigin();

    EXPECT_TRUE (origin.startsWith ("https://"));
    EXPECT_FALSE (origin.endsWithChar ('/'));
    EXPECT_TRUE (acceptableUrl (origin));
    EXPECT_EQ (defaultFeedUrl(), origin + "/updates.json");
    EXPECT_EQ ("https://" + makerHost(), origin);

    EXPECT_EQ (absolute ("/brevane/download"), origin + "/brevane/download");
    EXPECT_EQ (absolute ("//elsewhere.example/x"), origin + "//elsewhere.example/x");
    EXPECT_EQ (absolute ("https://example.com/a"), "https://example.com/a");
    EXPECT_EQ (absolute ("brevane/download"), "brevane/download");
    EXPECT_EQ (absolute (""), "");
}

TEST (UpdateAddresses, LaunchableUrlNeverCarriesShellCharacters)
{
    EXPECT_EQ (launchableUrl ("https://example.com/a/b?x=1&y=(2)#top"), "https://example.com/a/b?x=1&y=(2)#top");

    const auto hostile = launchableUrl (juce::String::fromUTF8 ("https://example.com/\"; rm -rf ~; echo \"$(id)`id`\\ \n\xc3\xa9"));
    EXPECT_EQ (hostile, "https://example.com/%22;%20rm%20-rf%20~;%20echo%20%22%24(id)%60id%60%5C%20%0A%C3%A9");

    for (auto bad : { "\"", "$", "`", "\\", " ", "\n" })
        EXPECT_FALSE (hostile.contains (bad)) << bad;
}

TEST (UpdateFeed, TopLevelShape)
{
    struct Case
    {
        const char* json;
        bool valid;
    };

    const Case cases[] = {
        { R"({"schema": 1, "products": {}})", true },
        { R"({"schema": 1.0, "products": {"brevane": {}}})", true },
        { R"({"schema": "1", "products": {}})", true },        // read through var conversions
        { R"({"schema": 1, "products": []})", true },          // an array passes; it offers nothing
        { R"([{"schema": 1, "products": {}}])", false },
        { R"({"schema": 2, "products": {}})", false },
        { R"({"products": {}})", false },
        { R"({"schema": 1})", false },
        { R"({"schema": 1, "products": "brevane"})", false },
        { R"("text")", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isValidFeed (juce::JSON::parse (c.json)), c.valid) << c.json;

    EXPECT_FALSE (isValidFeed ({}));
}
