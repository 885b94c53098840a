# JUCE 9.0.4's web view on Linux passes each message between the program and its web-view helper
# process as JSON text with its length in bytes, and the reader takes that length as a count of
# characters: a message holding text beyond ASCII (an event, an answer or a script with an accent
# or a CJK name in it) is read past its end, a heap over-read in both processes that
# AddressSanitizer stops at once. juce_gui_extra is compiled from a copy in the build folder whose
# reader takes the length in bytes. A JUCE whose line differs stops the configure step, so that
# the mend is looked at again.
set(VELMORANTH_PATCHED_MODULES "${CMAKE_BINARY_DIR}/juce-modules")
set(webview_linux native/juce_WebBrowserComponent_linux.cpp)

file(COPY "${JUCE_MODULES_DIR}/juce_gui_extra" DESTINATION "${VELMORANTH_PATCHED_MODULES}"
     PATTERN "juce_WebBrowserComponent_linux.cpp" EXCLUDE)
file(READ "${JUCE_MODULES_DIR}/juce_gui_extra/${webview_linux}" webview_source)

set(webview_read [=[JSON::fromString (String { CharPointer_UTF8 { buffer.getData() },
                                                       lengthsBuffer.getJsonLength() });]=])
set(webview_mended [=[JSON::fromString (String::fromUTF8 (buffer.getData(),
                                                                (int) lengthsBuffer.getJsonLength()));]=])
string(FIND "${webview_source}" "${webview_read}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "JUCE's ${webview_linux} no longer holds the message reader that the build mends")
endif()
string(REPLACE "${webview_read}" "${webview_mended}" webview_source "${webview_source}")

# Written only when it changes, so that a new configure step rebuilds nothing.
set(webview_target "${VELMORANTH_PATCHED_MODULES}/juce_gui_extra/${webview_linux}")
set(webview_current "")
if(EXISTS "${webview_target}")
    file(READ "${webview_target}" webview_current)
endif()
if(NOT webview_current STREQUAL webview_source)
    file(WRITE "${webview_target}" "${webview_source}")
endif()
