# The cloud store, compiled twice like the engine: into the plug-in (see Plugin.cmake) and into
# velmoranth_store, a GUI-free static library on the headless JUCE copy that velmoranth_core and
# the tests link.
set(VELMORANTH_STORE_SOURCES
    store/CloudStore.cpp
    store/CloudStoreAccount.cpp
    store/CloudStoreLibrary.cpp
    store/StoreFiles.cpp
    store/DeviceIdentity.cpp
    store/SafeFileName.cpp
    store/Utf8Text.cpp
    store/CloudStoreFetch.cpp
    store/CloudStoreFetchJob.cpp
    store/LinkResolution.cpp
    store/CloudStorePreviewCache.cpp
    store/CloudStorePruneJob.cpp
    store/PreviewScrambler.cpp)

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

# The preview cache's salt (22 characters) and the scrambler's seed for a seed of 0 (a non-zero
# 64-bit number in hexadecimal). A cache file reads back only with the values that wrote it.
set(VELMORANTH_PREVIEW_CACHE_SALT "Velmoranth/preview/key" CACHE STRING
    "Salt of the per-sound preview seed (22 characters; fixed for the life of a cache)")
set(VELMORANTH_PREVIEW_DEFAULT_SEED "0x9E3779B97F4A7C15" CACHE STRING
    "Scrambler seed used in place of 0 (non-zero 64-bit hexadecimal; fixed for the life of a cache)")
string(LENGTH "${VELMORANTH_PREVIEW_CACHE_SALT}" length)
string(FIND "${VELMORANTH_PREVIEW_CACHE_SALT}" "\"" quote)
string(FIND "${VELMORANTH_PREVIEW_CACHE_SALT}" "\\" backslash)
if(NOT length EQUAL 22 OR NOT "${VELMORANTH_PREVIEW_CACHE_SALT}" MATCHES "^[ -~]+$" OR quote GREATER -1 OR backslash GREATER -1)
    message(FATAL_ERROR "VELMORANTH_PREVIEW_CACHE_SALT must be 22 printable ASCII characters without quotes or backslashes")
endif()
string(REGEX REPLACE "^0x0*" "" seed_digits "${VELMORANTH_PREVIEW_DEFAULT_SEED}")
string(LENGTH "${seed_digits}" seed_length)
if(NOT VELMORANTH_PREVIEW_DEFAULT_SEED MATCHES "^0x[0-9A-Fa-f]+$" OR seed_length EQUAL 0 OR seed_length GREATER 16)
    message(FATAL_ERROR "VELMORANTH_PREVIEW_DEFAULT_SEED must be a non-zero 64-bit number written 0x followed by hexadecimal digits")
endif()

# The object-storage domain suffix that download and preview link hosts must end in. It begins
# with a dot, so that only names inside the service's domain pass. The tests set their own
# (".localhost") at run time through CloudStore::setObjectStorageSuffix.
set(VELMORANTH_OBJECT_STORAGE_SUFFIX ".objects.velmoranth.com" CACHE STRING
    "Domain suffix, beginning with a dot, that download link hosts must end in")
if(NOT VELMORANTH_OBJECT_STORAGE_SUFFIX MATCHES "^\\.[A-Za-z0-9.-]+$")
    message(FATAL_ERROR "VELMORANTH_OBJECT_STORAGE_SUFFIX must begin with a dot and hold only letters, digits, dots and hyphens")
endif()

set(VELMORANTH_STORE_DEFINITIONS
    "VELMORANTH_DEVICE_ID_SALT_FIRST=\"${VELMORANTH_DEVICE_ID_SALT_FIRST}\""
    "VELMORANTH_DEVICE_ID_SALT_SECOND=\"${VELMORANTH_DEVICE_ID_SALT_SECOND}\""
    "VELMORANTH_PREVIEW_CACHE_SALT=\"${VELMORANTH_PREVIEW_CACHE_SALT}\""
    "VELMORANTH_PREVIEW_DEFAULT_SEED=${VELMORANTH_PREVIEW_DEFAULT_SEED}ULL"
    "VELMORANTH_OBJECT_STORAGE_SUFFIX=\"${VELMORANTH_OBJECT_STORAGE_SUFFIX}\"")

add_library(velmoranth_store STATIC ${VELMORANTH_STORE_SOURCES})
target_include_directories(velmoranth_store PUBLIC "${CMAKE_SOURCE_DIR}")
target_link_libraries(velmoranth_store PUBLIC velmoranth_juce_headless PRIVATE ${VELMORANTH_STORE_PLATFORM_LIBRARIES})
# Public, so that the tests can check the device id against the salts the build chose.
target_compile_definitions(velmoranth_store PUBLIC ${VELMORANTH_STORE_DEFINITIONS})
