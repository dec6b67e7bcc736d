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
#       (the configure, after cmake/target.cmake) the row of this build's
#       tests: on Windows the one of the machine and front end of its
#       compiler, elsewhere the one of its toolchain file, else natively
#       the one of its processor; sets WAVDECODER_PLATFORM to its name
#       (empty where the table has none: such a build tests all the same)
#       and WAVDECODER_PLATFORM_<FIELD> to its fields. The library's build
#       takes nothing from the row: it decides from the compiler.
set(WAVDECODER_PLATFORM_TABLE ${CMAKE_CURRENT_LIST_DIR}/platforms.txt)
set(WAVDECODER_PLATFORM_FIELDS NAME TOOLCHAIN TRIPLET PROCESSOR PE EMULATOR FACTOR GROUP NEEDS RELEASE PACKAGE CHECKS)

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
    wavdecoder_platform_rows(platform_rows)
    if(WIN32)
        # The row of the machine the compiler builds for (WAVDECODER_ARCH,
        # cmake/target.cmake) and of its front end, MSVC-like (clang-cl's
        # triplet) or GNU-like, whatever the toolchain file's name.
        foreach(platform_candidate IN LISTS platform_rows)
            wavdecoder_platform_field(platform_pe "${platform_candidate}" PE)
            wavdecoder_platform_field(platform_triplet "${platform_candidate}" TRIPLET)
            set(platform_msvc OFF)
            if(platform_triplet MATCHES "-windows-msvc$")
                set(platform_msvc ON)
            endif()
            if(NOT platform_row AND WAVDECODER_ARCH AND platform_pe MATCHES "^${WAVDECODER_ARCH}/"
               AND ((MSVC AND platform_msvc) OR (NOT MSVC AND NOT platform_msvc)))
                set(platform_row "${platform_candidate}")
            endif()
        endforeach()
    elseif(platform_toolchain)
        wavdecoder_platform_row(platform_row TOOLCHAIN ${platform_toolchain})
    else()
        # Natively: the row of this processor.
        string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" platform_processor)
        foreach(platform_candidate IN LISTS platform_rows)
            wavdecoder_platform_field(platform_pe "${platform_candidate}" PE)
            wavdecoder_platform_field(platform_field "${platform_candidate}" PROCESSOR)
            string(TOLOWER "${platform_field}" platform_field)
            string(REPLACE "," ";" platform_field "${platform_field}")
            if(NOT platform_row AND NOT platform_pe AND platform_processor IN_LIST platform_field)
                set(platform_row "${platform_candidate}")
            endif()
        endforeach()
    endif()
    foreach(platform_field IN LISTS WAVDECODER_PLATFORM_FIELDS)
        wavdecoder_platform_field(WAVDECODER_PLATFORM_${platform_field} "${platform_row}" ${platform_field})
    endforeach()
    set(WAVDECODER_PLATFORM ${WAVDECODER_PLATFORM_NAME})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${WAVDECODER_PLATFORM_TABLE})
    string(REPLACE "," ";" WAVDECODER_PLATFORM_CHECKS "${WAVDECODER_PLATFORM_CHECKS}")
endmacro()
