# SPDX-License-Identifier: MIT
# The library's build decides from the compiler and its linker, not from a
# toolchain file's name or the processor it reports:
# - each of the project's Windows toolchain files copied under another
#   name, a user's own file named like one of them that sets the processor
#   its own way, and a 32-bit MinGW compiler on a 64-bit Windows (CMake
#   reports AMD64 there) each configure and build the library, a DLL for
#   the machine its compiler targets;
# - natively, a linker that lacks GNU ld's --no-undefined, -z relro and
#   -z now (as macOS's and some BSDs' do) links the library without them;
# - a configure that names no build type builds an optimised library (a
#   Release build); as a part of another project, which keeps its own
#   choice, the library alone is built with the Release flags where the
#   project names no build type.
#   cmake -DSOURCE_DIR=<src> -DWORK=<dir> -P check-library-build.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../tests/script-helpers.cmake)
get_filename_component(WORK ${WORK} ABSOLUTE)  # the compiler is given folders in it
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/toolchains)

# The machine of a PE image: the COFF header's first field, after the
# "PE\0\0" that the DOS header's last field (at 0x3c) points to.
function(pe_machine var image)
    file(READ ${image} offset OFFSET 60 LIMIT 4 HEX)
    string(REGEX REPLACE "(..)(..)(..)(..)" "0x\\4\\3\\2\\1" offset "${offset}")
    math(EXPR offset "${offset}")
    file(READ ${image} header OFFSET ${offset} LIMIT 6 HEX)
    if(NOT header MATCHES "^50450000(..)(..)$")
        message(FATAL_ERROR "${image} is not a PE image")
    endif()
    math(EXPR machine "0x${CMAKE_MATCH_2}${CMAKE_MATCH_1}" OUTPUT_FORMAT HEXADECIMAL)
    set(${var} ${machine} PARENT_SCOPE)
endfunction()

# The project's toolchain files under other names, beside the files they
# include (those of no platform: they are not the toolchain file named).
file(GLOB shared ${SOURCE_DIR}/cmake/mingw-w64.cmake ${SOURCE_DIR}/cmake/cross-gcc.cmake
     ${SOURCE_DIR}/cmake/clang-cl.cmake ${SOURCE_DIR}/cmake/llvm-tools.cmake)
file(COPY ${shared} DESTINATION ${WORK}/toolchains)
# (toolchain file | PE machine of its DLL: x86 0x14c, x64 0x8664, ARM64 0xaa64)
set(cases)
foreach(project_file_machine IN ITEMS mingw-w64-i686|0x14c mingw-w64-x86_64|0x8664 clang-cl-x86|0x14c
                                      clang-cl-x64|0x8664 clang-cl-arm64|0xaa64)
    string(REPLACE "|" ";" fields "${project_file_machine}")
    list(GET fields 0 project_file)
    list(GET fields 1 machine)
    configure_file(${SOURCE_DIR}/cmake/${project_file}.cmake ${WORK}/toolchains/users-${project_file}.cmake COPYONLY)
    list(APPEND cases "${WORK}/toolchains/users-${project_file}.cmake|${machine}")
endforeach()

# A user's own files: one named as the project's x64 file that sets the
# processor as GNU names it, and one of a 32-bit MinGW compiler that says
# the processor is AMD64, as CMake does on a 64-bit Windows.
foreach(user_file IN ITEMS "mingw-w64-x86_64|x86_64|x86_64-w64-mingw32|0x8664" "i686-on-amd64|AMD64|i686-w64-mingw32|0x14c")
    string(REPLACE "|" ";" fields "${user_file}")
    list(GET fields 0 name)
    list(GET fields 1 processor)
    list(GET fields 2 triplet)
    list(GET fields 3 machine)
    file(MAKE_DIRECTORY ${WORK}/users-own)
    file(WRITE ${WORK}/users-own/${name}.cmake "set(CMAKE_SYSTEM_NAME Windows)\n"
               "set(CMAKE_SYSTEM_PROCESSOR ${processor})\n" "set(CMAKE_C_COMPILER ${triplet}-gcc)\n"
               "set(CMAKE_CXX_COMPILER ${triplet}-g++)\n" "set(CMAKE_RC_COMPILER ${triplet}-windres)\n"
               "set(CMAKE_FIND_ROOT_PATH /usr/${triplet})\n" "set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)\n"
               "set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)\n" "set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)\n"
               "set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)\n")
    list(APPEND cases "${WORK}/users-own/${name}.cmake|${machine}")
endforeach()

# Each configured as a user builds the library (the suites, which need the
# project's own set-up, are another check's), then built whole.
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 toolchain)
    list(GET fields 1 wanted)
    get_filename_component(name ${toolchain} NAME_WE)
    get_filename_component(folder ${toolchain} DIRECTORY)
    get_filename_component(folder ${folder} NAME)
    set(build ${WORK}/${folder}-${name})
    run_checked(output ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -DCMAKE_TOOLCHAIN_FILE=${toolchain}
                -DWAVDECODER_BUILD_TESTS=OFF)
    run_checked(built ${CMAKE_COMMAND} --build ${build})
    pe_machine(machine ${build}/WavDecoder/WavDecoder.dll)
    if(NOT machine STREQUAL wanted)
        message(FATAL_ERROR "${toolchain} built a DLL for the machine ${machine}, not ${wanted}:\n${output}")
    endif()
    message(STATUS "${folder}/${name}.cmake: WavDecoder.dll for the machine ${machine}")
endforeach()

# A linker without the options, in front of the real one (gcc -B looks
# for ld there first); Debian's gcc passes --as-needed itself, so that one
# stays.
find_program(real_ld NAMES ld NO_CACHE REQUIRED)
file(MAKE_DIRECTORY ${WORK}/plain-linker)
file(WRITE ${WORK}/plain-linker/ld "#!/bin/sh\nfor a; do case \"$a\" in --no-undefined|relro|now) "
           "echo \"ld: unknown option: $a\" >&2; exit 1;; esac; done\nexec ${real_ld} \"$@\"\n")
file(CHMOD ${WORK}/plain-linker/ld PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(build ${WORK}/plain-linker-build)
run_checked(output ${CMAKE_COMMAND} -E env CC=gcc CXX=g++ ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build}
            -DWAVDECODER_BUILD_TESTS=OFF -DWAVDECODER_BUILD_HOST=OFF
            -DCMAKE_C_FLAGS=-B${WORK}/plain-linker/ -DCMAKE_CXX_FLAGS=-B${WORK}/plain-linker/)
run_checked(built ${CMAKE_COMMAND} --build ${build} --target WavDecoder)
file(GLOB image ${build}/WavDecoder/libWavDecoder.so.*.*.*)
find_program(readelf NAMES readelf NO_CACHE REQUIRED)
run_checked(dynamic ${readelf} -d ${image})
if(dynamic MATCHES "BIND_NOW|FLAGS[^\n]*NOW")
    message(FATAL_ERROR "the library was linked with -z now, past the linker that lacks it:\n${dynamic}")
endif()
message(STATUS "a linker without --no-undefined, -z relro and -z now: the library linked without them")

# The build type a plain configure gets: Release for WavDecoder itself, with
# the compiler's Release flags on the library's compile lines; none for a
# project that builds it as its own part (one that enables no language
# itself, as one whose own enable_language gives CMAKE_BUILD_TYPE its empty
# default would keep it whatever WavDecoder did).
set(build ${WORK}/no-build-type)
run_checked(output ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -DWAVDECODER_BUILD_TESTS=OFF)
file(STRINGS ${build}/CMakeCache.txt build_type REGEX "^CMAKE_BUILD_TYPE:")
file(STRINGS ${build}/CMakeCache.txt release_flags REGEX "^CMAKE_CXX_FLAGS_RELEASE:")
string(REGEX REPLACE "^[^=]*=" "" release_flags "${release_flags}")
file(READ ${build}/compile_commands.json commands)
string(REGEX MATCH "\"command\": \"[^\"]*WavDecoder[.]cpp\"" command "${commands}")
string(FIND "${command}" " ${release_flags} " at)
if(NOT build_type STREQUAL "CMAKE_BUILD_TYPE:STRING=Release" OR at EQUAL -1)
    message(FATAL_ERROR "a configure with no build type is not a Release build (${build_type}), or the library "
                        "is not compiled with \"${release_flags}\":\n${command}")
endif()
if(NOT output MATCHES "as Release [(]the default")
    message(FATAL_ERROR "the summary does not say that the build is a Release one by default:\n${output}")
endif()
# As another project's part, the project's build type is kept (none stays
# none), and the library alone is compiled with the Release flags where the
# project names none; a build type it names is the library's too.
file(STRINGS ${build}/CMakeCache.txt debug_flags REGEX "^CMAKE_CXX_FLAGS_DEBUG:")
string(REGEX REPLACE "^[^=]*=" "" debug_flags "${debug_flags}")
set(parent ${WORK}/parent)
file(WRITE ${parent}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)\nproject(Parent LANGUAGES NONE)\n"
           "add_subdirectory(${SOURCE_DIR} wavdecoder)\n")
# (the project's build type | the flags on the library's compile line)
foreach(case IN ITEMS "|${release_flags}" "Debug|${debug_flags}")
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 parent_type)
    list(GET fields 1 flags)
    set(parent_build ${parent}/build-${parent_type})
    set(type_arg)
    if(parent_type)
        set(type_arg -DCMAKE_BUILD_TYPE=${parent_type})
    endif()
    run_checked(output ${CMAKE_COMMAND} -S ${parent} -B ${parent_build} ${type_arg})
    file(STRINGS ${parent_build}/CMakeCache.txt build_type REGEX "^CMAKE_BUILD_TYPE:")
    if(NOT build_type MATCHES "=${parent_type}$")
        message(FATAL_ERROR "WavDecoder as a part of another project changed its build type: ${build_type}")
    endif()
    file(READ ${parent_build}/compile_commands.json commands)
    string(REGEX MATCH "\"command\": \"[^\"]*WavDecoder[.]cpp\"" command "${commands}")
    string(FIND "${command}" " ${flags} " at)
    if(at EQUAL -1)
        message(FATAL_ERROR "as the part of a project whose build type is \"${parent_type}\", the library is not "
                            "compiled with \"${flags}\":\n${command}")
    endif()
endforeach()
message(STATUS "no build type: Release (${release_flags}) for WavDecoder itself, and for its library as another "
               "project's part, whose build type stays as it is")
file(REMOVE_RECURSE ${WORK})

