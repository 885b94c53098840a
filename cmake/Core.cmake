# The engine's sources are compiled twice: into the plug-in (with JUCE's plug-in settings) and into
# velmoranth_core, a GUI-free static library that the tests and benchmarks link.
set(VELMORANTH_CORE_SOURCES
    core/SoundLoader.cpp
    core/TempoMath.cpp
    core/TimeStretcher.cpp
    core/PreviewPlayer.cpp
    core/Sampler.cpp
    core/PianoSet.cpp
    core/MidiClipPlayer.cpp
    core/BuiltInPiano.cpp
    core/EditRender.cpp
    core/WavWriter.cpp
    core/SavedStateReader.cpp
    core/ProcessorState.cpp
    core/VelmoranthProcessor.cpp)
list(TRANSFORM VELMORANTH_CORE_SOURCES PREPEND "${CMAKE_SOURCE_DIR}/")

# JUCE's headless modules built once for every test and benchmark program. The definitions and
# include folders that the modules need are passed on to whatever links the library.
# With libcurl, because the store's fetch jobs read juce::URL streams over HTTPS.
pkg_check_modules(LIBCURL REQUIRED IMPORTED_TARGET libcurl)
add_library(velmoranth_juce_headless STATIC)
target_link_libraries(velmoranth_juce_headless
    PRIVATE juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_audio_basics
            juce::juce_audio_formats juce::juce_audio_devices juce::juce_audio_processors_headless
    PUBLIC juce::juce_recommended_config_flags velmoranth_system_codecs PkgConfig::LIBCURL Threads::Threads)
target_compile_definitions(velmoranth_juce_headless
    PUBLIC JUCE_USE_CURL=1 JUCE_WEB_BROWSER=0 JUCE_MODAL_LOOPS_PERMITTED=1 JUCE_USE_MP3AUDIOFORMAT=1
           JUCE_STANDALONE_APPLICATION=0
    INTERFACE $<TARGET_PROPERTY:velmoranth_juce_headless,COMPILE_DEFINITIONS>)
target_include_directories(velmoranth_juce_headless
    INTERFACE $<TARGET_PROPERTY:velmoranth_juce_headless,INCLUDE_DIRECTORIES>)
set_target_properties(velmoranth_juce_headless PROPERTIES POSITION_INDEPENDENT_CODE ON)

add_library(velmoranth_core STATIC ${VELMORANTH_CORE_SOURCES})
target_include_directories(velmoranth_core PUBLIC "${CMAKE_SOURCE_DIR}")
# The processor holds a share of the cloud store (cmake/Store.cmake).
target_link_libraries(velmoranth_core PUBLIC velmoranth_juce_headless velmoranth_store velmoranth_stretch_libraries velmoranth_piano_samples)
target_compile_definitions(velmoranth_core PUBLIC VELMORANTH_HEADLESS=1)
