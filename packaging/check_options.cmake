# Runs `kalvane --version` and `kalvane --help` as on a machine without a display: both must
# answer on standard output, exit 0 and leave the single-instance lock alone.
#   cmake -DKALVANE=path/to/kalvane -DVERSION=3.00 -DWORK=scratch/folder -P check_options.cmake
foreach(var KALVANE VERSION WORK)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check_options: -D${var}=... is missing")
    endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/runtime)

# The X11 platform with no display aborts a program that builds its application object.
set(no_display ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
    QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=${WORK}/runtime TMPDIR=${WORK}/runtime
    ASAN_OPTIONS=detect_leaks=0)

execute_process(COMMAND ${no_display} ${KALVANE} --version
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "Kalvane ${VERSION}\n" OR NOT err STREQUAL "")
    message(FATAL_ERROR "kalvane --version: exit ${rc}, printed [${out}], errors [${err}]; "
                        "expected [Kalvane ${VERSION}]")
endif()

execute_process(COMMAND ${no_display} ${KALVANE} a.htm --help
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^Usage: kalvane .*--version" OR NOT err STREQUAL "")
    message(FATAL_ERROR "kalvane --help: exit ${rc}, printed [${out}], errors [${err}]")
endif()

file(GLOB left_behind ${WORK}/runtime/*)
if(left_behind)
    message(FATAL_ERROR "kalvane --version or --help left files behind: ${left_behind}")
endif()
message(STATUS "kalvane --version and --help answer without a display: ${KALVANE}")
