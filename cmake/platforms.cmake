# SPDX-License-Identifier: MIT
# The table of platforms, cmake/platforms.txt, for the configure and for the
# scripts that check a build (cmake -P): a row is its fields in the table's
# order, joined by "|".
#   wavdecoder_platform_rows(<var>)
#       every row, in the table's order
#   wavdecoder_platform_field(<var> <row> <FIELD>)
#       one field of a row ("-" reads as empty)
#   wavdecoder_platform_row(<var> <FIELD> <value>)
#       the first row whose <FIELD> is <value> (compared without case), or
#       empty
#   wavdecoder_this_platform()
#       (the configure) the row of this build: the one of its toolchain file,
#       else the one of its system and processor; sets WAVDECODER_PLATFORM
#       to its name (empty where the table has none: a Linux machine the
#       table does not name builds all the same) and
#       WAVDECODER_PLATFORM_<FIELD> to its fields, and checks that the
#       toolchain file sets what its row says
set(WAVDECODER_PLATFORM_TABLE ${CMAKE_CURRENT_LIST_DIR}/platforms.txt)
set(WAVDECODER_PLATFORM_FIELDS NAME TOOLCHAIN TRIPLET PROCESSOR PE EMULATOR FACTOR GROUP NEEDS RELEASE PACKAGE CHECKS)
# The one LLVM release whose tools the builds use (clang-cl, lld-link,
# llvm-dlltool, llvm-lib, llvm-rc), also under Debian's versioned names
# (clang-cl-14).
set(WAVDECODER_LLVM_VERSION 14)

function(wavdecoder_platform_rows var)
    file(STRINGS ${WAVDECODER_PLATFORM_TABLE} lines REGEX "^[^#]")
    list(LENGTH WAVDECODER_PLATFORM_FIELDS wanted)
    set(rows)
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        string(REGEX REPLACE " +" "|" row "${line}")
        string(REPLACE "|" ";" fields "${row}")
        list(LENGTH fields count)
        if(NOT count EQUAL wanted)
            message(FATAL_ERROR "${WAVDECODER_PLATFORM_TABLE}: ${count} fields, not ${wanted} "
                                "(${WAVDECODER_PLATFORM_FIELDS}):\n  ${line}")
        endif()
        list(APPEND rows "${row}")
    endforeach()
    set(${var} ${rows} PARENT_SCOPE)
endfunction()

function(wavdecoder_platform_field var row field)
    string(REPLACE "|" ";" fields "${row}")
    list(FIND WAVDECODER_PLATFORM_FIELDS ${field} at)
    list(GET fields ${at} value)
    if(value STREQUAL "-")
        set(value "")
    endif()
    set(${var} "${value}" PARENT_SCOPE)
endfunction()

function(wavdecoder_platform_row var field value)
    wavdecoder_platform_rows(rows)
    string(TOLOWER "${value}" value)
    foreach(row IN LISTS rows)
        wavdecoder_platform_field(found "${row}" ${field})
        string(TOLOWER "${found}" found)
        if(NOT value STREQUAL "" AND found STREQUAL value)
            set(${var} "${row}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${var} "" PARENT_SCOPE)
endfunction()

macro(wavdecoder_this_platform)
    set(platform_row "")
    get_filename_component(platform_toolchain "${CMAKE_TOOLCHAIN_FILE}" NAME_WE)
    if(platform_toolchain)
        wavdecoder_platform_row(platform_row TOOLCHAIN ${platform_toolchain})
    endif()
    set(platform_of_toolchain "${platform_row}")
    if(NOT platform_row AND (NOT platform_toolchain OR WIN32))
        # Natively, or with a toolchain file of a user's: the row of this
        # system whose processor this is, by the compiler's own name for it
        # first (MSVC's X86 for a 32-bit build on a 64-bit Windows).
        wavdecoder_platform_rows(platform_rows)
        foreach(platform_processor ${CMAKE_CXX_COMPILER_ARCHITECTURE_ID} ${CMAKE_SYSTEM_PROCESSOR})
            string(TOLOWER "${platform_processor}" platform_processor)
            foreach(platform_candidate IN LISTS platform_rows)
                wavdecoder_platform_field(platform_pe "${platform_candidate}" PE)
                wavdecoder_platform_field(platform_field "${platform_candidate}" PROCESSOR)
                string(TOLOWER "${platform_field}" platform_field)
                string(REPLACE "," ";" platform_field "${platform_field}")
                if(NOT platform_row AND platform_processor IN_LIST platform_field
                   AND ((WIN32 AND platform_pe) OR (NOT WIN32 AND NOT platform_pe)))
                    set(platform_row "${platform_candidate}")
                endif()
            endforeach()
        endforeach()
    endif()
    foreach(platform_field IN LISTS WAVDECODER_PLATFORM_FIELDS)
        wavdecoder_platform_field(WAVDECODER_PLATFORM_${platform_field} "${platform_row}" ${platform_field})
    endforeach()
    set(WAVDECODER_PLATFORM ${WAVDECODER_PLATFORM_NAME})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${WAVDECODER_PLATFORM_TABLE})
    string(REPLACE "," ";" WAVDECODER_PLATFORM_CHECKS "${WAVDECODER_PLATFORM_CHECKS}")
    if(WIN32 AND NOT WAVDECODER_PLATFORM)
        message(FATAL_ERROR "No row of ${WAVDECODER_PLATFORM_TABLE} is a Windows build for the processor "
                            "${CMAKE_SYSTEM_PROCESSOR} (${CMAKE_CXX_COMPILER_ARCHITECTURE_ID})")
    endif()
    if(platform_of_toolchain)
        # The row of a toolchain file says what that file sets.
        set(platform_emulator "")
        if(CMAKE_CROSSCOMPILING_EMULATOR)
            list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 platform_emulator)
            get_filename_component(platform_emulator "${platform_emulator}" NAME)
        endif()
        get_filename_component(platform_compiler "${CMAKE_CXX_COMPILER}" NAME)
        set(platform_target "${CMAKE_CXX_COMPILER_TARGET}")
        if(NOT platform_target)
            string(REGEX REPLACE "-g[+][+].*$" "" platform_target "${platform_compiler}")
        endif()
        string(REPLACE "," ";" platform_processors "${WAVDECODER_PLATFORM_PROCESSOR}")
        list(GET platform_processors 0 WAVDECODER_PLATFORM_PROCESSOR)
        set(platform_set_PROCESSOR "${CMAKE_SYSTEM_PROCESSOR}")
        set(platform_set_EMULATOR "${platform_emulator}")
        set(platform_set_TRIPLET "${platform_target}")
        foreach(platform_field PROCESSOR EMULATOR TRIPLET)
            if(NOT "${platform_set_${platform_field}}" STREQUAL "${WAVDECODER_PLATFORM_${platform_field}}")
                message(FATAL_ERROR "${WAVDECODER_PLATFORM_TABLE} gives ${WAVDECODER_PLATFORM} the ${platform_field} "
                                    "\"${WAVDECODER_PLATFORM_${platform_field}}\", where ${CMAKE_TOOLCHAIN_FILE} "
                                    "gives \"${platform_set_${platform_field}}\"")
            endif()
        endforeach()
    endif()
    if(WAVDECODER_PLATFORM_PE)
        # x86/i386: the machine as link.exe names it, and as dlltool does.
        string(REPLACE "/" ";" platform_pe "${WAVDECODER_PLATFORM_PE}")
        list(GET platform_pe 0 WAVDECODER_ARCH)
        list(GET platform_pe 1 WAVDECODER_DLLTOOL_MACHINE)
        # clang's name for an MSVC host of this processor.
        string(REGEX REPLACE "-.*" "-pc-windows-msvc" WAVDECODER_MSVC_TARGET "${WAVDECODER_PLATFORM_TRIPLET}")
    endif()
endmacro()
