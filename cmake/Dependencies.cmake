find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(RUBBERBAND REQUIRED IMPORTED_TARGET rubberband)

# zita-resampler (the preview's pitch and rate change outside the stretcher) ships no pkg-config file.
find_path(ZITA_RESAMPLER_INCLUDE_DIR zita-resampler/vresampler.h REQUIRED)
find_library(ZITA_RESAMPLER_LIBRARY zita-resampler REQUIRED)
add_library(velmoranth_zita_resampler INTERFACE)
target_include_directories(velmoranth_zita_resampler INTERFACE "${ZITA_RESAMPLER_INCLUDE_DIR}")
target_link_libraries(velmoranth_zita_resampler INTERFACE "${ZITA_RESAMPLER_LIBRARY}")

# What the engine's stretcher needs, for every target that compiles the engine.
add_library(velmoranth_stretch_libraries INTERFACE)
target_link_libraries(velmoranth_stretch_libraries INTERFACE PkgConfig::RUBBERBAND velmoranth_zita_resampler)

# Debian's JUCE is stripped of its bundled codecs and image libraries: every target that compiles
# the JUCE modules links the system ones instead.
pkg_check_modules(SYSTEM_CODECS REQUIRED IMPORTED_TARGET
    flac vorbisfile vorbisenc vorbis ogg opusfile libopusenc opus libpng libjpeg libwebp libwebpdemux zlib)
add_library(velmoranth_system_codecs INTERFACE)
target_link_libraries(velmoranth_system_codecs INTERFACE PkgConfig::SYSTEM_CODECS)
target_compile_definitions(velmoranth_system_codecs INTERFACE
    JUCE_INCLUDE_FLAC_CODE=0 JUCE_INCLUDE_OGGVORBIS_CODE=0 JUCE_INCLUDE_OPUS_CODE=0
    JUCE_INCLUDE_PNGLIB_CODE=0 JUCE_INCLUDE_JPEGLIB_CODE=0 JUCE_INCLUDE_WEBPLIB_CODE=0
    JUCE_INCLUDE_ZLIB_CODE=0)
