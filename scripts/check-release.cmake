# SPDX-License-Identifier: MIT
# A release preset (release-*), as the test command checks it: made twice as
# its workflow makes it (configure, build, cpack), in two folders, on a PATH
# that holds only compilers, binutils, CMake and make (and for the clang-cl
# builds the LLVM tools and Python, for the Debian packages dpkg's tools,
# gzip and tar: compiler_tools in tests/script-helpers.cmake): a release
# needs no test tool. Its
# packages must be named as the README's line for the preset names them,
# the two runs' packages must be the same files byte for byte, and each must
# hold what docs/packages.md lists for it (tests/image/check-package.cmake). The
# packages are left in <dir>/first/packages, for the check of the Debian
# packages. Its library must be one that a tested build made, byte for byte:
# the build of one of PRESETS, under BUILD_ROOT.
#   cmake -DSOURCE_DIR=<src> -DWORK=<dir> -DPRESET=<release preset> -DBUILD_ROOT=<folder of the presets' builds>
#         "-DPRESETS=<preset>;..." -P check-release.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../tests/script-helpers.cmake)
file(REMOVE_RECURSE ${WORK})
set(readme ${SOURCE_DIR}/README.md)

tool_path(${WORK}-path ONLY ${compiler_tools})
set(full_path "$ENV{PATH}")
set(ENV{PATH} ${WORK}-path)
foreach(run first second)
    run_checked(output ${CMAKE_COMMAND} --preset ${PRESET} -S ${SOURCE_DIR} -B ${WORK}/${run})
    run_checked(output ${CMAKE_COMMAND} --build ${WORK}/${run})
    run_checked(output cpack --config ${WORK}/${run}/CPackConfig.cmake -B ${WORK}/${run}/packages)
    message(STATUS "${PRESET} on a PATH of compilers alone:\n${output}")
endforeach()
set(ENV{PATH} "${full_path}")

# The names: the README's line "cmake --workflow --preset <preset>  # <name>".
file(STRINGS ${SOURCE_DIR}/CMakeLists.txt version REGEX "^project[(]WavDecoder VERSION ")
string(REGEX REPLACE ".*VERSION ([0-9.]+).*" "\\1" version "${version}")
file(STRINGS ${readme} line REGEX "^cmake --workflow --preset ${PRESET} +# ")
if(NOT line MATCHES "# (WavDecoder-<version>-[a-z0-9_-]+[.](zip|tar[.]gz))")
    message(FATAL_ERROR "${readme} names no package for ${PRESET}")
endif()
string(REPLACE "<version>" "${version}" named "${CMAKE_MATCH_1}")

file(GLOB packages RELATIVE ${WORK}/first/packages ${WORK}/first/packages/*.zip ${WORK}/first/packages/*.tar.gz
     ${WORK}/first/packages/*.deb)
file(GLOB again RELATIVE ${WORK}/second/packages ${WORK}/second/packages/*.zip
     ${WORK}/second/packages/*.tar.gz ${WORK}/second/packages/*.deb)
if(NOT named IN_LIST packages)
    message(FATAL_ERROR "${PRESET} made ${packages}, not ${named} as ${readme} says")
endif()
if(NOT packages STREQUAL again)
    message(FATAL_ERROR "the two runs of ${PRESET} made the packages\n  ${packages}\nand\n  ${again}")
endif()
foreach(package IN LISTS packages)
    expect_same_bytes(${WORK}/first/packages/${package} ${WORK}/second/packages/${package}
                      "two runs of ${PRESET} made two different ${package}"
                      "${package}: the same bytes from both runs")
endforeach()

# The library is a tested one: a build of another preset with tests (the
# test command runs the releases after them) made the same file.
file(GLOB library ${WORK}/first/WavDecoder/WavDecoder.dll ${WORK}/first/WavDecoder/libWavDecoder.so.*.*.*)
get_filename_component(library_name "${library}" NAME)
set(tested_by)
foreach(preset IN LISTS PRESETS)
    set(tested ${BUILD_ROOT}/${preset}/WavDecoder/${library_name})
    if(EXISTS ${BUILD_ROOT}/${preset}/CTestTestfile.cmake AND EXISTS ${tested})
        execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${library} ${tested} RESULT_VARIABLE differ)
        if(NOT differ)
            list(APPEND tested_by ${preset})
        endif()
    endif()
endforeach()
if(NOT tested_by)
    message(FATAL_ERROR "${PRESET}'s ${library_name} is the library of no tested build under ${BUILD_ROOT}")
endif()
message(STATUS "${PRESET}'s ${library_name} is the tested library of ${tested_by}")

# What they hold, against docs/packages.md's lists, with what the build made.
set(build ${WORK}/first)
file(STRINGS ${build}/CMakeCache.txt libdir REGEX "^CMAKE_INSTALL_LIBDIR:")
string(REGEX REPLACE "^[^=]*=" "" libdir "${libdir}")
file(GLOB program ${build}/WavDecoder/wavinfo.exe ${build}/host/wavinfo)
file(GLOB manual ${build}/host/wavinfo.1.gz)
set(platform linux)
if(library MATCHES "[.]dll$")
    set(platform windows)
endif()
set(host OFF)
if(program)
    set(host ON)
endif()
set(has_manual OFF)
if(manual)
    set(has_manual ON)
endif()
run_checked(output ${CMAKE_COMMAND} -DBUILD_DIR=${build} -DWORK=${WORK}/package-check -DPLATFORM=${platform}
            -DHOST=${host} -DMANUAL=${has_manual} -DVERSION=${version} -DPACKAGE_LISTS=${SOURCE_DIR}/docs/packages.md -DLIBDIR=${libdir}
            -DLIBRARY=${library} -DPROGRAM=${program} -P ${SOURCE_DIR}/tests/image/check-package.cmake)
message(STATUS "${output}")
# The builds name their make program on that PATH: removed last.
file(REMOVE_RECURSE ${WORK}/package-check ${WORK}-path)
