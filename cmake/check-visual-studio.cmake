# SPDX-License-Identifier: MIT
# The Visual Studio commands of docs/windows.md, run as printed in a copy of
# the sources, with the nearest thing this machine has: CMake's Ninja
# Multi-Config generator, which like Visual Studio's chooses the
# configuration when building, and the clang-cl toolchain file standing in
# for the developer prompt's cl and link. Only the generator's arguments
# and the path separators are changed; the commands of the architecture
# ARCH run, on a PATH of compilers alone, and the DLL they make must be
# IMAGE, the preset's, byte for byte.
#   cmake -DSOURCE_DIR=<src> -DWORK=<dir> -DARCH=x86|x64 -DTOOLCHAIN=<clang-cl toolchain>
#         -DIMAGE=<tested dll> -DPYTHON=<python3> -P check-visual-studio.cmake
include(${CMAKE_CURRENT_LIST_DIR}/script-helpers.cmake)
file(REMOVE_RECURSE ${WORK})
run_checked(output ${PYTHON} ${SOURCE_DIR}/scripts/readme-examples.py write ${WORK}/examples
            ${SOURCE_DIR}/docs/windows.md -- visual-studio.bat)
file(STRINGS ${WORK}/examples/visual-studio.bat lines REGEX "build.${ARCH}")
set(platform_x86 Win32)
set(platform_x64 x64)
set(generator "-G \"Visual Studio 17 2022\" -A ${platform_${ARCH}}")
if(NOT lines)
    message(FATAL_ERROR "docs/windows.md prints no Visual Studio command for build\\${ARCH}")
endif()

file(COPY ${SOURCE_DIR}/ DESTINATION ${WORK}/src PATTERN .git EXCLUDE PATTERN build EXCLUDE)
tool_path(${WORK}/path ONLY ${compiler_tools})
set(ENV{PATH} ${WORK}/path)
foreach(line IN LISTS lines)
    string(FIND "${line}" "${generator}" at)
    if(line MATCHES "^cmake -S" AND at EQUAL -1)
        message(FATAL_ERROR "docs/windows.md's configure for ${ARCH} is not \"... ${generator}\": ${line}")
    endif()
    string(REPLACE "${generator}" "-G \"Ninja Multi-Config\" -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}" line "${line}")
    string(REPLACE "\\" "/" line "${line}")
    separate_arguments(command UNIX_COMMAND "${line}")
    run_checked(output ${command} WORKING_DIRECTORY ${WORK}/src)
    message(STATUS "${line}:\n${output}")
endforeach()

set(built ${WORK}/src/build/${ARCH}/WavDecoder/Release/WavDecoder.dll)
expect_same_bytes(${IMAGE} ${built} "${built}, from docs/windows.md's commands, differs from ${IMAGE}"
                  "docs/windows.md's commands for ${ARCH} make the tested DLL")
file(REMOVE_RECURSE ${WORK})
