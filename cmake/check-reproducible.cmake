# SPDX-License-Identifier: MIT
# Builds the library a second time, from the same sources in another folder,
# and checks that the image is the same byte for byte: no time stamp and no
# build path may reach it.
#   cmake -DSOURCE_DIR=<src> -DWORK=<dir> -DIMAGE=<built image> [-DTOOLCHAIN=<file>] -P check-reproducible.cmake
# With -DPRESET=<a release-* configure preset> the second build is that
# release, made twice as its workflow makes it (configure, build, cpack),
# in two folders, on a PATH that holds only compilers, binutils, CMake and
# make (and for the clang-cl builds the LLVM tools and Python): the release
# needs no test tool, and gives the tested library. The two runs' packages
# must then be the same files byte for byte, and the library unpacked from
# each must be the tested one. The packages are left in <dir>/first/packages
# for the checks of the Debian packages.
file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/script-helpers.cmake)
get_filename_component(name ${IMAGE} NAME)

if(PRESET)
    tool_path(${WORK}-path ONLY ${compiler_tools})
    set(ENV{PATH} ${WORK}-path)
    foreach(run first second)
        run_checked(output ${CMAKE_COMMAND} --preset ${PRESET} -S ${SOURCE_DIR} -B ${WORK}/${run})
        run_checked(output ${CMAKE_COMMAND} --build ${WORK}/${run})
        run_checked(output cpack --config ${WORK}/${run}/CPackConfig.cmake -B ${WORK}/${run}/packages)
        message(STATUS "${PRESET} on a PATH of compilers alone:\n${output}")
    endforeach()
    file(GLOB packages RELATIVE ${WORK}/first/packages ${WORK}/first/packages/*.zip ${WORK}/first/packages/*.tar.gz
         ${WORK}/first/packages/*.deb)
    file(GLOB again RELATIVE ${WORK}/second/packages ${WORK}/second/packages/*.zip
         ${WORK}/second/packages/*.tar.gz ${WORK}/second/packages/*.deb)
    if(NOT packages OR NOT packages STREQUAL again)
        message(FATAL_ERROR "the two runs of ${PRESET} made the packages\n  ${packages}\nand\n  ${again}")
    endif()
    set(library_found FALSE)
    foreach(package IN LISTS packages)
        expect_same_bytes(${WORK}/first/packages/${package} ${WORK}/second/packages/${package}
                          "two runs of ${PRESET} made two different ${package}"
                          "${package}: the same bytes from both runs")
        unpack_package(found ${WORK}/first/packages/${package} ${WORK}/unpacked/${package})
        list(FILTER found INCLUDE REGEX "(^|/)${name}$")
        foreach(library IN LISTS found)
            expect_same_bytes(${IMAGE} ${found_TOP}/${library} "${package}: ${library} is not the tested ${IMAGE}")
            message(STATUS "${package}: ${library} is the tested library")
            set(library_found TRUE)
        endforeach()
    endforeach()
    if(NOT library_found)
        message(FATAL_ERROR "no package of ${PRESET} holds ${name}: ${packages}")
    endif()
    file(REMOVE_RECURSE ${WORK}/unpacked)
    set(second_image ${WORK}/first/WavDecoder/${name})
else()
    run_checked(output ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK} ${toolchain_arg} -DCMAKE_BUILD_TYPE=Release
                -DWAVDECODER_BUILD_TESTS=OFF -DWAVDECODER_BUILD_HOST=OFF)
    run_checked(output ${CMAKE_COMMAND} --build ${WORK} --target WavDecoder)
    set(second_image ${WORK}/WavDecoder/${name})
endif()
expect_same_bytes(${IMAGE} ${second_image} "${IMAGE} and ${second_image} differ"
                  "${name}: the same bytes from both builds")
