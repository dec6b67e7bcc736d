# Builds the library a second time, from the same sources in another folder,
# and checks that the image is the same byte for byte: no time stamp and no
# build path may reach it.
#   cmake -DSOURCE_DIR=<src> -DWORK=<dir> -DIMAGE=<built image> [-DTOOLCHAIN=<file>] -P check-reproducible.cmake
file(REMOVE_RECURSE ${WORK})
set(toolchain)
if(TOOLCHAIN)
    set(toolchain -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()
foreach(step IN ITEMS configure build)
    if(step STREQUAL "configure")
        set(command ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK} ${toolchain} -DCMAKE_BUILD_TYPE=Release
                    -DWAVDECODER_BUILD_TESTS=OFF)
    else()
        set(command ${CMAKE_COMMAND} --build ${WORK} --target WavDecoder)
    endif()
    execute_process(COMMAND ${command} RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(failed)
        message(FATAL_ERROR "${command}\n${output}")
    endif()
endforeach()
get_filename_component(name ${IMAGE} NAME)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${IMAGE} ${WORK}/WavDecoder/${name} RESULT_VARIABLE differ)
if(differ)
    message(FATAL_ERROR "${IMAGE} and ${WORK}/WavDecoder/${name} differ")
endif()
file(SHA256 ${IMAGE} digest)
message(STATUS "${name}: the same bytes from both builds, SHA-256 ${digest}")
