# The page: frontend/ built with npm and Vite into webui.zip, embedded as WebUiData::webui_zip.
# npm installs exactly what frontend/package-lock.json pins (JUCE's page-side library comes from the
# unpacked JUCE modules through the git-ignored .deps link, so the lock file holds no machine path).
# node_modules stays in frontend/, the built page and the archive go to the build folder.
find_program(VELMORANTH_NODE node REQUIRED)
find_program(VELMORANTH_NPM npm REQUIRED)

set(VELMORANTH_FRONTEND_DIR "${CMAKE_SOURCE_DIR}/frontend")
set(VELMORANTH_WEBUI_OUT "${CMAKE_BINARY_DIR}/webui")
set(VELMORANTH_WEBUI_ZIP "${VELMORANTH_WEBUI_OUT}/webui.zip")
set(webui_installed "${VELMORANTH_FRONTEND_DIR}/node_modules/.velmoranth-installed")

file(GLOB_RECURSE webui_sources CONFIGURE_DEPENDS "${VELMORANTH_FRONTEND_DIR}/src/*")
list(APPEND webui_sources
    "${VELMORANTH_FRONTEND_DIR}/index.html"
    "${VELMORANTH_FRONTEND_DIR}/vite.config.js"
    "${VELMORANTH_FRONTEND_DIR}/scripts/check-bundle.mjs"
    "${CMAKE_SOURCE_DIR}/cmake/PackWebUi.cmake")

# npm ci starts from an empty node_modules; the stamp inside it goes with it.
add_custom_command(OUTPUT "${webui_installed}"
    COMMAND "${VELMORANTH_NPM}" ci --no-audit --no-fund --loglevel=error
    COMMAND "${CMAKE_COMMAND}" -E touch "${webui_installed}"
    WORKING_DIRECTORY "${VELMORANTH_FRONTEND_DIR}"
    DEPENDS "${VELMORANTH_FRONTEND_DIR}/package.json" "${VELMORANTH_FRONTEND_DIR}/package-lock.json"
    COMMENT "Installing the front-end's npm packages"
    VERBATIM)

add_custom_command(OUTPUT "${VELMORANTH_WEBUI_ZIP}"
    COMMAND "${VELMORANTH_NODE}" node_modules/vite/bin/vite.js build --logLevel warn
            --outDir "${VELMORANTH_WEBUI_OUT}/dist" --emptyOutDir
    COMMAND "${VELMORANTH_NODE}" scripts/check-bundle.mjs "${VELMORANTH_WEBUI_OUT}/dist"
    COMMAND "${CMAKE_COMMAND}" -DDIST=${VELMORANTH_WEBUI_OUT}/dist -DZIP=${VELMORANTH_WEBUI_ZIP}
            -P "${CMAKE_SOURCE_DIR}/cmake/PackWebUi.cmake"
    WORKING_DIRECTORY "${VELMORANTH_FRONTEND_DIR}"
    DEPENDS "${webui_installed}" ${webui_sources}
    COMMENT "Building the page into webui.zip"
    VERBATIM)

# Its own namespace: the piano's resources already use BinaryData, and both go into one program.
juce_add_binary_data(velmoranth_webui
    NAMESPACE WebUiData
    HEADER_NAME WebUiData.h
    SOURCES "${VELMORANTH_WEBUI_ZIP}")
