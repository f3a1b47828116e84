#include "update/Feed.h"
#include "update/UpdateFiles.h"

namespace ovupdate
{
namespace
{
constexpr int supportedSchema = 1;
}

juce::String platformKey()
{
   #if JUCE_MAC
    return "mac";
   #else
    // Builds for Linux read their own entry, so a release can be offered on one platform before
    // the other.
    return "linux";
   #endif
}

bool isValidFeed (const juce::var& value)
{
    return value.isObject()
        && jsonWholeNumber (value.getProperty ("schema", 0), 0) == supportedSchema
        && value.getProperty ("products", {}).isObject();
}
} // namespace ovupdate
