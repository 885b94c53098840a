# The page: frontend/ built with npm and Vite into webui.zip, embedded as WebUiData::webui_zip.
# npm installs exactly what frontend/package-lock.json pins (JUCE's page-side library comes from the
# unpacked JUCE modules through the git-ignored .deps link, so the lock file holds no machine path).
# node_modules stays in frontend/, the built page and the archive go to the build folder.
find_program(VELMORANTH_NODE node REQUIRED)
find_program(VELMORANTH_NPM npm REQUIRED)

set(VELMORANTH_FRONTEND_DIR "${CMAKE_SOURCE_DIR}/frontend")

# The backend API's HTTPS origin, compiled into the page (a trailing "/" is dropped by the page).
set(VELMORANTH_API_BASE "https://api.velmoranth.com" CACHE STRING "The backend API's origin the page calls")
if(NOT VELMORANTH_API_BASE MATCHES "^https://[^/?#@ ]+/?$")
    message(FATAL_ERROR "VELMORANTH_API_BASE must be an https:// origin (host and optional port)")
endif()
set(VELMORANTH_WEBUI_OUT "${CMAKE_BINARY_DIR}/webui")
set(VELMORANTH_WEBUI_ZIP "${VELMORANTH_WEBUI_OUT}/webui.zip")
set(webui_installed "${VELMORANTH_FRONTEND_DIR}/node_modules/.velmoranth-installed")

file(GLOB_RECURSE webui_sources CONFIGURE_DEPENDS "${VELMORANTH_FRONTEND_DIR}/src/*")
list(APPEND webui_sources
    "${VELMORANTH_FRONTEND_DIR}/index.html"
    "${VELMORANTH_FRONTEND_DIR}/vite.config.ts"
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

# A changed address rebuilds the page.
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/webui-api-base.txt" CONTENT "${VELMORANTH_API_BASE}\n")

add_custom_command(OUTPUT "${VELMORANTH_WEBUI_ZIP}"
    COMMAND "${CMAKE_COMMAND}" -E env "VELMORANTH_API_BASE=${VELMORANTH_API_BASE}"
            "${VELMORANTH_NODE}" node_modules/vite/bin/vite.js build --logLevel warn
            --outDir "${VELMORANTH_WEBUI_OUT}/dist" --emptyOutDir
    COMMAND "${VELMORANTH_NODE}" scripts/check-bundle.mjs "${VELMORANTH_WEBUI_OUT}/dist"
    COMMAND "${CMAKE_COMMAND}" -DDIST=${VELMORANTH_WEBUI_OUT}/dist -DZIP=${VELMORANTH_WEBUI_ZIP}
            -P "${CMAKE_SOURCE_DIR}/cmake/PackWebUi.cmake"
    WORKING_DIRECTORY "${VELMORANTH_FRONTEND_DIR}"
    DEPENDS "${webui_installed}" ${webui_sources} "${CMAKE_BINARY_DIR}/webui-api-base.txt"
    COMMENT "Building the page into webui.zip"
    VERBATIM)

# Its own namespace: the piano's resources already use BinaryData, and both go into one program.
juce_add_binary_data(velmoranth_webui
    NAMESPACE WebUiData
    HEADER_NAME WebUiData.h
    SOURCES "${VELMORANTH_WEBUI_ZIP}")

# The tests (tests/page) check the page's types and run its unit tests with these packages. The
# page's target waits for this one, so that two targets never run npm ci at once.
add_custom_target(velmoranth_webui_packages DEPENDS "${webui_installed}")
add_dependencies(velmoranth_webui velmoranth_webui_packages)
