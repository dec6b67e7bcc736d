# SPDX-License-Identifier: MIT
# ctest passes in configures of the library other than the presets', each
# configured, built and tested as a user does (build and tests 6 at a time):
# - a user's own toolchain file for i686-w64-mingw32 (the usual one: the
#   system, the compilers, the roots; no emulator), and one for AArch64
#   Linux with no emulator: the configure's summary says in one line that
#   the suites are left out, and ctest runs the checks of the image and
#   package alone;
# - the same file with CMAKE_CROSSCOMPILING_EMULATOR set to wine: the
#   Windows suites, the consumer and zip checks with that toolchain file;
# - native Debug and RelWithDebInfo builds, whose library is reproducible
#   with its debug info;
# - Ninja Multi-Config, built as the README says: without --config (Debug)
#   and tested with -C Debug, then with --config Release and -C Release;
# - docs/integrating.md's add_subdirectory example with WavDecoder's suites
#   asked for, tested in WavDecoder's folder of its build as the page says
#   (a project that names no build type: the library with the Release
#   flags, the suites without them), without and with its install rules.
# Each case has a TMPDIR of its own (outside the checkout, as the
# documents' examples want), in which no folder of a test's (wavdecoder-*)
# may be left. Also, scripts/install-packages.sh --check names a missing
# library of another architecture, which only a configure would find.
#   cmake -DSOURCE_DIR=<src> -DWORK=<dir> -P check-configures.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../tests/script-helpers.cmake)
get_filename_component(WORK ${WORK} ABSOLUTE)
file(REMOVE_RECURSE ${WORK})
set(temp_root /tmp)
if(DEFINED ENV{TMPDIR} AND NOT "$ENV{TMPDIR}" STREQUAL "")
    set(temp_root "$ENV{TMPDIR}")
endif()
set(jobs 6)

# --check on a list of one library that is not installed and one command
# that is there: the library is named, the command is not.
file(MAKE_DIRECTORY ${WORK}/list)
file(COPY ${SOURCE_DIR}/scripts/install-packages.sh DESTINATION ${WORK}/list)
file(WRITE ${WORK}/list/packages.txt "cmake  linux  program:cmake  CMake\n"
           "wavdecoder-absent-dev:i386  linux  find:ZLIB@i686  a library of another architecture\n")
execute_process(COMMAND sh ${WORK}/list/install-packages.sh --check linux RESULT_VARIABLE failed
                OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT failed OR NOT errors MATCHES "^missing: wavdecoder-absent-dev:i386 \n")
    message(FATAL_ERROR "install-packages.sh --check does not name the missing library alone (exit ${failed}):\n"
                        "${output}${errors}")
endif()
message(STATUS "install-packages.sh --check names a library of another architecture that is missing")

# The usual toolchain file of a user, under the user's own name.
set(mingw32 "set(CMAKE_SYSTEM_NAME Windows)\nset(CMAKE_SYSTEM_PROCESSOR i686)\n"
    "set(CMAKE_C_COMPILER i686-w64-mingw32-gcc)\nset(CMAKE_CXX_COMPILER i686-w64-mingw32-g++)\n"
    "set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)\nset(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)\n"
    "set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)\nset(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)\n"
    "set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)\nset(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)\n")
string(CONCAT mingw32 ${mingw32})
file(WRITE ${WORK}/toolchains/my-mingw32.cmake "${mingw32}")
file(WRITE ${WORK}/toolchains/my-mingw32-wine.cmake "${mingw32}set(CMAKE_CROSSCOMPILING_EMULATOR wine)\n")
# And one for AArch64 Linux, whose programs this machine does not run
# without qemu.
file(WRITE ${WORK}/toolchains/my-aarch64.cmake "set(CMAKE_SYSTEM_NAME Linux)\nset(CMAKE_SYSTEM_PROCESSOR aarch64)\n"
           "set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)\nset(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)\n")

# Each case has a TMPDIR of its own from its configure on (the tests' own
# folders are named there when configuring): open_temp(<case>) makes it,
# close_temp(<case>) fails where a test's folder is left in it.
function(open_temp case)
    file(REMOVE_RECURSE ${temp_root}/wavdecoder-configures-${case})
    file(MAKE_DIRECTORY ${temp_root}/wavdecoder-configures-${case})
    set(ENV{TMPDIR} ${temp_root}/wavdecoder-configures-${case})
endfunction()
function(close_temp case)
    set(ENV{TMPDIR} ${temp_root})
    file(GLOB left LIST_DIRECTORIES true ${temp_root}/wavdecoder-configures-${case}/wavdecoder-*)
    if(left)
        message(FATAL_ERROR "${case}: the tests left in their TMPDIR: ${left}")
    endif()
    file(REMOVE_RECURSE ${temp_root}/wavdecoder-configures-${case})
endfunction()

# run_ctest(<case> <build> [<ctest arguments>...]): ctest of the build, 6
# at a time; <case>_passed is its count of tests passed.
function(run_ctest case build)
    execute_process(COMMAND ctest --test-dir ${build} -j ${jobs} --output-on-failure ${ARGN}
                    RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    if(failed)
        message(FATAL_ERROR "${case}: ctest ${ARGN} failed:\n${output}${errors}")
    endif()
    string(REGEX MATCH "[0-9]+% tests passed[^\n]*" passed "${output}")
    set(${case}_passed "${passed}" PARENT_SCOPE)
endfunction()

# (case | configure arguments | what the summary must say)
set(no_suites "\n  and leaves out:\n    the suites [(]a cross build with no CMAKE_CROSSCOMPILING_EMULATOR, whose programs do not run here[)]\n")
set(cases
    "mingw32|-DCMAKE_TOOLCHAIN_FILE=${WORK}/toolchains/my-mingw32.cmake|${no_suites}"
    "aarch64|-DCMAKE_TOOLCHAIN_FILE=${WORK}/toolchains/my-aarch64.cmake|${no_suites}"
    "mingw32-wine|-DCMAKE_TOOLCHAIN_FILE=${WORK}/toolchains/my-mingw32-wine.cmake|builds [^\n]*the suites"
    "debug|-DCMAKE_BUILD_TYPE=Debug|as Debug"
    "relwithdebinfo|-DCMAKE_BUILD_TYPE=RelWithDebInfo|as RelWithDebInfo")
foreach(case IN LISTS cases)
    string(TIMESTAMP start %s)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 arguments)
    list(GET fields 2 wanted)
    set(build ${WORK}/${name})
    open_temp(${name})
    run_checked(output ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} ${arguments})
    if(NOT output MATCHES "WavDecoder [0-9.]+: [^\n]*${wanted}")
        message(FATAL_ERROR "${name}: the summary does not say \"${wanted}\":\n${output}")
    endif()
    run_checked(built ${CMAKE_COMMAND} --build ${build} -j ${jobs})
    run_ctest(${name} ${build})
    close_temp(${name})
    string(TIMESTAMP end %s)
    math(EXPR seconds "${end} - ${start}")
    message(STATUS "${name}: ${${name}_passed} (${seconds} s)")
endforeach()

# Ninja Multi-Config, as the README has it: built without --config, which
# builds Debug, tested with -C Debug; then the Release route.
string(TIMESTAMP start %s)
set(build ${WORK}/multi-config)
open_temp(multi-config)
run_checked(output ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G "Ninja Multi-Config")
run_checked(built ${CMAKE_COMMAND} --build ${build} -j ${jobs})
run_ctest(debug ${build} -C Debug)
run_checked(built ${CMAKE_COMMAND} --build ${build} --config Release -j ${jobs})
run_ctest(release ${build} -C Release)
close_temp(multi-config)
string(TIMESTAMP end %s)
math(EXPR seconds "${end} - ${start}")
message(STATUS "multi-config: -C Debug ${debug_passed}, -C Release ${release_passed} (${seconds} s)")

# The suites of a project's part: docs/integrating.md's add_subdirectory
# example as printed, with WavDecoder's suites and wavinfo asked for, and
# ctest in WavDecoder's folder of the build as the page says.
string(TIMESTAMP start %s)
find_program(python NAMES python3 NO_CACHE REQUIRED)
set(host ${WORK}/vendored/host)
run_checked(output ${python} ${SOURCE_DIR}/scripts/readme-examples.py write ${WORK}/vendored/examples
            ${SOURCE_DIR}/README.md ${SOURCE_DIR}/docs/integrating.md -- add-subdirectory/CMakeLists.txt)
file(COPY ${WORK}/vendored/examples/add-subdirectory/CMakeLists.txt DESTINATION ${host})
file(COPY_FILE ${SOURCE_DIR}/tests/consumer/consumer.c ${host}/host.c)
file(MAKE_DIRECTORY ${host}/external)
file(CREATE_LINK ${SOURCE_DIR} ${host}/external/WavDecoder SYMBOLIC)
# Without and with WavDecoder's install rules, whose checks join the rest.
foreach(install OFF ON)
    set(build ${WORK}/vendored/build-${install})
    open_temp(vendored-${install})
    run_checked(output ${CMAKE_COMMAND} -S ${host} -B ${build} -DWAVDECODER_BUILD_TESTS=ON -DWAVDECODER_BUILD_HOST=ON
                -DWAVDECODER_INSTALL=${install})
    run_checked(built ${CMAKE_COMMAND} --build ${build} -j ${jobs})
    run_ctest(vendored_${install} ${build}/external/WavDecoder)
    close_temp(vendored-${install})
endforeach()
execute_process(COMMAND ctest --test-dir ${build}/external/WavDecoder -N -R "^consumer[.]install$"
                OUTPUT_VARIABLE listed)
if(NOT listed MATCHES "Total Tests: 1\n")
    message(FATAL_ERROR "vendored: with WAVDECODER_INSTALL=ON, the install's checks are not registered:\n${listed}")
endif()
string(TIMESTAMP end %s)
math(EXPR seconds "${end} - ${start}")
message(STATUS "vendored: ${vendored_OFF_passed}; with WAVDECODER_INSTALL=ON ${vendored_ON_passed} (${seconds} s)")
file(REMOVE_RECURSE ${WORK})
