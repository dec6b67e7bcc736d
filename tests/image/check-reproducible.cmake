# SPDX-License-Identifier: MIT
# Builds the library a second time, from the same sources in another folder,
# configured as the tested build was, and checks that the image is the same
# byte for byte: no time stamp and no build path may reach it.
#   cmake -DSOURCE_DIR=<src> -DWORK=<dir> -DIMAGE=<built image> [-DTOOLCHAIN=<file>] -DGENERATOR=<generator>
#         -DCONFIG=<configuration> -DBUILD_TYPE=<CMAKE_BUILD_TYPE> -DCC=<C compiler> -DCXX=<C++ compiler>
#         -DCFLAGS=<C flags> -DCXXFLAGS=<C++ flags> -DLDFLAGS=<shared linker flags> -P check-reproducible.cmake
# (CONFIG is CTest's -C, which a multi-config build builds; BUILD_TYPE what a
# single-config one was configured with, empty for none.)
include(${CMAKE_CURRENT_LIST_DIR}/../script-helpers.cmake)
file(REMOVE_RECURSE ${WORK})
get_filename_component(name ${IMAGE} NAME)

run_checked(output ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK} -G ${GENERATOR} ${toolchain_arg}
            -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX}
            -DCMAKE_C_FLAGS=${CFLAGS} -DCMAKE_CXX_FLAGS=${CXXFLAGS} -DCMAKE_SHARED_LINKER_FLAGS=${LDFLAGS}
            -DWAVDECODER_BUILD_TESTS=OFF -DWAVDECODER_BUILD_HOST=OFF)
run_checked(output ${CMAKE_COMMAND} --build ${WORK} --target WavDecoder ${config_arg})
file(GLOB_RECURSE second_image ${WORK}/WavDecoder/${name})
if(NOT second_image)
    message(FATAL_ERROR "the second build made no ${name}:\n${output}")
endif()
expect_same_bytes(${IMAGE} ${second_image} "${IMAGE} and ${second_image} differ"
                  "${name}: the same bytes from both builds")
file(REMOVE_RECURSE ${WORK})
