# SPDX-License-Identifier: MIT
# Builds and runs one of the documents' examples exactly as printed, from a
# folder outside the checkout: writes every marked example of the documents
# there (scripts/readme-examples.py), then runs the example's build-and-run
# lines with sh, with the variables the documents name: WAVDECODER (the
# install prefix or the unpacked zip), WAV (a WAV file), and for the Windows
# examples CC (mingw-w64's gcc), TOOLCHAIN (the build's toolchain file) and
# WINE (the emulator).
#   cmake -DSOURCE_DIR=<src> -DWORK=<dir outside src> "-DDOCS=<the documents>"
#         -DSCRIPT=<example name of the lines> -DNEEDS=<example names the lines use>
#         -DWAVDECODER=<dir> -DWAV=<wav> -DREFUSED=<a file the module refuses>
#         -DPYTHON=<python3> [-DCC=<cc> -DTOOLCHAIN=<file> -DWINE=<wine>] -P readme-example-test.cmake
# The lines must print the example file's report and exit 0; on a refused
# file, on a file whose "data" chunk states more than it holds, and on a
# file with 2.5 GiB of samples (more than the module delivers), they must
# say so in a message that names the file and exit nonzero; so must the
# README's linked.c, natively, on a name that the locale cannot convert.
include(${CMAKE_CURRENT_LIST_DIR}/script-helpers.cmake)

string(FIND "${WORK}/" "${SOURCE_DIR}/" inside)
if(inside EQUAL 0)
    message(FATAL_ERROR "${WORK} lies inside the checkout")
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/files)
run_checked(output ${PYTHON} ${SOURCE_DIR}/scripts/readme-examples.py write ${WORK} ${DOCS} -- ${SCRIPT} ${NEEDS})
# Sparse: the samples are there as zeros, at no cost in disk or time.
set(fixtures ${PYTHON} ${SOURCE_DIR}/tests/python/fixtures.py)
set(long ${WORK}/files/long.wav)
run_checked(output ${fixtures} long ${long})
# The example file cut short: its "data" chunk states 1.75 GiB, the file
# holds the example's 132300 bytes.
set(short ${WORK}/files/short.wav)
run_checked(output ${fixtures} restated ${WAV} ${short} 0x70000000 0x70000024)

# A hung compiler, loader or emulator fails the test instead of stalling it:
# an example's build and run take a second here natively (15 s, times the
# clock's factors: timeouts.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/timeouts.cmake)
scaled_timeout(watchdog 15)
function(run_example wav)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${example_environment} WAVDECODER=${WAVDECODER} WAV=${wav} CC=${CC}
                            TOOLCHAIN=${TOOLCHAIN} WINE=${WINE}
                            sh -e ${WORK}/${SCRIPT}
                    WORKING_DIRECTORY ${WORK} TIMEOUT ${watchdog}
                    RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE errors)
    set(failed "${failed}" PARENT_SCOPE)
    set(out "${out}" PARENT_SCOPE)
    set(errors "${errors}" PARENT_SCOPE)
endfunction()

run_example(${WAV})
set(expected "22050 Hz, 16 bits, 2 channels, 33075 frames, 132300 bytes")
if(failed OR NOT out MATCHES "${expected}")
    message(FATAL_ERROR "${SCRIPT} on ${WAV} (exit ${failed}) printed:\n${out}${errors}\nwanted:\n${expected}")
endif()
message(STATUS "${out}")

# wanted_refusal(<file> <words>): the example on <file> must exit nonzero
# (not by the watchdog) and say on stderr, naming the file, <words>.
function(wanted_refusal wav words)
    get_filename_component(name ${wav} NAME)
    run_example(${wav})
    if(NOT failed OR failed MATCHES "timeout" OR NOT errors MATCHES "${name}" OR NOT errors MATCHES "${words}")
        message(FATAL_ERROR "${SCRIPT} on ${wav} exited ${failed}, and said:\n${out}${errors}\n"
                            "wanted a nonzero exit and a message that names ${name} and says \"${words}\"")
    endif()
    message(STATUS "on ${name}: ${errors}")
endfunction()
wanted_refusal(${REFUSED} "not a PCM WAVE file")
wanted_refusal(${short} "132300 of")
wanted_refusal(${long} "2 GiB")
# A name that the locale cannot convert to wide characters (a byte that is
# no UTF-8, in a UTF-8 locale): the README's linked.c says so. Natively:
# under Wine the C runtime's code page takes every byte.
if("linked.c" IN_LIST NEEDS AND NOT WINE)
    string(ASCII 255 not_utf8)
    set(unconvertible ${WORK}/files/name-${not_utf8}.wav)
    file(COPY_FILE ${WAV} ${unconvertible})
    set(example_environment LC_ALL=C.UTF-8)
    wanted_refusal(${unconvertible} "cannot convert the name")
    set(example_environment)
endif()
# Kept for a look when the example fails; gone when it passes.
file(REMOVE_RECURSE ${WORK})
