# SPDX-License-Identifier: MIT
# The library's configure knows the library: with BUILD_TESTING=OFF, as
# packagers configure, or with WAVDECODER_BUILD_TESTS=OFF, a configure
# looks for none of the tests' tools and registers no test. For each case
# (the native preset with memcheck asked for too, a Windows preset under
# Wine, linux-s390x under qemu, and WavDecoder as another project's part
# with its suites asked for) the case's own configure must find each
# of the tools the case names, so that the names are the ones the finds
# cache; then each of the two configures without the tests must hold none
# of those names in its cache, and `ctest -N` must list no test. No
# configure, with the tests or without, holds the test command's plumbing
# (tests/tools.cmake) in its cache. linux-s390x takes zlib's root from the
# environment, as the test command sets it (WAVDECODER_S390X_ROOT).
#   cmake -DSOURCE_DIR=<src> -DWORK=<dir> -P check-build-testing.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../tests/script-helpers.cmake)
file(REMOVE_RECURSE ${WORK})

set(plumbing WAVDECODER_SUITE_TOOLCHAIN WAVDECODER_DLL_UNDER_TEST WAVDECODER_PACKAGE_UNDER_TEST)
# A project that builds WavDecoder as its own part, with tests of its own.
set(parent ${WORK}/parent)
file(WRITE ${parent}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)\nproject(Parent LANGUAGES NONE)\n"
           "enable_testing()\nadd_subdirectory(${SOURCE_DIR} wavdecoder)\n")
# (case | source | configure arguments | what the configure with the tests finds: cache entries)
set(cases
    "native|${SOURCE_DIR}|--preset native -DWAVDECODER_MEMCHECK=ON|WAVDECODER_PKG_CONFIG WAVDECODER_SOX WAVDECODER_SNDFILE_CONVERT
     WAVDECODER_SNDFILE_HEADER WAVDECODER_MANDOC WAVDECODER_MCS WAVDECODER_MONO WAVDECODER_VALGRIND GTest_DIR
     benchmark_DIR _Python3_EXECUTABLE WAVDECODER_TEST_CSHARP WAVDECODER_TEST_PYTHON"
    "windows-x64|${SOURCE_DIR}|--preset windows-x64|WAVDECODER_WINE WAVDECODER_WINE32 WAVDECODER_EMULATOR WAVDECODER_CLANG_CL
     WAVDECODER_LLD_LINK WAVDECODER_CROSSED_COMPILER _Python3_EXECUTABLE"
    "linux-s390x|${SOURCE_DIR}|--preset linux-s390x|WAVDECODER_EMULATOR WAVDECODER_PKG_CONFIG WAVDECODER_MANDOC
     _Python3_EXECUTABLE"
    "vendored|${parent}|-DWAVDECODER_BUILD_TESTS=ON -DWAVDECODER_BUILD_HOST=ON|WAVDECODER_PKG_CONFIG WAVDECODER_SOX
     WAVDECODER_MANDOC GTest_DIR _Python3_EXECUTABLE")
# (switch | its arguments, after the case's)
set(switches "BUILD_TESTING=OFF|-DBUILD_TESTING=OFF"
             "WAVDECODER_BUILD_TESTS=OFF|-DWAVDECODER_BUILD_TESTS=OFF -DWAVDECODER_BUILD_BENCHMARKS=OFF")

# cached(<var> <build> <name>...): those of the names that <build>'s cache
# holds (found or not); cached_found: those it holds as found.
function(cached var build)
    file(STRINGS ${build}/CMakeCache.txt entries REGEX "^[A-Za-z0-9_]+:")
    set(held)
    set(found)
    foreach(entry IN LISTS entries)
        string(REGEX MATCH "^([A-Za-z0-9_]+):[A-Z]+=(.*)$" entry "${entry}")
        set(name "${CMAKE_MATCH_1}")
        set(value "${CMAKE_MATCH_2}")
        if(name IN_LIST ARGN)
            list(APPEND held ${name})
            if(NOT value STREQUAL "" AND NOT value MATCHES "NOTFOUND$")
                list(APPEND found ${name})
            endif()
        endif()
    endforeach()
    set(${var} ${held} PARENT_SCOPE)
    set(${var}_found ${found} PARENT_SCOPE)
endfunction()

foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 source)
    list(GET fields 2 arguments)
    list(GET fields 3 finds)
    separate_arguments(arguments UNIX_COMMAND "${arguments}")
    separate_arguments(finds UNIX_COMMAND "${finds}")

    set(build ${WORK}/${name}-tests)
    run_checked(output ${CMAKE_COMMAND} -S ${source} -B ${build} ${arguments})
    cached(held ${build} ${finds})
    foreach(entry IN LISTS finds)
        if(NOT entry IN_LIST held_found)
            message(FATAL_ERROR "${name}: the configure with the tests found no ${entry}, which this check "
                                "holds the configures without them to:\n${output}")
        endif()
    endforeach()
    cached(held ${build} ${plumbing})
    run_checked(listed ${CMAKE_COMMAND} -E chdir ${build} ctest -N)
    if(held OR listed MATCHES "Total Tests: 0\n")
        message(FATAL_ERROR "${name}: the configure with the tests caches ${held} or registers no test:\n${listed}")
    endif()

    foreach(switch IN LISTS switches)
        string(REPLACE "|" ";" fields "${switch}")
        list(GET fields 0 switch_name)
        list(GET fields 1 switch_arguments)
        separate_arguments(switch_arguments UNIX_COMMAND "${switch_arguments}")
        set(build ${WORK}/${name}-no-tests)
        file(REMOVE_RECURSE ${build})
        run_checked(output ${CMAKE_COMMAND} -S ${source} -B ${build} ${arguments} ${switch_arguments})
        cached(held ${build} ${finds} ${plumbing})
        if(held)
            message(FATAL_ERROR "${name} with ${switch_name}: the configure looked for the tests' ${held}:\n${output}")
        endif()
        run_checked(listed ${CMAKE_COMMAND} -E chdir ${build} ctest -N)
        if(NOT listed MATCHES "Total Tests: 0\n")
            message(FATAL_ERROR "${name} with ${switch_name}: the configure registered tests:\n${listed}")
        endif()
        message(STATUS "${name} with ${switch_name}: none of ${finds} looked for, no test")
    endforeach()
endforeach()
file(REMOVE_RECURSE ${WORK})
