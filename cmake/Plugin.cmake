# The VST3 module and the standalone program, both from one JUCE plug-in target.
juce_add_plugin(Velmoranth
    PRODUCT_NAME "Velmoranth"
    COMPANY_NAME "Velmoranth Audio"
    BUNDLE_ID com.velmoranth.velmoranth
    VERSION 0.4.0
    PLUGIN_MANUFACTURER_CODE Vlmr
    PLUGIN_CODE Vlm1
    FORMATS VST3 Standalone
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    VST3_CATEGORIES Instrument Sampler
    NEEDS_WEB_BROWSER TRUE
    NEEDS_CURL TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_sources(Velmoranth PRIVATE ${VELMORANTH_CORE_SOURCES} ${VELMORANTH_STORE_SOURCES} ${VELMORANTH_EDITOR_SOURCES})
target_include_directories(Velmoranth PRIVATE "${CMAKE_SOURCE_DIR}")
target_compile_definitions(Velmoranth
    PUBLIC JUCE_WEB_BROWSER=1 JUCE_USE_CURL=1 JUCE_VST3_CAN_REPLACE_VST2=0 JUCE_USE_MP3AUDIOFORMAT=1
    PRIVATE ${VELMORANTH_STORE_DEFINITIONS})
target_link_libraries(Velmoranth
    PRIVATE juce::juce_audio_utils juce::juce_gui_extra velmoranth_stretch_libraries
            ${VELMORANTH_STORE_PLATFORM_LIBRARIES} ${VELMORANTH_EDITOR_PLATFORM_LIBRARIES}
            velmoranth_system_codecs velmoranth_piano_samples velmoranth_webui
    PUBLIC juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)
