# wavinfo --raw OUT writes the sample bytes it decoded: for the canonical
# example they are the file's bytes from position 44 on.
#   cmake -DPROGRAM=<wavinfo> [-DEMULATOR=<wine>] -DWAV=<example> -DOUT=<file> -P check-raw.cmake
file(REMOVE ${OUT})
include(${CMAKE_CURRENT_LIST_DIR}/script-helpers.cmake)
run_checked(output ${EMULATOR} ${PROGRAM} --raw ${OUT} ${WAV})
file(READ ${WAV} wanted OFFSET 44 HEX)
file(READ ${OUT} written HEX)
if(NOT written STREQUAL wanted)
    string(LENGTH "${written}" length)
    message(FATAL_ERROR "${OUT} differs from the samples of ${WAV} (${length} hex digits written)")
endif()
