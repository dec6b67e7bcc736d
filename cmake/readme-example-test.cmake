# Builds and runs one of README.md's examples exactly as the README prints
# it, from a folder outside the checkout: writes the README's marked
# examples there (scripts/readme-examples.py), then runs the example's
# marked build-and-run lines with sh, with the variables the README names:
# WAVDECODER (the install prefix or the unpacked zip), WAV (a WAV file), and
# for the Windows examples CC (mingw-w64's gcc) and WINE (the emulator).
#   cmake -DSOURCE_DIR=<src> -DWORK=<dir outside src> -DSCRIPT=<example name of the lines>
#         -DNEEDS=<example names the lines use> -DWAVDECODER=<dir> -DWAV=<wav>
#         -DREFUSED=<a file the module refuses> -DPYTHON=<python3> [-DCC=<cc> -DWINE=<wine>]
#         -P readme-example-test.cmake
# The lines must print the example file's report and exit 0, and on a
# refused file print a message naming it and exit nonzero.
include(${CMAKE_CURRENT_LIST_DIR}/script-helpers.cmake)

string(FIND "${WORK}/" "${SOURCE_DIR}/" inside)
if(inside EQUAL 0)
    message(FATAL_ERROR "${WORK} lies inside the checkout")
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
run_checked(output ${PYTHON} ${SOURCE_DIR}/scripts/readme-examples.py ${SOURCE_DIR}/README.md ${WORK}
            ${SCRIPT} ${NEEDS})

function(run_example wav)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env WAVDECODER=${WAVDECODER} WAV=${wav} CC=${CC} WINE=${WINE}
                            sh -e ${WORK}/${SCRIPT}
                    WORKING_DIRECTORY ${WORK} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE errors)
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

get_filename_component(refused_name ${REFUSED} NAME)
run_example(${REFUSED})
if(NOT failed OR NOT errors MATCHES "${refused_name}")
    message(FATAL_ERROR "${SCRIPT} on ${REFUSED} exited ${failed}, and said:\n${out}${errors}\n"
                        "wanted a nonzero exit and a message that names ${refused_name}")
endif()
message(STATUS "on a refused file: ${errors}")
# Kept for a look when the example fails; gone when it passes.
file(REMOVE_RECURSE ${WORK})
