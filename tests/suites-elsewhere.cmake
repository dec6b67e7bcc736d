# SPDX-License-Identifier: MIT
# The suites, built by another toolchain, against this build's DLL. The
# clang-cl builds have no C runtime here to build test programs with, and a
# host built by any toolchain loads the DLL, so mingw-w64 for the same
# architecture builds the project in suites/ with WAVDECODER_DLL_UNDER_TEST
# naming this DLL: its case table, file layer and wavinfo tests run against
# it. CTest runs them as the tests of a subfolder of this build, beside this
# build's own image and package checks (tests/image).
include(ExternalProject)
ExternalProject_Add(Suites
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/suites
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${WAVDECODER_SUITE_TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release
               -DWAVDECODER_DLL_UNDER_TEST=$<TARGET_FILE:WavDecoder>
               -DWAVDECODER_PACKAGE_UNDER_TEST=${CMAKE_BINARY_DIR}/CPackConfig.cmake
    BUILD_ALWAYS TRUE
    INSTALL_COMMAND ""
    DEPENDS WavDecoder)
file(WRITE ${CMAKE_BINARY_DIR}/suites.ctest "subdirs(suites)\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/suites.ctest)
