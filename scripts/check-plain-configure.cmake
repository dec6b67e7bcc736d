# SPDX-License-Identifier: MIT
# A plain configure, as a user on another system makes one: on a PATH that
# holds only CMake, Ninja, clang and the linker and assembler it runs
# (binutils' ld and as; no g++, no Python, no gzip, no dpkg or apt-get, no
# test tool), `cmake -S . -B build -G Ninja` with the defaults must
# configure, say in its summary what it leaves out and where to get it, and
# build the library, without warnings as errors; so must a configure that
# finds no zlib. The option turns warnings as errors on.
#   cmake -DSOURCE_DIR=<src> -DWORK=<dir> -P check-plain-configure.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../tests/script-helpers.cmake)
file(REMOVE_RECURSE ${WORK})

tool_path(${WORK}/path ONLY cmake ctest ninja clang clang++ clang-[0-9]* ld ld.* as)
set(ENV{PATH} ${WORK}/path)
# The finds search the machine's own folders (/usr/bin, /usr/include) only
# through PATH, so that what the PATH leaves out is missing, as on a
# machine without it.
set(only_path -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF)
set(ENV{CC} clang)
set(ENV{CXX} clang++)

# (case | configure arguments | what the summary must say | warnings as errors)
set(cases
    "defaults|-DZLIB_ROOT=/usr|leaves out:\n    wavinfo's manual page [(]no gzip[)]\n    the suites [(]no GTest, python3[)]|OFF"
    "no-zlib|-DZLIB_ROOT=/usr -DCMAKE_DISABLE_FIND_PACKAGE_ZLIB=ON|leaves out:.*wavinfo [(]no ZLIB[)]|OFF"
    "warnings-as-errors|-DWAVDECODER_WARNINGS_AS_ERRORS=ON|leaves out:|ON")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 arguments)
    list(GET fields 2 wanted)
    list(GET fields 3 werror)
    set(build ${WORK}/${name})
    separate_arguments(arguments UNIX_COMMAND "${arguments}")
    run_checked(output ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G Ninja ${only_path} ${arguments})
    if(NOT output MATCHES "WavDecoder [0-9.]+: builds the library[^\n]*\n  and ${wanted}")
        message(FATAL_ERROR "${name}: the summary does not say \"${wanted}\":\n${output}")
    endif()
    # ... and ends with where to get what it leaves out.
    if(NOT output MATCHES "\n    [^\n]*\n  [^\n]*scripts/packages[.]txt[^\n]*-DWAVDECODER_REQUIRE_ALL=ON[^\n]*\n-- Configuring done")
        message(FATAL_ERROR "${name}: the summary does not end with where to get what it leaves out:\n${output}")
    endif()
    run_checked(built ${CMAKE_COMMAND} --build ${build})
    file(GLOB library ${build}/WavDecoder/libWavDecoder.so.*.*)
    if(NOT library)
        message(FATAL_ERROR "${name}: the build made no library:\n${built}")
    endif()
    file(READ ${build}/compile_commands.json commands)
    string(FIND "${commands}" "-Werror" at)
    if((at EQUAL -1) STREQUAL (werror STREQUAL "ON"))
        message(FATAL_ERROR "${name}: warnings as errors should be ${werror}:\n${commands}")
    endif()
    string(REGEX MATCH "WavDecoder [0-9.]+: builds[^\n]*(\n  [^\n]*)*" summary "${output}")
    message(STATUS "${name}: ${summary}")
endforeach()
file(REMOVE_RECURSE ${WORK})
