# The built-in piano: thirty notes, every third MIDI note from 21 (A0) to 108 (C8), as mono 44.1 kHz
# Ogg Vorbis files that scripts/fetch-piano.sh converts and links at .deps/piano. They are embedded
# as BinaryData::getNamedResource ("_021_ogg", size) ... ("_108_ogg", size): juceaide names each
# resource after its file, with a leading underscore because the name starts with a digit.
# Credits for the recordings are in resources/piano/CREDITS.txt.
if(NOT COMMAND juce_add_binary_data)
    message(FATAL_ERROR "include cmake/Juce.cmake before cmake/PianoSamples.cmake")
endif()
if(NOT DEFINED VELMORANTH_DEPS)
    set(VELMORANTH_DEPS "${CMAKE_SOURCE_DIR}/.deps")
endif()

set(VELMORANTH_PIANO_DIR "${VELMORANTH_DEPS}/piano")
set(VELMORANTH_PIANO_SAMPLES)
set(missing_piano_samples)
foreach(note RANGE 21 108 3)
    # Three-digit names keep the files, and so the resource list, in note order.
    if(note LESS 100)
        set(note "0${note}")
    endif()
    set(sample "${VELMORANTH_PIANO_DIR}/${note}.ogg")
    list(APPEND VELMORANTH_PIANO_SAMPLES "${sample}")
    if(NOT EXISTS "${sample}")
        list(APPEND missing_piano_samples "${note}.ogg")
    endif()
endforeach()

if(missing_piano_samples)
    list(LENGTH missing_piano_samples missing_count)
    list(GET missing_piano_samples 0 first_missing)
    message(FATAL_ERROR "${missing_count} of the 30 piano samples are missing from "
        "${VELMORANTH_PIANO_DIR} (${first_missing} first): run scripts/setup-deps.sh")
endif()

juce_add_binary_data(velmoranth_piano_samples
    NAMESPACE BinaryData
    HEADER_NAME PianoSamples.h
    SOURCES ${VELMORANTH_PIANO_SAMPLES})
# The same archive goes into the VST3 module, a shared object.
set_target_properties(velmoranth_piano_samples PROPERTIES POSITION_INDEPENDENT_CODE ON)
