# SPDX-License-Identifier: MIT
# What the tests need, found with CMake's own finds once the library's own
# needs are known (cmake/tools.cmake), and only when a test is asked for:
# the root includes this file for the suites (WAVDECODER_BUILD_TESTS), the
# benchmark and the fuzz target, which BUILD_TESTING=OFF turns off with
# them. It decides which of the test parts asked for this configure builds
# (cmake/needs.cmake):
#   the suites (WAVDECODER_BUILD_TESTS)  GoogleTest (installed, or its
#       sources), Python, wavinfo, and a cross build's emulator (Wine and
#       its 32-bit loader for Windows, qemu-user for another Linux)
#   the image and package checks       Python (for Windows images)
#   the cross-check                    libsndfile, pkg-config, sox and
#                                      sndfile-convert (natively)
#   the pkg-config host and examples   pkg-config
#   the C# example (WAVDECODER_TEST_CSHARP)  Mono's mcs and mono (natively)
#   the manual page's lint             mandoc
#   memcheck (WAVDECODER_MEMCHECK)     valgrind
#   the zip's MSVC-style host          clang-cl, lld-link and llvm-dlltool
#   the crossed check                  the other mingw-w64 compiler
#   the benchmark (WAVDECODER_BUILD_BENCHMARKS)  Google Benchmark,
#       libsndfile, pkg-config, wavinfo
#
# The test command's own plumbing, which no user's configure has any use
# for and which is therefore no option of the cache, is read here when it
# is given:
#   -DWAVDECODER_SUITE_TOOLCHAIN=<toolchain file>  the suites built with this
#       other toolchain and run against this build's DLL (the clang-cl
#       presets: tests/suites-elsewhere.cmake)
#   -DWAVDECODER_DLL_UNDER_TEST=<dll>  the suites of such a build, run against
#       that DLL instead of one built here
#   -DWAVDECODER_PACKAGE_UNDER_TEST=<CPackConfig.cmake>  the CPack
#       configuration of the build that made that DLL, whose zip is checked
# wavdecoder_find_llvm_tool (cmake/llvm-tools.cmake) and
# cmake_dependent_option come with the library's own configure, which
# includes this file after cmake/tools.cmake.

# The suites' own options, which mean nothing without them.
cmake_dependent_option(WAVDECODER_TEST_CSHARP "Run the C# example of docs/hosts.md natively (needs Mono's mcs and mono)"
                       ${PROJECT_IS_TOP_LEVEL} WAVDECODER_BUILD_TESTS OFF)
cmake_dependent_option(WAVDECODER_TEST_PYTHON "Run the Python host checks natively" ${PROJECT_IS_TOP_LEVEL}
                       WAVDECODER_BUILD_TESTS OFF)
cmake_dependent_option(WAVDECODER_MEMCHECK "Run the decoder table under valgrind's memcheck (a test named memcheck.file-table)"
                       OFF WAVDECODER_BUILD_TESTS OFF)

# Programs.
set(native_tests OFF)
if(WAVDECODER_BUILD_TESTS AND NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
    set(native_tests ON)
endif()
if((WAVDECODER_BUILD_TESTS AND NOT WIN32) OR WAVDECODER_BUILD_BENCHMARKS)
    find_program(WAVDECODER_PKG_CONFIG NAMES pkg-config)
endif()
if(native_tests OR WAVDECODER_BUILD_BENCHMARKS)
    find_program(WAVDECODER_SOX NAMES sox)
    find_program(WAVDECODER_SNDFILE_CONVERT NAMES sndfile-convert)
endif()
# wavinfo as asked for (host_asked, cmake/tools.cmake), also where it is
# left out, so that the one message names only what is missing.
if(WAVDECODER_BUILD_TESTS AND NOT WIN32 AND host_asked)
    find_program(WAVDECODER_MANDOC NAMES mandoc)
endif()
if(native_tests AND WAVDECODER_TEST_CSHARP AND NOT WAVDECODER_SANITIZE)
    find_program(WAVDECODER_MCS NAMES mcs)
    find_program(WAVDECODER_MONO NAMES mono)
endif()
if(WAVDECODER_MEMCHECK)
    find_program(WAVDECODER_VALGRIND NAMES valgrind)
endif()
# A cross build's emulator, as its toolchain file names it (its first word:
# a program on PATH, or Wine's 64-bit loader, which may lie beside Wine's
# libraries instead); Wine also runs the 32-bit programs of a 64-bit build
# (the crossed check), with its 32-bit loader.
if(WAVDECODER_BUILD_TESTS AND CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 emulator)
    set(emulator_arguments ${CMAKE_CROSSCOMPILING_EMULATOR})
    list(POP_FRONT emulator_arguments)
    if(WIN32)
        find_program(WAVDECODER_WINE NAMES wine)
        get_filename_component(wine_prefix "${WAVDECODER_WINE}" DIRECTORY)
        get_filename_component(wine_prefix "${wine_prefix}" DIRECTORY)
        # The loaders' folders as the wine command names them (Debian's is
        # a script: wine64=/usr/lib/wine/wine64), then those beside Wine's
        # libraries under its prefix.
        set(wine_loaders)
        if(WAVDECODER_WINE)
            file(STRINGS ${WAVDECODER_WINE} named_loaders REGEX "^wine(32|64)?=/" LIMIT_INPUT 8192)
            foreach(loader IN LISTS named_loaders)
                string(REGEX REPLACE "^[^=]*=" "" loader "${loader}")
                get_filename_component(loader_folder "${loader}" DIRECTORY)
                list(APPEND wine_loaders ${loader_folder})
            endforeach()
        endif()
        list(APPEND wine_loaders ${wine_prefix}/lib/wine ${wine_prefix}/lib64/wine ${wine_prefix}/lib32/wine)
        list(REMOVE_DUPLICATES wine_loaders)
        # The 32-bit loader, where Wine keeps its loaders apart from the
        # command; elsewhere the command is the loader.
        find_program(WAVDECODER_WINE32 NAMES wine PATHS ${wine_loaders} NO_DEFAULT_PATH)
        if(NOT WAVDECODER_WINE32 AND WAVDECODER_WINE AND NOT IS_DIRECTORY ${wine_prefix}/lib/wine)
            set(WAVDECODER_WINE32 ${WAVDECODER_WINE})
        endif()
        if(NOT emulator STREQUAL "wine")
            find_program(WAVDECODER_EMULATOR NAMES ${emulator} HINTS ${wine_loaders})
        else()
            set(WAVDECODER_EMULATOR ${WAVDECODER_WINE})
        endif()
    else()
        find_program(WAVDECODER_EMULATOR NAMES ${emulator})
    endif()
    if(WAVDECODER_EMULATOR)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${WAVDECODER_EMULATOR} ${emulator_arguments})
    endif()
    if(WIN32 AND NOT emulator STREQUAL "wine")
        set(emulator_needs WAVDECODER_EMULATOR find:wine-loader-64)
    else()
        set(emulator_needs WAVDECODER_EMULATOR program:${emulator})
    endif()
    if(WIN32)
        list(APPEND emulator_needs WAVDECODER_WINE program:wine WAVDECODER_WINE32 find:wine-loader-32)
    endif()
endif()
# A cross build with no emulator runs its suites only where this machine
# runs the target's programs itself (32-bit x86 Linux on x86-64), which a
# program built here and started shows; they are left out where it does
# not (under WAVDECODER_REQUIRE_ALL the runtime that runs them is a need,
# named with the rest). A Windows build needs its emulator named (Wine is
# not assumed: it would need a prefix of its own). Without a compiler
# nothing can be tried: the suites' needs are named as usual.
set(runs_programs ON)
set(run_needs)
if(WAVDECODER_BUILD_TESTS AND CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    if(WIN32)
        set(runs_programs OFF)
    elseif(WAVDECODER_COMPILERS_FOUND)
        # Tried again on each configure until it runs: the runtime that
        # runs the target's programs may be installed since.
        if(NOT WAVDECODER_RUNS_TARGET_PROGRAMS)
            set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/runs-here)
            file(WRITE ${probe}/probe.cpp "#include <string>\nint main() { return std::string(\"x\").size() != 1; }\n")
            try_compile(built ${probe}/build SOURCES ${probe}/probe.cpp COPY_FILE ${probe}/probe)
            set(ran 1)
            if(built)
                execute_process(COMMAND ${probe}/probe RESULT_VARIABLE ran OUTPUT_QUIET ERROR_QUIET)
            endif()
            set(runs OFF)
            if(ran STREQUAL "0")
                set(runs ON)
            endif()
            set(WAVDECODER_RUNS_TARGET_PROGRAMS ${runs} CACHE INTERNAL "This machine runs the cross build's programs")
        endif()
        set(run_needs WAVDECODER_RUNS_TARGET_PROGRAMS find:runtime-or-emulator)
        if(NOT WAVDECODER_RUNS_TARGET_PROGRAMS AND NOT WAVDECODER_REQUIRE_ALL)
            set(runs_programs OFF)
        endif()
    endif()
endif()
if(WAVDECODER_BUILD_TESTS AND CMAKE_CROSSCOMPILING AND WIN32 AND NOT WAVDECODER_SANITIZE)
    wavdecoder_find_llvm_tool(WAVDECODER_CLANG_CL clang-cl)
    wavdecoder_find_llvm_tool(WAVDECODER_LLD_LINK lld-link)
    # The crossed check (a 64-bit mingw-w64 build for x86-64) builds the
    # 32-bit wavinfo.exe with the project's i686 mingw-w64 toolchain file.
    # Where the compilers are missing, and with them the machine they
    # report, the toolchain's processor stands in for it, so that the one
    # message names the crossed compiler too.
    set(crossed_arch "${WAVDECODER_ARCH}")
    if(NOT WAVDECODER_COMPILERS_FOUND AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
        set(crossed_arch x64)
    endif()
    if(NOT MSVC AND crossed_arch STREQUAL "x64")
        set(crossed_partner i686-w64-mingw32)
        set(WAVDECODER_CROSSED_TOOLCHAIN ${PROJECT_SOURCE_DIR}/cmake/mingw-w64-i686.cmake)
        find_program(WAVDECODER_CROSSED_COMPILER NAMES ${crossed_partner}-g++ ${crossed_partner}-g++-posix)
    endif()
endif()

if(WAVDECODER_BUILD_TESTS)
    # The PE image check; the ctypes host and the document checks.
    find_package(Python3 COMPONENTS Interpreter)
endif()

# Libraries, and what needs a compiler to be found. Without a compiler
# they count as found: the one message names what is known to be missing.
set(c_runtime ON)
set(gtest_found ON)
if(NOT WAVDECODER_COMPILERS_FOUND)
    set(WAVDECODER_SNDFILE_HEADER ON)
    set(benchmark_FOUND ON)
else()
    if(WAVDECODER_BUILD_TESTS)
        # clang-cl without a Windows SDK builds no test program.
        include(CheckIncludeFile)
        check_include_file(stdio.h WAVDECODER_C_RUNTIME)
        set(c_runtime ${WAVDECODER_C_RUNTIME})
    endif()
    if(WAVDECODER_BUILD_TESTS AND NOT WAVDECODER_SUITE_TOOLCHAIN AND c_runtime)
        # GoogleTest installed (a distribution's package, vcpkg's gtest,
        # -DGTest_DIR=...), or else its sources built with the suites: a
        # distribution's copy under <prefix>/src/googletest, or a clone
        # named with -DWAVDECODER_GTEST_SOURCE_DIR=...
        set(gtest_found OFF)
        find_package(GTest QUIET)
        if(NOT GTest_FOUND)
            find_path(WAVDECODER_GTEST_SOURCE_DIR googletest/CMakeLists.txt PATH_SUFFIXES src/googletest
                      NO_CMAKE_FIND_ROOT_PATH DOC "GoogleTest's sources, built with the suites")
        endif()
        if(NOT GTest_FOUND AND WAVDECODER_GTEST_SOURCE_DIR)
            set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
            set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
            set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
            set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)  # MSVC: the suites' own runtime choice
            add_subdirectory(${WAVDECODER_GTEST_SOURCE_DIR}/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
        endif()
        if(GTest_FOUND OR TARGET gtest_main)
            set(gtest_found ON)
        endif()
    endif()
    if(native_tests OR WAVDECODER_BUILD_BENCHMARKS)
        find_path(WAVDECODER_SNDFILE_HEADER sndfile.h)
    endif()
    if(WAVDECODER_BUILD_BENCHMARKS)
        find_package(benchmark QUIET)
    endif()
endif()

# The parts.
set(WAVDECODER_IMAGE_CHECKS OFF)
if(WAVDECODER_BUILD_TESTS AND NOT WAVDECODER_SANITIZE AND NOT WAVDECODER_DLL_UNDER_TEST)
    set(image_needs)
    if(WIN32)
        set(image_needs Python3_FOUND program:python3)
    endif()
    wavdecoder_part(WAVDECODER_IMAGE_CHECKS "the image and package checks" ${image_needs})
endif()
set(WAVDECODER_SUITES OFF)
set(WAVDECODER_SUITES_ELSEWHERE OFF)
if(WAVDECODER_BUILD_TESTS AND WAVDECODER_SUITE_TOOLCHAIN)
    set(WAVDECODER_SUITES_ELSEWHERE ON)
    set_property(GLOBAL APPEND PROPERTY WAVDECODER_BUILT "the suites (by the toolchain ${WAVDECODER_SUITE_TOOLCHAIN})")
elseif(WAVDECODER_BUILD_TESTS AND NOT host_asked)
    wavdecoder_left_out("the suites" "they run wavinfo, which is not asked for")
elseif(WAVDECODER_BUILD_TESTS AND NOT runs_programs)
    wavdecoder_left_out("the suites" "a cross build with no CMAKE_CROSSCOMPILING_EMULATOR, whose programs do not run here")
elseif(WAVDECODER_BUILD_TESTS)
    wavdecoder_part(WAVDECODER_SUITES "the suites" c_runtime find:C-runtime gtest_found find:GTest
                    Python3_FOUND program:python3 WAVDECODER_BUILD_HOST part:wavinfo ${emulator_needs} ${run_needs})
endif()
# What runs with the suites, when they are built; under
# WAVDECODER_REQUIRE_ALL always, so that the one message names it all.
set(suites_checked OFF)
if(WAVDECODER_SUITES OR (WAVDECODER_REQUIRE_ALL AND WAVDECODER_BUILD_TESTS AND host_asked AND runs_programs
                         AND NOT WAVDECODER_SUITE_TOOLCHAIN))
    set(suites_checked ON)
endif()
if(suites_checked AND native_tests)
    wavdecoder_part(WAVDECODER_CROSS_CHECK "the cross-check against libsndfile and sox"
                    WAVDECODER_SNDFILE_HEADER find:sndfile WAVDECODER_PKG_CONFIG program:pkg-config
                    WAVDECODER_SOX program:sox WAVDECODER_SNDFILE_CONVERT program:sndfile-convert)
endif()
if(suites_checked AND NOT WIN32 AND NOT WAVDECODER_SANITIZE)
    wavdecoder_part(WAVDECODER_PKG_CONFIG_CHECKS "the pkg-config host and the documents' examples"
                    WAVDECODER_PKG_CONFIG program:pkg-config)
endif()
if(suites_checked AND native_tests AND WAVDECODER_TEST_CSHARP AND NOT WAVDECODER_SANITIZE)
    wavdecoder_part(WAVDECODER_TEST_CSHARP "the C# example" WAVDECODER_MCS program:mcs WAVDECODER_MONO program:mono)
endif()
if(suites_checked AND NOT WIN32)
    wavdecoder_part(WAVDECODER_MANUAL_LINT "the manual page's lint" WAVDECODER_MANDOC program:mandoc)
endif()
if(suites_checked AND CMAKE_CROSSCOMPILING AND WIN32 AND NOT WAVDECODER_SANITIZE)
    wavdecoder_part(WAVDECODER_ZIP_MSVC_HOST "the zip's host linked by clang-cl and lld-link"
                    WAVDECODER_CLANG_CL program:clang-cl WAVDECODER_LLD_LINK program:lld-link
                    WAVDECODER_LLVM_DLLTOOL program:llvm-dlltool)
    if(NOT WAVDECODER_DLL_UNDER_TEST AND crossed_partner)
        wavdecoder_part(WAVDECODER_CROSSED_CHECK "the crossed check (wavinfo given the other architecture's DLL)"
                        WAVDECODER_CROSSED_COMPILER program:${crossed_partner}-g++)
    endif()
endif()
if(WAVDECODER_MEMCHECK AND suites_checked)
    wavdecoder_part(WAVDECODER_MEMCHECK "memcheck" WAVDECODER_VALGRIND program:valgrind)
endif()
if(WAVDECODER_BUILD_BENCHMARKS)
    # The benchmark times wavinfo too, and compares zlib's CRC-32, which
    # wavinfo's find of zlib gave.
    wavdecoder_part(WAVDECODER_BUILD_BENCHMARKS "the benchmark" benchmark_FOUND find:benchmark
                    WAVDECODER_SNDFILE_HEADER find:sndfile WAVDECODER_PKG_CONFIG program:pkg-config
                    WAVDECODER_BUILD_HOST part:wavinfo)
endif()
