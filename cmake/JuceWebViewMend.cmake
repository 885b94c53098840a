# juce_gui_extra is compiled from a copy in the build folder with two lines of JUCE 9.0.4 mended.
# A JUCE whose line differs stops the configure step, so that the mend is looked at again.
#
# 1. The web view on Linux passes each message between the program and its web-view helper process
#    as JSON text with its length in bytes, and the reader takes that length as a count of
#    characters: a message holding text beyond ASCII (an event, an answer or a script with an
#    accent or a CJK name in it) is read past its end, a heap over-read in both processes that
#    AddressSanitizer stops at once. The mended reader takes the length in bytes.
# 2. The embedded helper window's resize notice is handled by a message that holds the embedding
#    component's inner object; an editor closed before that message runs (a host that opens and
#    closes the window quickly) has it run on freed memory. The mended message checks that its
#    component is still there.
set(VELMORANTH_PATCHED_MODULES "${CMAKE_BINARY_DIR}/juce-modules")
set(webview_linux native/juce_WebBrowserComponent_linux.cpp)
set(xembed_linux native/juce_XEmbedComponent_linux.cpp)

file(COPY "${JUCE_MODULES_DIR}/juce_gui_extra" DESTINATION "${VELMORANTH_PATCHED_MODULES}"
     PATTERN "juce_WebBrowserComponent_linux.cpp" EXCLUDE
     PATTERN "juce_XEmbedComponent_linux.cpp" EXCLUDE)

# Copies one file of juce_gui_extra with `original` replaced by `mended`; written only when it
# changes, so that a new configure step rebuilds nothing.
function(velmoranth_mend_juce_file file original mended)
    file(READ "${JUCE_MODULES_DIR}/juce_gui_extra/${file}" source)
    string(FIND "${source}" "${original}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "JUCE's ${file} no longer holds the line that the build mends")
    endif()
    string(REPLACE "${original}" "${mended}" source "${source}")

    set(target "${VELMORANTH_PATCHED_MODULES}/juce_gui_extra/${file}")
    set(current "")
    if(EXISTS "${target}")
        file(READ "${target}" current)
    endif()
    if(NOT current STREQUAL source)
        file(WRITE "${target}" "${source}")
    endif()
endfunction()

velmoranth_mend_juce_file("${webview_linux}"
    [=[JSON::fromString (String { CharPointer_UTF8 { buffer.getData() },
                                                       lengthsBuffer.getJsonLength() });]=]
    [=[JSON::fromString (String::fromUTF8 (buffer.getData(),
                                                                (int) lengthsBuffer.getJsonLength()));]=])

velmoranth_mend_juce_file("${xembed_linux}"
    [=[MessageManager::callAsync ([this] { componentMovedOrResized (owner, true, true); });]=]
    [=[MessageManager::callAsync ([this, alive = Component::SafePointer<Component> (&owner)]
                                                                  {
                                                                      if (alive != nullptr)
                                                                          componentMovedOrResized (owner, true, true);
                                                                  });]=])
