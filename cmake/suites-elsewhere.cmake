# The suites of another toolchain against this build's DLL, as a host built
# by any toolchain loads it: the other toolchain (mingw-w64 for the same
# architecture) builds the whole project in suites/ with
# WAVDECODER_DLL_UNDER_TEST naming this DLL, and its tests become this
# build's: the case table, wavinfo, and the image and reproducibility checks
# of this DLL (rebuilt with this toolchain).
include(ExternalProject)
set(suites_dir ${CMAKE_BINARY_DIR}/suites)
ExternalProject_Add(Suites
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${suites_dir}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${WAVDECODER_SUITE_TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release
               -DWAVDECODER_DLL_UNDER_TEST=$<TARGET_FILE:WavDecoder>
               -DWAVDECODER_DLL_UNDER_TEST_TOOLCHAIN=${CMAKE_TOOLCHAIN_FILE}
               -DWAVDECODER_PACKAGE_UNDER_TEST=${CMAKE_BINARY_DIR}/CPackConfig.cmake
    BUILD_ALWAYS TRUE
    INSTALL_COMMAND ""
    DEPENDS WavDecoder)
file(WRITE ${CMAKE_BINARY_DIR}/suites-elsewhere.ctest "subdirs(\"${suites_dir}\")\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/suites-elsewhere.ctest)

