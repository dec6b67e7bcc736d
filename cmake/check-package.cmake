# SPDX-License-Identifier: MIT
# Makes the build's package with cpack and checks that it holds exactly the
# files a user is told it holds (README, "What a package holds"):
#   cmake -DBUILD_DIR=<build> -DWORK=<dir> -DPLATFORM=linux|windows -DHOST=ON|OFF -DVERSION=<x.y.z>
#         -P check-package.cmake
# HOST: whether the build made wavinfo (the clang-cl builds, with no C
# runtime, make the DLL alone). Also checks the package's name against the
# version, and that the Windows zip's USAGE.txt has Windows' line endings.
cmake_minimum_required(VERSION 3.25)  # quoted arguments are strings, not variable names
set(linux
    include/WavDecoder.h
    lib/libWavDecoder.so lib/libWavDecoder.so.1 lib/libWavDecoder.so.${VERSION}
    lib/cmake/WavDecoder/WavDecoderConfig.cmake lib/cmake/WavDecoder/WavDecoderConfigVersion.cmake
    lib/cmake/WavDecoder/WavDecoderTargets.cmake lib/cmake/WavDecoder/WavDecoderTargets-release.cmake
    lib/pkgconfig/wavdecoder.pc
    share/doc/WavDecoder/LICENSE share/doc/WavDecoder/USAGE.txt)
set(wavinfo_linux bin/wavinfo share/man/man1/wavinfo.1)
set(windows
    LICENSE USAGE.txt
    bin/WavDecoder.dll
    include/WavDecoder.h
    lib/WavDecoder.def lib/WavDecoder.lib
    lib/cmake/WavDecoder/WavDecoderConfig.cmake lib/cmake/WavDecoder/WavDecoderConfigVersion.cmake
    lib/cmake/WavDecoder/WavDecoderTargets.cmake lib/cmake/WavDecoder/WavDecoderTargets-release.cmake
    lib/pkgconfig/wavdecoder.pc)
set(wavinfo_windows bin/wavinfo.exe)

file(REMOVE_RECURSE ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/script-helpers.cmake)
run_checked(output cpack --config ${BUILD_DIR}/CPackConfig.cmake -C ${CONFIG} -B ${WORK})
file(GLOB archive ${WORK}/*.zip ${WORK}/*.tar.gz)
if(NOT archive)
    message(FATAL_ERROR "cpack made no package:\n${output}")
endif()
get_filename_component(archive_name ${archive} NAME)
if(NOT archive_name MATCHES "^WavDecoder-${VERSION}-(windows-x86|windows-x64|windows-arm64|linux-[^.]+)\\.(zip|tar\\.gz)$")
    message(FATAL_ERROR "the package is named ${archive_name}, not for version ${VERSION}")
endif()
file(ARCHIVE_EXTRACT INPUT ${archive} DESTINATION ${WORK}/unpacked)
file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${WORK}/unpacked ${WORK}/unpacked/*)
list(TRANSFORM found REPLACE "^WavDecoder-[^/]*/" "")  # the package's own top folder
list(SORT found)
set(wanted ${${PLATFORM}})
if(HOST)
    list(APPEND wanted ${wavinfo_${PLATFORM}})
endif()
list(SORT wanted)
if(NOT found STREQUAL wanted)
    message(FATAL_ERROR "${archive} holds:\n  ${found}\nwanted:\n  ${wanted}")
endif()
message(STATUS "${archive}: ${found}")

if(PLATFORM STREQUAL "windows")
    file(GLOB usage ${WORK}/unpacked/*/USAGE.txt)
    file(READ ${usage} text HEX)
    # Every line feed (0a) follows a carriage return (0d), at byte boundaries.
    string(REGEX MATCHALL "(..)" bytes "${text}")
    set(previous "")
    set(lines 0)
    foreach(byte IN LISTS bytes)
        if(byte STREQUAL "0a")
            if(NOT previous STREQUAL "0d")
                message(FATAL_ERROR "${usage} has a line that does not end in CR LF")
            endif()
            math(EXPR lines "${lines} + 1")
        endif()
        set(previous ${byte})
    endforeach()
    if(lines EQUAL 0)
        message(FATAL_ERROR "${usage} has no lines")
    endif()
endif()
