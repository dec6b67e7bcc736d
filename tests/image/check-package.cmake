# SPDX-License-Identifier: MIT
# Makes the build's packages with cpack and checks each against what a user
# is told it holds, and against what was tested:
#   cmake -DBUILD_DIR=<build> -DCONFIG=<configuration> -DWORK=<dir> -DPLATFORM=linux|windows -DHOST=ON|OFF -DVERSION=<x.y.z>
#         -DMANUAL=ON|OFF -DPACKAGE_LISTS=<docs/packages.md> -DLIBDIR=<lib folder> -DLIBRARY=<tested library>
#         [-DPROGRAM=<tested wavinfo>] [-DPACKAGE=<the PACKAGE of the platform's row>]
#         -P check-package.cmake
# Every file of a package must be in docs/packages.md's list for it (each
# list follows a marker <!-- package: NAME -->), and
# everything listed must be there. The library in it must be the bytes the
# suites ran (LIBRARY), and on Windows wavinfo.exe the program the tests
# ran (PROGRAM; on Linux the install rewrites wavinfo's run path). HOST:
# whether the build made wavinfo (the clang-cl builds, with no C runtime,
# make the DLL alone): without it the lists' wavinfo entries are left out;
# MANUAL: whether the build installs wavinfo's manual page (Linux, with
# gzip).
# Also checks the package's name against the version, and that the Windows
# zip's USAGE.txt has Windows' line endings.
cmake_minimum_required(VERSION 3.25)  # quoted arguments are strings, not variable names
include(${CMAKE_CURRENT_LIST_DIR}/../script-helpers.cmake)

file(REMOVE_RECURSE ${WORK})
run_checked(output cpack --config ${BUILD_DIR}/CPackConfig.cmake ${cpack_config_arg} -B ${WORK})
file(GLOB archives ${WORK}/*.zip ${WORK}/*.tar.gz ${WORK}/*.deb)
if(NOT archives)
    message(FATAL_ERROR "cpack made no package:\n${output}")
endif()
get_filename_component(library_name ${LIBRARY} NAME)
# The name the platform's row gives (any, for a machine the table does not name).
set(system_name "${PACKAGE}")
if(NOT PACKAGE)
    set(system_name "[^.]+")
endif()
foreach(archive IN LISTS archives)
    get_filename_component(archive_name ${archive} NAME)
    if(archive_name MATCHES "^WavDecoder-${VERSION}-${system_name}\\.(zip|tar\\.gz)$")
        set(list_name ${PLATFORM})
        set(library_path bin/${library_name})
        if(PLATFORM STREQUAL "linux")
            set(library_path ${LIBDIR}/${library_name})
        endif()
    elseif(archive_name MATCHES "^([a-z0-9-]+)_${VERSION}_[a-z0-9]+\\.deb$")
        set(list_name deb-${CMAKE_MATCH_1})
        set(library_path /usr/${LIBDIR}/${library_name})
    else()
        message(FATAL_ERROR "the package is named ${archive_name}, not for version ${VERSION} and ${system_name}")
    endif()
    unpack_package(found ${archive} ${WORK}/unpacked-${archive_name})
    if(archive_name MATCHES "[.]deb$")
        # A .deb's lists name the paths as installed.
        list(TRANSFORM found PREPEND "/")
    endif()
    package_list(named ${PACKAGE_LISTS} ${list_name} <version> ${VERSION} <libdir> ${LIBDIR})
    if(NOT HOST)
        list(FILTER named EXCLUDE REGEX "wavinfo")
    elseif(NOT MANUAL)
        list(FILTER named EXCLUDE REGEX "wavinfo[.]1")
    endif()
    expect_listed(${archive_name} ${list_name} "${found}" "${named}")

    # The tested bytes: what the suites ran is what the package holds.
    set(tested)
    if(library_path IN_LIST found)
        list(APPEND tested ${library_path} ${LIBRARY})
    endif()
    if(PLATFORM STREQUAL "windows" AND HOST)
        list(APPEND tested bin/wavinfo.exe ${PROGRAM})
    endif()
    while(tested)
        list(POP_FRONT tested packaged built)
        expect_same_bytes(${built} ${found_TOP}/${packaged} "${archive_name}: ${packaged} is not the tested ${built}"
                          "${archive_name}: ${packaged} is the tested file byte for byte")
    endwhile()

    if(PLATFORM STREQUAL "windows")
        set(usage ${found_TOP}/USAGE.txt)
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
endforeach()
