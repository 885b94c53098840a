# The editor's sources. They need JUCE's GUI modules with the web browser, so they are compiled
# only into targets that have them (the plug-in, and the editor's test programs), never into the
# headless velmoranth_core.
set(VELMORANTH_EDITOR_SOURCES
    editor/BridgeArguments.cpp
    editor/EditorRules.cpp
    editor/EmbeddedWebArchive.cpp
    editor/ExternalLinkRule.cpp
    editor/LinuxFileDrag.cpp
    editor/LocalData.cpp
    editor/MidiClipText.cpp
    editor/PlatformLayer.cpp
    editor/ResourcePath.cpp
    editor/VelmoranthEditor.cpp
    editor/VelmoranthEditorBrowser.cpp
    editor/VelmoranthEditorBridge.cpp
    editor/VelmoranthEditorNativesAccount.cpp
    editor/VelmoranthEditorNativesDownloads.cpp
    editor/VelmoranthEditorNativesLibrary.cpp
    editor/VelmoranthEditorNativesInstruments.cpp
    editor/VelmoranthEditorNativesRenders.cpp
    editor/VelmoranthEditorNativesLocalData.cpp)
list(TRANSFORM VELMORANTH_EDITOR_SOURCES PREPEND "${CMAKE_SOURCE_DIR}/")

# On Linux the editor's file drags speak XDND to the X server themselves (editor/LinuxFileDrag.h).
set(VELMORANTH_EDITOR_PLATFORM_LIBRARIES)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
    set(VELMORANTH_EDITOR_PLATFORM_LIBRARIES PkgConfig::X11)
endif()
