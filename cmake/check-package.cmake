# Makes the build's package with cpack and checks that it holds exactly the
# files a user is told it holds (README, "Packages"):
#   cmake -DBUILD_DIR=<build> -DWORK=<dir> -DPLATFORM=linux|windows -DHOST=ON|OFF -P check-package.cmake
# HOST: whether the build made wavinfo (the clang-cl builds, with no C
# runtime, make the DLL alone).
set(linux
    include/WavDecoder.h
    lib/libWavDecoder.so lib/libWavDecoder.so.1 lib/libWavDecoder.so.1.0.0
    lib/cmake/WavDecoder/WavDecoderConfig.cmake lib/cmake/WavDecoder/WavDecoderConfigVersion.cmake
    lib/cmake/WavDecoder/WavDecoderTargets.cmake lib/cmake/WavDecoder/WavDecoderTargets-release.cmake
    lib/pkgconfig/wavdecoder.pc
    share/doc/WavDecoder/LICENSE share/doc/WavDecoder/USAGE.txt)
set(wavinfo_linux bin/wavinfo)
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
run_checked(output cpack --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK})
file(GLOB archive ${WORK}/*.zip ${WORK}/*.tar.gz)
if(NOT archive)
    message(FATAL_ERROR "cpack made no package:\n${output}")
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
