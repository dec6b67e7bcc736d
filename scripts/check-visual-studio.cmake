# SPDX-License-Identifier: MIT
# The Visual Studio commands of docs/windows.md, run as printed in a copy of
# the sources, with the nearest thing this machine has: CMake's Ninja
# Multi-Config generator, which like Visual Studio's chooses the
# configuration when building, and the clang-cl toolchain file standing in
# for the developer prompt's cl and link. Only the generator's arguments
# and the path separators are changed. For each build of the presets made
# with an MSVC-like compiler (clang-cl) whose architecture the page gives
# commands for, the commands of that architecture run, on a PATH of
# compilers alone, and the DLL they make must be that build's, byte for
# byte.
#   cmake -DSOURCE_DIR=<src> -DWORK=<dir> -DBUILD_ROOT=<folder of the presets' builds> "-DPRESETS=<preset>;..."
#         -DPYTHON=<python3> -P check-visual-studio.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../tests/script-helpers.cmake)
file(REMOVE_RECURSE ${WORK})
run_checked(output ${PYTHON} ${SOURCE_DIR}/scripts/readme-examples.py write ${WORK}/examples
            ${SOURCE_DIR}/docs/windows.md -- visual-studio.bat)
# The architecture as the page's folders name it, from the DLL's COFF
# machine (the PE header's offset is at 0x3c).
set(machine_14c x86)
set(machine_8664 x64)
set(machine_aa64 arm64)
set(platform_x86 Win32)
set(platform_x64 x64)
set(full_path "$ENV{PATH}")
tool_path(${WORK}/path ONLY ${compiler_tools})

set(checked)
foreach(preset IN LISTS PRESETS)
    set(build ${BUILD_ROOT}/${preset})
    file(GLOB compiler_info ${build}/CMakeFiles/*/CMakeCXXCompiler.cmake)
    set(image ${build}/WavDecoder/WavDecoder.dll)
    if(NOT compiler_info OR NOT EXISTS ${image})
        continue()
    endif()
    file(STRINGS ${compiler_info} frontend REGEX "CMAKE_CXX_COMPILER_FRONTEND_VARIANT \"MSVC\"")
    if(NOT frontend)
        continue()
    endif()
    file(READ ${image} pe_at OFFSET 60 LIMIT 4 HEX)
    string(REGEX REPLACE "(..)(..)(..)(..)" "0x\\4\\3\\2\\1" pe_at "${pe_at}")
    math(EXPR machine_at "${pe_at} + 4")
    file(READ ${image} machine OFFSET ${machine_at} LIMIT 2 HEX)
    string(REGEX REPLACE "(..)(..)" "\\2\\1" machine "${machine}")
    string(REGEX REPLACE "^0+" "" machine "${machine}")
    set(arch "${machine_${machine}}")
    file(STRINGS ${WORK}/examples/visual-studio.bat lines REGEX "build.${arch}( |$)")
    if(NOT arch OR NOT lines)
        message(STATUS "${preset}: docs/windows.md prints no Visual Studio command for its DLL (${arch})")
        continue()
    endif()
    file(STRINGS ${build}/CMakeCache.txt toolchain REGEX "^CMAKE_TOOLCHAIN_FILE:")
    string(REGEX REPLACE "^[^=]*=" "" toolchain "${toolchain}")
    set(generator "-G \"Visual Studio 17 2022\" -A ${platform_${arch}}")

    set(src ${WORK}/src-${arch})
    file(COPY ${SOURCE_DIR}/ DESTINATION ${src} PATTERN .git EXCLUDE PATTERN build EXCLUDE)
    set(ENV{PATH} ${WORK}/path)
    foreach(line IN LISTS lines)
        string(FIND "${line}" "${generator}" at)
        if(line MATCHES "^cmake -S" AND at EQUAL -1)
            message(FATAL_ERROR "docs/windows.md's configure for ${arch} is not \"... ${generator}\": ${line}")
        endif()
        string(REPLACE "${generator}" "-G \"Ninja Multi-Config\" -DCMAKE_TOOLCHAIN_FILE=${toolchain}" line "${line}")
        string(REPLACE "\\" "/" line "${line}")
        separate_arguments(command UNIX_COMMAND "${line}")
        run_checked(output ${command} WORKING_DIRECTORY ${src})
        message(STATUS "${line}:\n${output}")
    endforeach()
    set(ENV{PATH} "${full_path}")

    set(built ${src}/build/${arch}/WavDecoder/Release/WavDecoder.dll)
    expect_same_bytes(${image} ${built} "${built}, from docs/windows.md's commands, differs from ${image}"
                      "docs/windows.md's commands for ${arch} make ${preset}'s DLL")
    file(REMOVE_RECURSE ${src})
    list(APPEND checked ${preset})
endforeach()
if(NOT checked)
    message(FATAL_ERROR "no build of the presets under ${BUILD_ROOT} is one docs/windows.md's commands make")
endif()
file(REMOVE_RECURSE ${WORK})
