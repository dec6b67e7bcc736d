# wavinfo --raw OUT writes the sample bytes it decoded: for the canonical
# example they are the file's bytes from position 44 on.
#   cmake -DPROGRAM=<wavinfo> [-DEMULATOR=<wine>] -DWAV=<example> -DOUT=<file> -P check-raw.cmake
file(REMOVE ${OUT})
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --raw ${OUT} ${WAV} RESULT_VARIABLE failed OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(failed)
    message(FATAL_ERROR "wavinfo --raw failed:\n${output}")
endif()
file(READ ${WAV} wanted OFFSET 44 HEX)
file(READ ${OUT} written HEX)
if(NOT written STREQUAL wanted)
    string(LENGTH "${written}" length)
    message(FATAL_ERROR "${OUT} differs from the samples of ${WAV} (${length} hex digits written)")
endif()
