# SPDX-License-Identifier: MIT
# Configures, for each platform's row (cmake/platforms.txt), a fresh build
# that asks for every part (WAVDECODER_REQUIRE_ALL, as the presets do) on a
# PATH that lacks the row's NEEDS at once, and checks that the configure
# stops with the one message that names the package of each
# (scripts/packages.txt) and the apt-get line that installs them all. The
# native case names its compiler through CXX, as a user does, and every
# case asks for the check of the Debian packages, which is asked for by
# default only as root.
#   cmake -DSOURCE_DIR=<src> -DWORK=<dir> -P check-missing-tools.cmake
include(${CMAKE_CURRENT_LIST_DIR}/script-helpers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/needs.cmake)
file(REMOVE_RECURSE ${WORK})

# (case | toolchain file or "native" | programs hidden | packages the message
# must name), the lists in the fields separated by commas
set(cases)
wavdecoder_platform_rows(rows)
foreach(row IN LISTS rows)
    wavdecoder_platform_field(name "${row}" NAME)
    wavdecoder_platform_field(toolchain "${row}" TOOLCHAIN)
    wavdecoder_platform_field(needs "${row}" NEEDS)
    if(NOT toolchain)
        set(toolchain native)
    endif()
    string(REPLACE "," ";" needs "${needs}")
    set(hidden)
    set(wanted)
    foreach(program IN LISTS needs)
        if(program MATCHES "(.*)@$")
            # And every other name of it on PATH: LLVM's versioned ones
            # (clang-cl-14), Debian's of a thread model (-posix).
            set(program ${CMAKE_MATCH_1})
            file(TO_CMAKE_PATH "$ENV{PATH}" folders)
            foreach(folder IN LISTS folders)
                file(GLOB others LIST_DIRECTORIES false RELATIVE "${folder}" "${folder}/${program}-*")
                list(APPEND hidden ${others})
            endforeach()
        endif()
        list(APPEND hidden ${program})
        wavdecoder_package_of(package program:${program})
        if(NOT package)
            message(FATAL_ERROR "${name}: no package of scripts/packages.txt gives ${program}")
        endif()
        list(GET package 0 package)
        list(APPEND wanted ${package})
    endforeach()
    list(JOIN hidden "," hidden)
    list(JOIN wanted "," wanted)
    list(APPEND cases "${name}|${toolchain}|${hidden}|${wanted}")
endforeach()
# The finds search the machine's own folders (/usr/bin) only through PATH,
# so that what the PATH leaves out is missing, as on a machine without it.
set(only_path -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF)
set(full_path "$ENV{PATH}")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 toolchain)
    list(GET fields 2 hidden)
    list(GET fields 3 wanted)
    string(REPLACE "," ";" hidden "${hidden}")
    string(REPLACE "," ";" wanted "${wanted}")
    set(toolchain_arg)
    if(NOT toolchain STREQUAL "native")
        set(toolchain_arg -DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/${toolchain}.cmake)
    endif()
    set(ENV{PATH} "${full_path}")
    tool_path(${WORK}/${name}-path HIDE ${hidden})
    set(ENV{PATH} ${WORK}/${name}-path)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env CC=gcc CXX=g++
                            ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK}/${name} ${toolchain_arg}
                            -DCMAKE_BUILD_TYPE=Release -DWAVDECODER_REQUIRE_ALL=ON -DWAVDECODER_TEST_DEBIAN=ON
                            ${only_path}
                    RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE errors)
    if(NOT failed)
        message(FATAL_ERROR "${name}: the configure without ${hidden} succeeded")
    endif()
    if(NOT errors MATCHES "This build needs what this machine lacks:(.*)apt-get install ([^\n]*)")
        message(FATAL_ERROR "${name}: the configure without ${hidden} failed without the one message:\n${errors}")
    endif()
    set(named "${CMAKE_MATCH_1}")
    separate_arguments(apt_line UNIX_COMMAND "${CMAKE_MATCH_2}")
    foreach(package IN LISTS wanted)
        string(FIND "${named}" "(${package})" at)
        if(at EQUAL -1 OR NOT package IN_LIST apt_line)
            message(FATAL_ERROR "${name}: the message does not name ${package}, and install it:\n${errors}")
        endif()
    endforeach()
    message(STATUS "${name}, without ${hidden}:\n${errors}")
endforeach()
