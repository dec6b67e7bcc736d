# SPDX-License-Identifier: MIT
# The library installed as a build configured for /usr lays it out, staged
# under DESTDIR: there GNUInstallDirs gives Debian's multiarch library
# folder, lib/<triplet>, as release-linux's packages have it, where a build
# for any other prefix has lib. The documents' Linux routes to the
# pkg-config file and the library folder are run against both layouts.
#   cmake -DSOURCE_DIR=<src> -DWORK=<dir> -DCC=<c compiler> -DCXX=<c++ compiler> -P install-for-usr.cmake
# The staged prefix is WORK/root/usr.
include(${CMAKE_CURRENT_LIST_DIR}/script-helpers.cmake)

file(REMOVE_RECURSE ${WORK})
run_checked(output ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK}/build -DCMAKE_BUILD_TYPE=Release
            -DCMAKE_INSTALL_PREFIX=/usr -DWAVDECODER_BUILD_TESTS=OFF -DWAVDECODER_BUILD_HOST=OFF
            -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX})
run_checked(output ${CMAKE_COMMAND} --build ${WORK}/build --parallel 4)
set(ENV{DESTDIR} ${WORK}/root)
run_checked(output ${CMAKE_COMMAND} --install ${WORK}/build)
# Only a multiarch library folder makes this the other layout.
file(GLOB pc_files ${WORK}/root/usr/lib/*/pkgconfig/wavdecoder.pc)
if(NOT pc_files)
    file(GLOB_RECURSE staged RELATIVE ${WORK}/root ${WORK}/root/*)
    message(FATAL_ERROR "the install for /usr has no lib/<triplet>/pkgconfig/wavdecoder.pc; it holds: ${staged}")
endif()
message(STATUS "staged: ${pc_files}")
