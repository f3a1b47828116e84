# Typefaces from npm (installed by tools/bootstrap.sh with `npm ci`), embedded as binary data.
# They are copied under short names first so their symbols read Oswald_ttf, SpaceMonoBold_ttf...

set (font_root "${CMAKE_CURRENT_SOURCE_DIR}/node_modules/@expo-google-fonts")
set (font_files
    "oswald/400Regular/Oswald_400Regular.ttf=Oswald.ttf"
    "bebas-neue/400Regular/BebasNeue_400Regular.ttf=BebasNeue.ttf"
    "righteous/400Regular/Righteous_400Regular.ttf=Righteous.ttf"
    "space-mono/400Regular/SpaceMono_400Regular.ttf=SpaceMono.ttf"
    "space-mono/700Bold/SpaceMono_700Bold.ttf=SpaceMonoBold.ttf")

set (resource_dir "${CMAKE_BINARY_DIR}/resources")
set (resource_files)
foreach (entry IN LISTS font_files)
    string (REPLACE "=" ";" pair "${entry}")
    list (GET pair 0 source)
    list (GET pair 1 target)
    if (NOT EXISTS "${font_root}/${source}")
        message (FATAL_ERROR "Missing font ${font_root}/${source}: run tools/bootstrap.sh (npm ci) first.")
    endif()
    configure_file ("${font_root}/${source}" "${resource_dir}/${target}" COPYONLY)
    list (APPEND resource_files "${resource_dir}/${target}")
endforeach()

# Artwork generated or kept in resources/ joins the same target.
file (GLOB artwork CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/resources/*.png"
                                     "${CMAKE_CURRENT_SOURCE_DIR}/resources/*.jpg")
list (APPEND resource_files ${artwork})

juce_add_binary_data (brevane_resources
    HEADER_NAME BrevaneResources.h
    NAMESPACE BrevaneResources
    SOURCES ${resource_files})
