# SPDX-License-Identifier: MIT
# A host of one architecture given the DLL of the other: wavinfo must say so
# in words, both ways round. The other architecture's DLL and wavinfo.exe are
# built in WORK with its toolchain; both programs run under this build's
# 64-bit Wine, which runs 32-bit programs too.
#   cmake -DSOURCE_DIR=<src> -DWORK=<dir> -DTOOLCHAIN=<other toolchain> -DEMULATOR=<wine64>
#         -DPROGRAM=<this wavinfo.exe> -DLIBRARY=<this WavDecoder.dll> -DWAV=<file> -P check-crossed.cmake
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/script-helpers.cmake)

run_checked(output ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK} ${toolchain_arg} -DCMAKE_BUILD_TYPE=Release
            -DWAVDECODER_BUILD_TESTS=OFF)
run_checked(output ${CMAKE_COMMAND} --build ${WORK} --target wavinfo)

# (program, library, words wanted)
function(expect_refusal program library wanted)
    execute_process(COMMAND ${EMULATOR} ${program} --library ${library} ${WAV}
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE errors)
    if(NOT status EQUAL 2 OR NOT errors MATCHES "WavDecoder.dll is a ${wanted}")
        message(FATAL_ERROR "${program} with ${library} exited ${status} and printed:\n${out}${errors}\n"
                            "wanted exit status 2 and \"... is a ${wanted}\"")
    endif()
    message(STATUS "${errors}")
endfunction()

set(other_program ${WORK}/WavDecoder/wavinfo.exe)
set(other_library ${WORK}/WavDecoder/WavDecoder.dll)
expect_refusal(${PROGRAM} ${other_library} "32-bit library and this program is 64-bit")
expect_refusal(${other_program} ${LIBRARY} "64-bit library and this program is 32-bit")
