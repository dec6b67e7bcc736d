# Builds the library a second time, from the same sources in another folder,
# and checks that the image is the same byte for byte: no time stamp and no
# build path may reach it.
#   cmake -DSOURCE_DIR=<src> -DWORK=<dir> -DIMAGE=<built image> [-DTOOLCHAIN=<file>] -P check-reproducible.cmake
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/script-helpers.cmake)

run_checked(output ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK} ${toolchain_arg} -DCMAKE_BUILD_TYPE=Release
            -DWAVDECODER_BUILD_TESTS=OFF)
run_checked(output ${CMAKE_COMMAND} --build ${WORK} --target WavDecoder)
get_filename_component(name ${IMAGE} NAME)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${IMAGE} ${WORK}/WavDecoder/${name} RESULT_VARIABLE differ)
if(differ)
    message(FATAL_ERROR "${IMAGE} and ${WORK}/WavDecoder/${name} differ")
endif()
file(SHA256 ${IMAGE} digest)
message(STATUS "${name}: the same bytes from both builds, SHA-256 ${digest}")
