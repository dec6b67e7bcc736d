# SPDX-License-Identifier: MIT
# Finds, with CMake's own finds, what the library, wavinfo and the install
# need beyond a compiler, and decides which of the parts asked for this
# configure builds (cmake/needs.cmake). A part left out turns its option
# off for the rest of the configure, so the build files below need no
# second test:
#   WavDecoder.lib for every Windows linker   llvm-dlltool
#   wavinfo (WAVDECODER_BUILD_HOST)    zlib, and a C runtime for the target
#   wavinfo's manual page              gzip (Debian's compressed form)
#   the Debian packages                dpkg-deb, dpkg-shlibdeps and gzip,
#                                      where the install is under /usr natively
# What the tests need is found by tests/tools.cmake, and only when a test
# is asked for. Programs are looked for first: with a compiler missing,
# the languages are not enabled and only they can be found, for the one
# message.
set(host_asked ${WAVDECODER_BUILD_HOST})
include(${CMAKE_CURRENT_LIST_DIR}/llvm-tools.cmake)

# Programs.
# The Debian packages are made where the install is Debian's own layout:
# natively under /usr, as release-linux installs (packaging/ also wants the
# multiarch library folder, which GNUInstallDirs picks there). Their check
# (lintian, apt-get install and purge) is a step of the test command, never
# a test of a build: a test run changes nothing on the machine.
set(debian_layout OFF)
if(WAVDECODER_PACKAGE AND NOT WIN32 AND NOT CMAKE_CROSSCOMPILING AND CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(debian_layout ON)
endif()
if(debian_layout)
    find_program(WAVDECODER_DPKG_DEB NAMES dpkg-deb)
    find_program(WAVDECODER_DPKG_SHLIBDEPS NAMES dpkg-shlibdeps)
endif()
if(NOT WIN32 AND (WAVDECODER_BUILD_HOST OR debian_layout))
    find_program(WAVDECODER_GZIP NAMES gzip)
endif()
# The time of the sources' last commit dates the packages' files, where the
# sources are a clone; elsewhere a fixed date does (packaging/).
if(WAVDECODER_PACKAGE)
    find_package(Git QUIET)
endif()
if(WIN32)
    # WavDecoder.lib in the form every Windows linker takes.
    wavdecoder_find_llvm_tool(WAVDECODER_LLVM_DLLTOOL llvm-dlltool)
endif()

# Libraries, and what needs a compiler to be found. Without a compiler
# they count as found: the one message names what is known to be missing.
set(c_runtime ON)
if(NOT WAVDECODER_COMPILERS_FOUND)
    set(ZLIB_FOUND ON)
elseif(WAVDECODER_BUILD_HOST)
    # clang-cl without a Windows SDK builds the DLL and nothing else.
    include(CheckIncludeFile)
    check_include_file(stdio.h WAVDECODER_C_RUNTIME)
    set(c_runtime ${WAVDECODER_C_RUNTIME})
    if(c_runtime)
        # zlib is linked in whole where it cannot be counted on beside the
        # program: on Windows (wavinfo.exe needs no DLL but WavDecoder.dll)
        # and in a cross build for another Linux, whose emulator finds only
        # its sysroot's libraries.
        if(WIN32 OR CMAKE_CROSSCOMPILING)
            set(ZLIB_USE_STATIC_LIBS ON)
        endif()
        set(roots ${CMAKE_FIND_ROOT_PATH})
        if(CMAKE_CROSSCOMPILING AND NOT WIN32 AND CMAKE_LIBRARY_ARCHITECTURE)
            # A multiarch zlib for another architecture lies in
            # /usr/lib/<triplet>, outside the cross sysroot: for this find
            # only, the whole machine is a root too.
            list(APPEND CMAKE_FIND_ROOT_PATH /)
        endif()
        find_package(ZLIB)
        set(CMAKE_FIND_ROOT_PATH ${roots})
    endif()
endif()

# The parts.
if(WAVDECODER_BUILD_HOST)
    wavdecoder_part(WAVDECODER_BUILD_HOST "wavinfo" c_runtime find:C-runtime ZLIB_FOUND find:ZLIB)
endif()
set(WAVDECODER_MANUAL_PAGE OFF)
# Under WAVDECODER_REQUIRE_ALL also when wavinfo is left out, so that the
# one message names gzip with what wavinfo lacks.
if((WAVDECODER_BUILD_HOST OR (WAVDECODER_REQUIRE_ALL AND host_asked)) AND NOT WIN32)
    wavdecoder_part(WAVDECODER_MANUAL_PAGE "wavinfo's manual page" WAVDECODER_GZIP program:gzip)
endif()
set(debian_tools WAVDECODER_DPKG_DEB program:dpkg-deb WAVDECODER_DPKG_SHLIBDEPS program:dpkg-shlibdeps
                 WAVDECODER_GZIP program:gzip)
set(WAVDECODER_DEBIAN_PACKAGES OFF)
if(debian_layout)
    wavdecoder_part(WAVDECODER_DEBIAN_PACKAGES "the Debian packages" ${debian_tools})
endif()
if(WIN32)
    wavdecoder_part(WAVDECODER_DLLTOOL_IMPORTS "WavDecoder.lib for every Windows linker"
                    WAVDECODER_LLVM_DLLTOOL program:llvm-dlltool)
endif()
