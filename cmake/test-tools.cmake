# Finds every tool the tests need. The configure has already checked, before
# project(), that their packages are there (cmake/required-packages.cmake);
# what is still not found here (a package installed but broken, a GoogleTest
# named with -DGTest_DIR that is not there) is named in the same one message,
# with its package from scripts/packages.txt.
#   GoogleTest  installed (libgtest-dev, vcpkg's gtest, -DGTest_DIR=...) or
#               its sources (Debian's googletest, or a clone named with
#               -DWAVDECODER_GTEST_SOURCE_DIR=...), built with the suites
#   Python      the PE image check, and the ctypes host natively
#   libsndfile, pkg-config, sox, sndfile-convert
#               the cross-check against an independent reader (natively)
#   Mono (mcs, mono)  the C# host of docs/hosts.md, natively (WAVDECODER_TEST_CSHARP)
#   valgrind    with WAVDECODER_MEMCHECK
#   Google Benchmark  with WAVDECODER_BUILD_BENCHMARKS
include(${CMAKE_CURRENT_LIST_DIR}/packages.cmake)
set(missing)  # packages
macro(require found package)
    if(NOT ${found})
        list(APPEND missing ${package})
    endif()
endmacro()

find_package(Python3 COMPONENTS Interpreter)
require(Python3_FOUND python3)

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
    require(gtest_found googletest)
endif()

if((NOT WIN32 AND NOT CMAKE_CROSSCOMPILING) OR WAVDECODER_BUILD_BENCHMARKS)
    find_package(PkgConfig QUIET)
    require(PkgConfig_FOUND pkg-config)
    find_path(WAVDECODER_SNDFILE_HEADER sndfile.h)
    require(WAVDECODER_SNDFILE_HEADER libsndfile1-dev)
    find_program(WAVDECODER_SOX sox)
    require(WAVDECODER_SOX sox)
    find_program(WAVDECODER_SNDFILE_CONVERT sndfile-convert)
    require(WAVDECODER_SNDFILE_CONVERT sndfile-programs)
endif()

if(NOT WIN32 AND NOT CMAKE_CROSSCOMPILING AND NOT WAVDECODER_SANITIZE AND WAVDECODER_TEST_CSHARP)
    find_program(WAVDECODER_MCS mcs)
    require(WAVDECODER_MCS mono-mcs)
    find_program(WAVDECODER_MONO mono)
    require(WAVDECODER_MONO mono-runtime)
endif()

if(WAVDECODER_MEMCHECK)
    find_program(WAVDECODER_VALGRIND valgrind)
    require(WAVDECODER_VALGRIND valgrind)
endif()

if(WAVDECODER_BUILD_BENCHMARKS)
    find_package(benchmark QUIET)
    require(benchmark_FOUND libbenchmark-dev)
endif()

wavdecoder_report_missing("${WAVDECODER_WITHOUT_TESTS}" ${missing})
