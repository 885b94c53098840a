# The fuzzing build (VELMORANTH_FUZZ=ON): clang's libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer on everything, JUCE included, so that a fault inside JUCE's readers is
# caught where it happens. scripts/fuzz.sh builds it into build-fuzz and runs every target.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VELMORANTH_FUZZ needs clang: configure with CC=clang CXX=clang++")
endif()
if(VELMORANTH_SANITIZE)
    message(FATAL_ERROR "VELMORANTH_FUZZ brings its own sanitizers: leave VELMORANTH_SANITIZE empty")
endif()

# fuzzer-no-link: coverage for libFuzzer in every object; only the targets link its main.
# Signed overflow is left recoverable, so that tests/fuzz/ubsan.supp can name the one place in
# JUCE where it is known (scripts/fuzz.sh still stops at any other).
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fsanitize-recover=signed-integer-overflow -fno-omit-frame-pointer -g)
add_link_options(-fsanitize=address,undefined)

# velmoranth_fuzz_target(name source [libraries...]): the program velmoranth_fuzz_<name> from one
# source in tests/fuzz, its seed corpus in tests/fuzz/corpus/<name>. Without libraries it links
# the store and the engine's libraries.
function(velmoranth_fuzz_target name source)
    set(libraries ${ARGN})
    if(NOT libraries)
        set(libraries velmoranth_core)
    endif()
    add_executable(velmoranth_fuzz_${name} ${source} FuzzSupport.cpp)
    # FuzzSupport reads texts with the store's UTF-8 rule.
    list(APPEND libraries velmoranth_store)
    target_link_libraries(velmoranth_fuzz_${name} PRIVATE ${libraries})
    target_include_directories(velmoranth_fuzz_${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests/fuzz")
    target_link_options(velmoranth_fuzz_${name} PRIVATE -fsanitize=fuzzer)
    if(NOT EXISTS "${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name}")
        message(FATAL_ERROR "fuzz target ${name} has no seed corpus in tests/fuzz/corpus/${name}")
    endif()
    set_property(GLOBAL APPEND PROPERTY VELMORANTH_FUZZ_TARGETS ${name})
endfunction()
