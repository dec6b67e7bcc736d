# SPDX-License-Identifier: MIT
# What the toolchain files of GNU cross compilers share (mingw-w64.cmake,
# linux-cross.cmake): the compilers for the triplet `cross_triplet`, and
# searches kept to the target's own root and the roots a user gives
# (-DCMAKE_FIND_ROOT_PATH=<an unpacked zip, an install prefix, a sysroot>).
# The compilers are looked for under their common names
# (<triplet>-gcc, <triplet>-g++), then with each of `cross_suffixes`
# (Debian's -posix for mingw-w64's posix thread model); one that is not
# found keeps its common name, which the configure then names as missing.
# The target's root is WAVDECODER_TARGET_ROOT, by default where the
# compiler keeps it: <prefix>/<triplet> beside its <prefix>/bin (Debian's
# /usr/<triplet>).
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

foreach(cross_language C CXX)
    set(cross_name ${cross_triplet}-gcc)
    if(cross_language STREQUAL "CXX")
        set(cross_name ${cross_triplet}-g++)
    endif()
    set(cross_names ${cross_name})
    foreach(cross_suffix IN LISTS cross_suffixes)
        list(APPEND cross_names ${cross_name}${cross_suffix})
    endforeach()
    find_program(WAVDECODER_CROSS_${cross_language}_COMPILER NAMES ${cross_names})
    set(CMAKE_${cross_language}_COMPILER ${cross_name})
    if(WAVDECODER_CROSS_${cross_language}_COMPILER)
        set(CMAKE_${cross_language}_COMPILER ${WAVDECODER_CROSS_${cross_language}_COMPILER})
    endif()
endforeach()

if(WAVDECODER_CROSS_CXX_COMPILER)
    # The compiler itself, past the links that name it (Debian's
    # alternatives, a folder of links to chosen tools).
    get_filename_component(cross_prefix "${WAVDECODER_CROSS_CXX_COMPILER}" REALPATH)
    get_filename_component(cross_prefix "${cross_prefix}" DIRECTORY)
    get_filename_component(cross_prefix "${cross_prefix}" DIRECTORY)
    set(WAVDECODER_TARGET_ROOT ${cross_prefix}/${cross_triplet} CACHE PATH
        "The target's own root: its C library and headers")
endif()
if(WAVDECODER_TARGET_ROOT)
    list(APPEND CMAKE_FIND_ROOT_PATH ${WAVDECODER_TARGET_ROOT})
endif()
