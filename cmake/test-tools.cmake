# Finds every tool the tests need and, when any is missing, stops the
# configure with one message that names them all with the Debian packages
# that provide them: a newcomer gets the one command to run, not the first
# of several errors from inside CMake.
#   GoogleTest  installed (libgtest-dev, vcpkg's gtest, -DGTest_DIR=...) or
#               its sources (Debian's googletest, or a clone named with
#               -DWAVDECODER_GTEST_SOURCE_DIR=...), built with the suites
#   Python      the PE image check, and the ctypes host natively
#   libsndfile, pkg-config, sox, sndfile-convert
#               the cross-check against an independent reader (natively)
#   Mono (mcs, mono)  the README's C# host, natively (WAVDECODER_TEST_CSHARP)
#   valgrind    with WAVDECODER_MEMCHECK
#   Google Benchmark  with WAVDECODER_BUILD_BENCHMARKS
set(missing)  # "what (package)" entries
set(packages)
macro(require found what package)
    if(NOT ${found})
        list(APPEND missing "${what} (${package})")
        list(APPEND packages ${package})
    endif()
endmacro()

find_package(Python3 COMPONENTS Interpreter)
require(Python3_FOUND Python python3)

if(NOT WAVDECODER_SUITE_TOOLCHAIN)
    set(WAVDECODER_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
        "GoogleTest's sources, built with the suites when no installed GoogleTest is found")
    find_package(GTest QUIET)
    set(gtest_sources ${WAVDECODER_GTEST_SOURCE_DIR}/googletest)
    if(NOT GTest_FOUND AND EXISTS ${gtest_sources}/CMakeLists.txt)
        set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
        set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
        set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
        set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)  # MSVC: the suites' own runtime choice
        add_subdirectory(${gtest_sources} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    endif()
    set(gtest_found FALSE)
    if(GTest_FOUND OR TARGET gtest_main)
        set(gtest_found TRUE)
    endif()
    require(gtest_found GoogleTest googletest)
endif()

if((NOT WIN32 AND NOT CMAKE_CROSSCOMPILING) OR WAVDECODER_BUILD_BENCHMARKS)
    find_package(PkgConfig QUIET)
    require(PkgConfig_FOUND pkg-config pkg-config)
    find_path(WAVDECODER_SNDFILE_HEADER sndfile.h)
    require(WAVDECODER_SNDFILE_HEADER libsndfile libsndfile1-dev)
    find_program(WAVDECODER_SOX sox)
    require(WAVDECODER_SOX sox sox)
    find_program(WAVDECODER_SNDFILE_CONVERT sndfile-convert)
    require(WAVDECODER_SNDFILE_CONVERT sndfile-convert sndfile-programs)
endif()

set(no_csharp "")
if(NOT WIN32 AND NOT CMAKE_CROSSCOMPILING AND NOT WAVDECODER_SANITIZE AND WAVDECODER_TEST_CSHARP)
    find_program(WAVDECODER_MCS mcs)
    require(WAVDECODER_MCS "Mono's C# compiler" mono-mcs)
    find_program(WAVDECODER_MONO mono)
    require(WAVDECODER_MONO Mono mono-runtime)
    if(NOT WAVDECODER_MCS OR NOT WAVDECODER_MONO)
        set(no_csharp " (or -DWAVDECODER_TEST_CSHARP=OFF to leave out only the C# example)")
    endif()
endif()

if(WAVDECODER_MEMCHECK)
    find_program(WAVDECODER_VALGRIND valgrind)
    require(WAVDECODER_VALGRIND valgrind valgrind)
endif()

if(WAVDECODER_BUILD_BENCHMARKS)
    find_package(benchmark QUIET)
    require(benchmark_FOUND "Google Benchmark" libbenchmark-dev)
endif()

if(missing)
    list(JOIN missing "\n  " missing)
    list(REMOVE_DUPLICATES packages)
    list(JOIN packages " " packages)
    message(FATAL_ERROR "The tests need what this machine lacks:\n  ${missing}\n"
            "Install them with\n  sudo apt-get install ${packages}\n"
            "or configure with -DWAVDECODER_BUILD_TESTS=OFF -DWAVDECODER_BUILD_BENCHMARKS=OFF "
            "to build the library and wavinfo alone${no_csharp}.")
endif()
