# SPDX-License-Identifier: MIT
# Writes the seed corpus afresh with MakeSeeds (through the emulator of a
# cross build) and holds it to the committed one: the same names, the same
# bytes.
#   cmake -DMAKE_SEEDS=<program> [-DEMULATOR=<command>] -DCORPUS=<dir> -DWORK=<dir> -P check-seeds.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../timeouts.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# A fifth of a second here natively: a hang fails the check by its limit.
scaled_timeout(limit 10)
execute_process(COMMAND ${EMULATOR} ${MAKE_SEEDS} ${WORK} RESULT_VARIABLE failed TIMEOUT ${limit})
if(failed)
    message(FATAL_ERROR "MakeSeeds ${WORK}: ${failed}")
endif()
file(GLOB committed RELATIVE ${CORPUS} ${CORPUS}/*)
file(GLOB written RELATIVE ${WORK} ${WORK}/*)
list(SORT committed)
list(SORT written)
if(NOT committed STREQUAL written)
    message(FATAL_ERROR "MakeSeeds writes\n  ${written}\nwhere ${CORPUS} holds\n  ${committed}")
endif()
foreach(name IN LISTS committed)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${CORPUS}/${name} ${WORK}/${name} RESULT_VARIABLE differ)
    if(differ)
        message(FATAL_ERROR "${name}: MakeSeeds writes other bytes than ${CORPUS} holds")
    endif()
endforeach()
list(LENGTH committed count)
message(STATUS "MakeSeeds writes the ${count} committed seeds byte for byte")
file(REMOVE_RECURSE ${WORK})
