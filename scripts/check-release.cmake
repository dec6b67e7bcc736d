# SPDX-License-Identifier: MIT
# A release preset (release-*), as the test command checks it: made twice as
# its workflow makes it (configure, build, cpack), in two folders, on a PATH
# that holds only compilers, binutils, CMake and make (and for the clang-cl
# builds the LLVM tools and Python, for the Debian packages dpkg's tools,
# gzip and tar: compiler_tools in tests/script-helpers.cmake): a release
# needs no test tool. The first run is the test command's strict one (every
# part required, warnings as errors); the second is the preset as a user
# runs it, which requires no part and keeps warnings as warnings. Its
# packages must be named as the README's line for the preset names them,
# the two runs' packages must be the same files byte for byte, and each must
# hold what docs/packages.md lists for it (tests/image/check-package.cmake).
# A preset that makes Debian packages is made a third time without
# dpkg-deb and dpkg-shlibdeps, as on a system that has no dpkg: its summary
# must say that it leaves the Debian packages out, and it must make the same
# tar.gz and no .deb. The packages are left in <dir>/first/packages, for the
# check of the Debian packages. Its library must be one that a tested build
# made, byte for byte: the build of one of PRESETS, under BUILD_ROOT.
#   cmake -DSOURCE_DIR=<src> -DWORK=<dir> -DPRESET=<release preset> -DBUILD_ROOT=<folder of the presets' builds>
#         "-DPRESETS=<preset>;..." -P check-release.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../tests/script-helpers.cmake)
file(REMOVE_RECURSE ${WORK})
set(readme ${SOURCE_DIR}/README.md)

# release(<run> <configure arguments>...): the preset's workflow into
# <dir>/<run>, on the PATH set; the configure's output in <run>_configured.
function(release run)
    run_checked(configured ${CMAKE_COMMAND} --preset ${PRESET} -S ${SOURCE_DIR} -B ${WORK}/${run} ${ARGN})
    run_checked(output ${CMAKE_COMMAND} --build ${WORK}/${run})
    run_checked(output cpack --config ${WORK}/${run}/CPackConfig.cmake -B ${WORK}/${run}/packages)
    message(STATUS "${PRESET} (${run}) on a PATH of compilers alone:\n${configured}${output}")
    set(${run}_configured "${configured}" PARENT_SCOPE)
endfunction()

tool_path(${WORK}-path ONLY ${compiler_tools})
set(full_path "$ENV{PATH}")
set(ENV{PATH} ${WORK}-path)
release(first -DWAVDECODER_REQUIRE_ALL=ON -DWAVDECODER_WARNINGS_AS_ERRORS=ON)
release(second)
set(ENV{PATH} "${full_path}")
# The strict run made warnings errors; the user's made them neither, nor
# asked for every part.
foreach(run_werror_required IN ITEMS first|ON|ON second|OFF|OFF)
    string(REPLACE "|" ";" fields "${run_werror_required}")
    list(GET fields 0 run)
    list(GET fields 1 werror)
    list(GET fields 2 required)
    file(READ ${WORK}/${run}/compile_commands.json commands)
    string(REGEX MATCH " (-Werror|/WX) " as_errors "${commands}")
    file(STRINGS ${WORK}/${run}/CMakeCache.txt require_all REGEX "^WAVDECODER_REQUIRE_ALL:")
    if((as_errors STREQUAL "") STREQUAL (werror STREQUAL "ON") OR NOT require_all MATCHES "=${required}$")
        message(FATAL_ERROR "${PRESET}'s ${run} run should have warnings as errors ${werror} and every part "
                            "required ${required}: ${require_all}\n${commands}")
    endif()
endforeach()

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
                      "the strict and the user's run of ${PRESET} made two different ${package}"
                      "${package}: the same bytes from both runs")
endforeach()

# Without dpkg's tools: the finds search PATH alone (not the machine's own
# folders, where dpkg-deb is), so that what it leaves out is missing as on
# a machine without it; zlib and git are named where the first run found
# them, so that wavinfo and the archive's date are the same.
set(debs ${packages})
list(FILTER debs INCLUDE REGEX "[.]deb$")
if(debs)
    file(STRINGS ${WORK}/first/CMakeCache.txt git REGEX "^GIT_EXECUTABLE:FILEPATH=/")
    list(TRANSFORM git REPLACE "^[^=]*=" "-DGIT_EXECUTABLE=")
    tool_path(${WORK}-no-dpkg-path ONLY ${compiler_tools} HIDE dpkg-deb dpkg-shlibdeps)
    set(ENV{PATH} ${WORK}-no-dpkg-path)
    release(no-dpkg -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF -DZLIB_ROOT=/usr ${git})
    set(ENV{PATH} "${full_path}")
    if(NOT no-dpkg_configured MATCHES "and leaves out:(\n    [^\n]*)*\n    the Debian packages [(]no dpkg-deb, dpkg-shlibdeps[)]")
        message(FATAL_ERROR "${PRESET} without dpkg-deb does not say that it leaves out the Debian packages:\n"
                            "${no-dpkg_configured}")
    endif()
    file(GLOB made RELATIVE ${WORK}/no-dpkg/packages ${WORK}/no-dpkg/packages/*.zip
         ${WORK}/no-dpkg/packages/*.tar.gz ${WORK}/no-dpkg/packages/*.deb)
    if(NOT made STREQUAL named)
        message(FATAL_ERROR "${PRESET} without dpkg-deb made ${made}, not ${named} alone")
    endif()
    expect_same_bytes(${WORK}/first/packages/${named} ${WORK}/no-dpkg/packages/${named}
                      "${PRESET} without dpkg-deb made another ${named}"
                      "${named} without dpkg-deb: the same bytes, and the Debian packages left out")
    file(REMOVE_RECURSE ${WORK}/no-dpkg)
endif()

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
file(REMOVE_RECURSE ${WORK}/package-check ${WORK}-path ${WORK}-no-dpkg-path)
