# The update checker's one build setting: the maker's web origin. The release feed is read from
# "<origin>/updates.json", site paths in the feed are made full with it, and its host name is the
# one named when the server cannot be reached. The default lies under the reserved .invalid domain,
# which nobody can register, so a build that does not set the real origin checks nothing instead
# of asking a stranger's server. Release builds pass -DORVEL_UPDATE_ORIGIN=https://<maker's host>.

set (ORVEL_UPDATE_ORIGIN "https://updates.orvel.invalid" CACHE STRING
     "The maker's web origin (https://host, no trailing slash) serving /updates.json")

target_compile_definitions (Brevane PRIVATE ORVEL_UPDATE_ORIGIN="${ORVEL_UPDATE_ORIGIN}")

# libcurl is opened when the first update check runs instead of being a load-time dependency: a
# machine without the exact libcurl the build saw still loads the plug-in, and its update check
# simply fails ("Could not reach ..."). Every unit that includes JUCE must agree, so it is PUBLIC.
target_compile_definitions (Brevane PUBLIC JUCE_LOAD_CURL_SYMBOLS_LAZILY=1)
