# SPDX-License-Identifier: MIT
# Builds the library again with the hardening flags that Ubuntu's and
# Fedora's compilers turn on by default (stack protector, fortified calls),
# then runs the image check on it: what it promises must hold there too.
#   cmake -DSOURCE_DIR=<src> -DWORK=<dir> [-DTOOLCHAIN=<file>] -DNM=<nm> -DREADELF=<readelf>
#         -P check-hardened-image.cmake
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/../script-helpers.cmake)

set(flags "-O2 -fstack-protector-strong -D_FORTIFY_SOURCE=2")
run_checked(output ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK} ${toolchain_arg} -DCMAKE_BUILD_TYPE=Release
            -DWAVDECODER_BUILD_TESTS=OFF "-DCMAKE_C_FLAGS=${flags}" "-DCMAKE_CXX_FLAGS=${flags}")
run_checked(output ${CMAKE_COMMAND} --build ${WORK} --target WavDecoder)
file(GLOB image ${WORK}/WavDecoder/libWavDecoder.so.*.*.*)
run_checked(output ${CMAKE_COMMAND} -DIMAGE=${image} -DNM=${NM} -DREADELF=${READELF}
            -P ${CMAKE_CURRENT_LIST_DIR}/check-elf-image.cmake)
message(STATUS "${flags}:\n${output}")
