# Sanitizer builds (VELMORANTH_SANITIZE, for example address,undefined or thread). Everything is
# instrumented, JUCE included, so that its locks and atomics are seen too.
#
# The sanitizers' run-time options live here and nowhere else: every test gets them through its
# ENVIRONMENT (tests/CMakeLists.txt), so that ctest run by hand in a sanitizer build folder, or one
# failing test run again, behaves as in scripts/test.sh. The suppression files name only libraries
# outside this project (GLib and the Secret Service client are not instrumented).
set(VELMORANTH_SANITIZER_ENVIRONMENT "")

if(VELMORANTH_SANITIZE)
    add_compile_options(-fsanitize=${VELMORANTH_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${VELMORANTH_SANITIZE})

    set(VELMORANTH_SANITIZER_ENVIRONMENT
        "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
        "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizers/tsan.supp"
        "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizers/lsan.supp")
endif()
