# JUCE comes unpacked from Debian's package files by scripts/setup-deps.sh, linked at .deps/juce.
# The package's JUCEConfig.cmake hard-codes /usr paths, so its two helper files are included
# directly and the modules added by hand. juceaide is built from an older JUCE whose command line
# for the two calls made on Linux (binarydata, header) is unchanged.
set(VELMORANTH_DEPS "${CMAKE_SOURCE_DIR}/.deps" CACHE PATH "Unpacked JUCE and juceaide")
set(JUCE_ROOT "${VELMORANTH_DEPS}/juce")
set(JUCE_CMAKE_DIR "${JUCE_ROOT}/usr/lib/x86_64-linux-gnu/cmake/JUCE-9.0.4")
set(JUCE_MODULES_DIR "${JUCE_ROOT}/usr/share/juce/modules" CACHE INTERNAL "The path to JUCE modules")

if(NOT EXISTS "${JUCE_CMAKE_DIR}/JUCEUtils.cmake" OR NOT EXISTS "${VELMORANTH_DEPS}/juceaide/bin/juceaide")
    message(FATAL_ERROR "JUCE is missing: run scripts/setup-deps.sh first")
endif()

add_executable(juce::juceaide IMPORTED)
set_target_properties(juce::juceaide PROPERTIES IMPORTED_LOCATION "${VELMORANTH_DEPS}/juceaide/bin/juceaide")

include("${JUCE_CMAKE_DIR}/JUCEModuleSupport.cmake")
include("${JUCE_CMAKE_DIR}/JUCEUtils.cmake")

foreach(module IN ITEMS juce_core juce_events juce_data_structures juce_audio_basics juce_audio_formats
        juce_audio_processors_headless juce_audio_processors juce_audio_devices juce_audio_utils
        juce_graphics juce_gui_basics juce_audio_plugin_client)
    juce_add_module("${JUCE_MODULES_DIR}/${module}" ALIAS_NAMESPACE juce)
endforeach()

# The web view's module, mended (cmake/JuceWebViewMend.cmake).
include("${CMAKE_CURRENT_LIST_DIR}/JuceWebViewMend.cmake")
juce_add_module("${VELMORANTH_PATCHED_MODULES}/juce_gui_extra" ALIAS_NAMESPACE juce)
