cmake_minimum_required(VERSION 3.25)
# Run with cmake -P: packs the built page in DIST into the ZIP file ZIP, files only (no folder
# entries), each under its name relative to DIST, deflate-compressed, with a fixed time stamp so
# that the same page gives the same bytes.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${DIST}" "${DIST}/*")
list(SORT files)

if(NOT "index.html" IN_LIST files)
    message(FATAL_ERROR "the built page in ${DIST} has no index.html")
endif()

file(REMOVE "${ZIP}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${ZIP}" --format=zip --mtime=2000-01-01 -- ${files}
    WORKING_DIRECTORY "${DIST}"
    RESULT_VARIABLE result)

if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot pack ${DIST} into ${ZIP}")
endif()
