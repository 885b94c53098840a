# The cloud store, compiled twice like the engine: into the plug-in (see Plugin.cmake) and into
# velmoranth_store, a GUI-free static library on the headless JUCE copy that velmoranth_core and
# the tests link.
set(VELMORANTH_STORE_SOURCES
    store/CloudStore.cpp
    store/CloudStoreAccount.cpp
    store/CloudStoreLibrary.cpp
    store/StoreFiles.cpp
    store/DeviceIdentity.cpp
    store/SafeFileName.cpp)

# The sign-in token's credential store: one backend per platform. On Linux it is the user's Secret
# Service through libsecret.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
    list(APPEND VELMORANTH_STORE_SOURCES store/SecretServiceCredentialStore.cpp)
    set(VELMORANTH_STORE_PLATFORM_LIBRARIES PkgConfig::LIBSECRET)
else()
    message(FATAL_ERROR "the store has no credential backend for ${CMAKE_SYSTEM_NAME}")
endif()
list(TRANSFORM VELMORANTH_STORE_SOURCES PREPEND "${CMAKE_SOURCE_DIR}/")

# The device-id salts: texts of 21 characters hashed before and after the machine's identifiers.
# They are fixed for the life of the program: a change of either gives every machine a new "hw-"
# device id.
set(VELMORANTH_DEVICE_ID_SALT_FIRST "Velmoranth/hw-id/lead" CACHE STRING
    "Device-id salt put before the machine identifiers (21 characters; fixed once released)")
set(VELMORANTH_DEVICE_ID_SALT_SECOND "Velmoranth/hw-id/tail" CACHE STRING
    "Device-id salt put after the machine identifiers (21 characters; fixed once released)")

foreach(salt VELMORANTH_DEVICE_ID_SALT_FIRST VELMORANTH_DEVICE_ID_SALT_SECOND)
    string(LENGTH "${${salt}}" length)
    # Printable ASCII without quotes or backslashes, so that the text passes through unchanged.
    string(FIND "${${salt}}" "\"" quote)
    string(FIND "${${salt}}" "\\" backslash)
    if(NOT length EQUAL 21 OR NOT "${${salt}}" MATCHES "^[ -~]+$" OR quote GREATER -1 OR backslash GREATER -1)
        message(FATAL_ERROR "${salt} must be 21 printable ASCII characters without quotes or backslashes")
    endif()
endforeach()

set(VELMORANTH_STORE_DEFINITIONS
    "VELMORANTH_DEVICE_ID_SALT_FIRST=\"${VELMORANTH_DEVICE_ID_SALT_FIRST}\""
    "VELMORANTH_DEVICE_ID_SALT_SECOND=\"${VELMORANTH_DEVICE_ID_SALT_SECOND}\"")

add_library(velmoranth_store STATIC ${VELMORANTH_STORE_SOURCES})
target_include_directories(velmoranth_store PUBLIC "${CMAKE_SOURCE_DIR}")
target_link_libraries(velmoranth_store PUBLIC velmoranth_juce_headless PRIVATE ${VELMORANTH_STORE_PLATFORM_LIBRARIES})
# Public, so that the tests can check the device id against the salts the build chose.
target_compile_definitions(velmoranth_store PUBLIC ${VELMORANTH_STORE_DEFINITIONS})
