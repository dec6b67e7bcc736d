# SPDX-License-Identifier: MIT
# Configures fresh builds that ask for every part (WAVDECODER_REQUIRE_ALL,
# as the presets do) on a PATH that lacks several tools at once, and checks
# that the configure stops with the one message that names each missing
# package and the apt-get line that installs them all. The native case
# names its compiler through CXX, as a user does, and asks for the check of
# the Debian packages, which is asked for by default only as root.
#   cmake -DSOURCE_DIR=<src> -DWORK=<dir> -P check-missing-tools.cmake
include(${CMAKE_CURRENT_LIST_DIR}/script-helpers.cmake)
file(REMOVE_RECURSE ${WORK})

# (case | toolchain file or "native" | programs hidden | packages the message
# must name), the lists in the fields separated by commas
set(cases
    "native|native|g++,sox,mcs,mandoc,lintian,dpkg-shlibdeps|g++,sox,mono-mcs,mandoc,lintian,dpkg-dev"
    "windows-x86|mingw-w64-i686|i686-w64-mingw32-g++-posix,wine,llvm-dlltool,llvm-dlltool-14,lld-link,lld-link-14|g++-mingw-w64-i686-posix,wine,llvm-14,lld-14"
    "windows-x64|mingw-w64-x86_64|x86_64-w64-mingw32-g++-posix,wine|g++-mingw-w64-x86-64-posix,wine"
    "linux-aarch64|linux-aarch64|aarch64-linux-gnu-g++,qemu-aarch64,mandoc|g++-aarch64-linux-gnu,qemu-user,mandoc"
    "windows-arm64-msvc|clang-cl-arm64|clang-cl,clang-cl-14,llvm-dlltool,llvm-dlltool-14|clang-14,llvm-14")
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
