# The consumer tests: install this build into a temporary prefix, then build
# tests/consumer against it and run it on the example WAV.
#   cmake -DSTEP=install  -DBUILD_DIR=<build> -DWORK=<dir> -P consumer-test.cmake
#   cmake -DSTEP=cmake    -DWORK=<dir> -DSOURCE_DIR=<src> -DEXAMPLE=<wav>
#         [-DTOOLCHAIN=<file> -DEMULATOR=<wine>] -P consumer-test.cmake
#   cmake -DSTEP=pkg-config -DWORK=<dir> -DSOURCE_DIR=<src> -DEXAMPLE=<wav> -DCC=<compiler>
#         [-DEMULATOR=<qemu>] -P consumer-test.cmake
#   cmake -DSTEP=runtime  -DBUILD_DIR=<build> -DWORK=<dir> -DEXAMPLE=<wav> [-DEMULATOR=<qemu>] -P consumer-test.cmake
#         (the Runtime component alone, as a host ships it: wavinfo runs)
include(${CMAKE_CURRENT_LIST_DIR}/script-helpers.cmake)

set(prefix ${WORK}/prefix)
set(expected "22050 Hz, 16 bits, 2 channels, 33075 frames, 132300 bytes")

function(expect_report)
    if(NOT output MATCHES "${expected}")
        message(FATAL_ERROR "the consumer printed:\n${output}\nwanted:\n${expected}")
    endif()
    message(STATUS "${output}")
endfunction()

if(STEP STREQUAL "install")
    file(REMOVE_RECURSE ${WORK})
    run_checked(output ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
elseif(STEP STREQUAL "cmake")
    set(build ${WORK}/cmake)
    # WavDecoder_DIR names the package directly: a cross toolchain confines
    # package searches to its own root.
    file(GLOB config ${prefix}/lib*/cmake/WavDecoder ${prefix}/lib/*/cmake/WavDecoder)
    run_checked(output ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/consumer -B ${build} ${toolchain_arg}
                -DWavDecoder_DIR=${config})
    run_checked(output ${CMAKE_COMMAND} --build ${build})
    find_program(program NAMES consumer consumer.exe PATHS ${build} NO_DEFAULT_PATH REQUIRED)
    run_checked(output ${EMULATOR} ${program} ${EXAMPLE})
    expect_report()
elseif(STEP STREQUAL "pkg-config")
    file(GLOB pc_dir ${prefix}/lib*/pkgconfig ${prefix}/lib/*/pkgconfig)
    set(ENV{PKG_CONFIG_PATH} ${pc_dir})
    run_checked(output pkg-config --cflags --libs wavdecoder)
    separate_arguments(flags UNIX_COMMAND "${output}")
    file(MAKE_DIRECTORY ${WORK}/pkg-config)
    run_checked(output ${CC} -std=c99 -Wall -Wextra -Werror ${SOURCE_DIR}/tests/consumer/consumer.c ${flags}
        -o ${WORK}/pkg-config/consumer)
    file(GLOB lib_dir ${prefix}/lib ${prefix}/lib/*-linux-gnu)
    set(ENV{LD_LIBRARY_PATH} ${lib_dir})
    run_checked(output ${EMULATOR} ${WORK}/pkg-config/consumer ${EXAMPLE})
    expect_report()
elseif(STEP STREQUAL "runtime")
    set(runtime ${WORK}/runtime)
    file(REMOVE_RECURSE ${runtime})
    run_checked(output ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${runtime} --component Runtime)
    file(GLOB development ${runtime}/include ${runtime}/lib*/libWavDecoder.so ${runtime}/lib*/cmake)
    if(development)
        message(FATAL_ERROR "the Runtime component installs development files: ${development}")
    endif()
    run_checked(output ${EMULATOR} ${runtime}/bin/wavinfo ${EXAMPLE})
    set(expected "sample rate  22050 Hz")
    expect_report()
else()
    message(FATAL_ERROR "STEP must be install, cmake, pkg-config or runtime")
endif()
