# SPDX-License-Identifier: MIT
# Builds the library a second time, from the same sources in another folder,
# and checks that the image is the same byte for byte: no time stamp and no
# build path may reach it.
#   cmake -DSOURCE_DIR=<src> -DWORK=<dir> -DIMAGE=<built image> [-DTOOLCHAIN=<file>] -P check-reproducible.cmake
# With -DPRESET=<a release-* configure preset> the second build is that
# release, made as its workflow makes it (configure, build, cpack) on a PATH
# that holds only compilers, binutils, CMake and make (and for the clang-cl
# builds the LLVM tools and Python): the release needs no test tool, and
# gives the tested library.
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/script-helpers.cmake)

if(PRESET)
    tool_path(${WORK}-path ONLY ${compiler_tools})
    set(ENV{PATH} ${WORK}-path)
    run_checked(output ${CMAKE_COMMAND} --preset ${PRESET} -S ${SOURCE_DIR} -B ${WORK})
    run_checked(output ${CMAKE_COMMAND} --build ${WORK})
    run_checked(output cpack --config ${WORK}/CPackConfig.cmake -B ${WORK}/packages)
    message(STATUS "${PRESET} on a PATH of compilers alone:\n${output}")
else()
    run_checked(output ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK} ${toolchain_arg} -DCMAKE_BUILD_TYPE=Release
                -DWAVDECODER_BUILD_TESTS=OFF -DWAVDECODER_BUILD_HOST=OFF)
    run_checked(output ${CMAKE_COMMAND} --build ${WORK} --target WavDecoder)
endif()
get_filename_component(name ${IMAGE} NAME)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${IMAGE} ${WORK}/WavDecoder/${name} RESULT_VARIABLE differ)
if(differ)
    message(FATAL_ERROR "${IMAGE} and ${WORK}/WavDecoder/${name} differ")
endif()
file(SHA256 ${IMAGE} digest)
message(STATUS "${name}: the same bytes from both builds, SHA-256 ${digest}")
