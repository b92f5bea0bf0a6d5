# Fails when a source of the engine (everything under SOURCE_DIR except editor/) includes a header of
# the editor library. Run as: cmake -DSOURCE_DIR=<src> -P CheckEngineIncludes.cmake
if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

file(GLOB_RECURSE engine_sources ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h)
list(FILTER engine_sources EXCLUDE REGEX "^${SOURCE_DIR}/editor/")

set(offenders "")
foreach(source ${engine_sources})
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](\\.\\./)*editor/")
    foreach(line ${includes})
        file(RELATIVE_PATH relative ${SOURCE_DIR} ${source})
        string(STRIP "${line}" line)
        list(APPEND offenders "${relative}: ${line}")
    endforeach()
endforeach()

list(LENGTH engine_sources checked)
if(offenders)
    list(JOIN offenders "\n  " report)
    message(FATAL_ERROR "Engine sources include editor headers:\n  ${report}")
endif()
message(STATUS "${checked} engine sources include no editor header")
