# SPDX-License-Identifier: MIT
# The one message of a configure that lacks what it needs. For each preset
# whose build the test command made (<build root>/<preset>), the preset is
# configured again, fresh, on a PATH without every program that build's
# configure found on PATH and that a package of scripts/packages.txt gives
# (the project's finds in its cache, and its record of each language's
# compiler: the compilers, the emulator, the test tools): the configure
# must stop with the one message that names the package of each, and the
# apt-get line that installs them all. Then the same for what find_package
# finds: the native preset with zlib's package hidden
# (CMAKE_DISABLE_FIND_PACKAGE_ZLIB), which must name zlib's package alone,
# and with GoogleTest's hidden too and the machine's own folders left out
# of the finds.
#   cmake -DSOURCE_DIR=<src> -DWORK=<dir> -DBUILD_ROOT=<folder of the presets' builds> "-DPRESETS=<preset>;..."
#         -P check-missing-tools.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../tests/script-helpers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/needs.cmake)
file(REMOVE_RECURSE ${WORK})

# expect_message(<case> <packages> <exact> <configure arguments>...): the
# configure fails with the one message, which names each package and
# installs it; where <exact> is ON, it names no other package.
function(expect_message case wanted exact)
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK}/${case} ${ARGN}
                    RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE errors)
    if(NOT failed)
        message(FATAL_ERROR "${case}: the configure succeeded:\n${out}")
    endif()
    if(NOT errors MATCHES "This build needs what this machine lacks:(.*)apt-get install ([^\n]*)")
        message(FATAL_ERROR "${case}: the configure failed without the one message:\n${errors}")
    endif()
    set(named "${CMAKE_MATCH_1}")
    separate_arguments(apt_line UNIX_COMMAND "${CMAKE_MATCH_2}")
    foreach(package IN LISTS wanted)
        string(FIND "${named}" "(${package})" at)
        if(at EQUAL -1 OR NOT package IN_LIST apt_line)
            message(FATAL_ERROR "${case}: the message does not name ${package}, and install it:\n${errors}")
        endif()
    endforeach()
    set(others ${apt_line})
    list(REMOVE_ITEM others ${wanted})
    if(exact AND others)
        message(FATAL_ERROR "${case}: the message names ${others} too, which this machine has:\n${errors}")
    endif()
    message(STATUS "${case}, which must name ${wanted}:\n${errors}")
    file(REMOVE_RECURSE ${WORK}/${case})
endfunction()

# The commands each package of the list gives (its PROBE program:a|b).
file(STRINGS ${WAVDECODER_PACKAGE_LIST} package_lines REGEX "^[^#]")
foreach(line IN LISTS package_lines)
    if(line MATCHES "^([^ ]+) +[^ ]+ +program:([^ ]+)")
        string(REPLACE "|" ";" commands_of_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    endif()
endforeach()

set(full_path "$ENV{PATH}")
string(REPLACE ":" ";" path_folders "${full_path}")
set(cases 0)
foreach(preset IN LISTS PRESETS)
    set(cache ${BUILD_ROOT}/${preset}/CMakeCache.txt)
    if(NOT EXISTS ${cache})
        continue()
    endif()
    # The project's own finds (not CMake's: the generator's make or Ninja,
    # the binutils a compiler brings, which no need of the project names).
    file(STRINGS ${cache} entries REGEX "^WAVDECODER_[A-Z0-9_]+:FILEPATH=/")
    # The compilers that a toolchain file names are no cache entries: the
    # configure's record of each language's compiler has them.
    file(GLOB compiler_records ${BUILD_ROOT}/${preset}/CMakeFiles/*/CMake*Compiler.cmake)
    foreach(record IN LISTS compiler_records)
        file(STRINGS ${record} compiler REGEX "^set[(]CMAKE_[A-Z]+_COMPILER \"/")
        string(REGEX REPLACE "^set[(]CMAKE_[A-Z]+_COMPILER \"([^\"]*)\".*" "COMPILER:FILEPATH=\\1" compiler "${compiler}")
        list(APPEND entries ${compiler})
    endforeach()
    set(hidden)
    set(wanted)
    foreach(entry IN LISTS entries)
        string(REGEX REPLACE "^[^=]*=" "" program "${entry}")
        get_filename_component(folder "${program}" DIRECTORY)
        get_filename_component(name "${program}" NAME)
        # A program of the package list, found on PATH (not a library, not
        # a loader found beside Wine's libraries); LLVM's also by the
        # versioned name (clang-cl-14), which the finds take as well.
        string(REGEX REPLACE "-[0-9]+$" "" unversioned "${name}")
        wavdecoder_package_of(package program:${unversioned})
        if(NOT package OR NOT folder IN_LIST path_folders)
            continue()
        endif()
        list(GET package 0 package)
        # Hidden as the package is gone: every command the list says it
        # gives (mingw-w64's compiler is also its -posix name, which a
        # toolchain file takes where the common one is missing).
        list(APPEND hidden ${unversioned} ${commands_of_${package}})
        list(APPEND wanted ${package})
    endforeach()
    if(NOT hidden)
        message(FATAL_ERROR "${preset}: ${cache} names no program that scripts/packages.txt gives")
    endif()
    list(REMOVE_DUPLICATES hidden)
    list(REMOVE_DUPLICATES wanted)
    set(ENV{PATH} "${full_path}")
    tool_path(${WORK}/${preset}-path HIDE ${hidden})
    set(ENV{PATH} ${WORK}/${preset}-path)
    # The finds search the machine's own folders (/usr/bin) only through
    # PATH, so that what the PATH leaves out is missing, as on a machine
    # without it.
    expect_message(${preset} "${wanted}" OFF --preset ${preset} -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF)
    set(ENV{PATH} "${full_path}")
    file(REMOVE_RECURSE ${WORK}/${preset}-path)
    math(EXPR cases "${cases} + 1")
endforeach()
if(cases EQUAL 0)
    message(FATAL_ERROR "no build of the presets ${PRESETS} under ${BUILD_ROOT}")
endif()

# zlib alone hidden: what needs wavinfo is still looked for, and found.
expect_message(native-no-zlib zlib1g-dev ON --preset native -DCMAKE_DISABLE_FIND_PACKAGE_ZLIB=ON)
expect_message(native-no-libraries "zlib1g-dev;googletest;libgtest-dev;libsndfile1-dev" OFF --preset native
               -DCMAKE_DISABLE_FIND_PACKAGE_ZLIB=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
               -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF)
file(REMOVE_RECURSE ${WORK})
