# SPDX-License-Identifier: MIT
# What a configure builds, and what each of its parts needs. The library
# needs CMake and a C and C++ compiler, nothing else. Every other part
# (wavinfo, the suites, each test that needs a tool of its own, the
# benchmark) is built when CMake's own finds find what it needs, and left
# out otherwise: one summary at the end of the configure says what will be
# built and what is left out, and why.
#
# With WAVDECODER_REQUIRE_ALL (the presets but the releases, and the test
# command) nothing may be left out: a missing tool stops the configure with
# one message that names every missing one, with the Debian package that
# gives it (the one package list, scripts/packages.txt) and, where apt-get
# is there, the line that installs them all.
#
#   wavdecoder_part(<var> <part> [<found> <need>]...)
#       sets <var> to ON when every <found> is true, and records <part> as
#       built or as left out for the needs whose <found> is false. A need
#       is named as the list's PROBE column names it: program:NAME (a
#       command) or find:NAME (what a find of this configure looks for);
#       part:NAME is another part, left out for needs of its own.
#   wavdecoder_left_out(<part> <why>)
#       records a part left out by the options, which nothing can install
#   wavdecoder_check_missing()
#       under WAVDECODER_REQUIRE_ALL, stops with the one message when any
#       need of a part asked for is missing
#   wavdecoder_summary()
#       prints what is built and what is left out
set(WAVDECODER_PACKAGE_LIST ${CMAKE_CURRENT_LIST_DIR}/../scripts/packages.txt)

function(wavdecoder_part var part)
    set(missing)
    set(args ${ARGN})
    while(args)
        list(POP_FRONT args found need)
        if(NOT ${found})
            list(APPEND missing ${need})
        endif()
    endwhile()
    if(missing)
        set(${var} OFF PARENT_SCOPE)
        list(TRANSFORM missing REPLACE "^[a-z]+:" "" OUTPUT_VARIABLE names)
        list(JOIN names ", " names)
        set_property(GLOBAL APPEND PROPERTY WAVDECODER_LEFT_OUT "${part} (no ${names})")
        list(FILTER missing EXCLUDE REGEX "^part:")
        set_property(GLOBAL APPEND PROPERTY WAVDECODER_MISSING ${missing})
    else()
        set(${var} ON PARENT_SCOPE)
        set_property(GLOBAL APPEND PROPERTY WAVDECODER_BUILT "${part}")
    endif()
endfunction()

function(wavdecoder_left_out part why)
    set_property(GLOBAL APPEND PROPERTY WAVDECODER_LEFT_OUT "${part} (${why})")
endfunction()

# The packages that give <need> to this build, from the list, as pairs
# <package>;<what it gives> (GoogleTest: its sources and its build): a need
# of a cross build is first looked up as <need>@<system name> and
# <need>@<processor> (find:ZLIB@Windows, or the processor as
# CMAKE_SYSTEM_PROCESSOR names it), then as itself.
function(wavdecoder_package_of var need)
    set(keys ${need})
    if(CMAKE_CROSSCOMPILING)
        set(keys ${need}@${CMAKE_SYSTEM_NAME} ${need}@${CMAKE_SYSTEM_PROCESSOR} ${need})
    endif()
    string(REGEX REPLACE "^program:" "" program "${need}")
    file(STRINGS ${WAVDECODER_PACKAGE_LIST} lines REGEX "^[^#]")
    foreach(key IN LISTS keys)
        set(found)
        foreach(line IN LISTS lines)
            if(NOT line MATCHES "^([^ ]+) +[^ ]+ +([^ ]+) +(.+)$")
                message(FATAL_ERROR "${WAVDECODER_PACKAGE_LIST}: not PACKAGE GROUPS PROBE WHAT: ${line}")
            endif()
            # Every match below resets CMAKE_MATCH_<n>: the fields are taken first.
            set(package ${CMAKE_MATCH_1})
            set(probe "${CMAKE_MATCH_2}")
            set(gives "${CMAKE_MATCH_3}")
            # program:a|b gives either command.
            string(REGEX REPLACE "^program:" "" names "${probe}")
            string(REPLACE "|" ";" names "${names}")
            if(probe STREQUAL key OR (need MATCHES "^program:" AND program IN_LIST names))
                list(APPEND found ${package} "${gives}")
            endif()
        endforeach()
        if(found)
            set(${var} ${found} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${var} PARENT_SCOPE)
endfunction()

function(wavdecoder_check_missing)
    get_property(missing GLOBAL PROPERTY WAVDECODER_MISSING)
    if(NOT WAVDECODER_REQUIRE_ALL OR NOT missing)
        return()
    endif()
    list(REMOVE_DUPLICATES missing)
    set(lines)
    set(packages)
    foreach(need IN LISTS missing)
        wavdecoder_package_of(found ${need})
        string(REGEX REPLACE "^[a-z]+:" "" name "${need}")
        if(found)
            while(found)
                list(POP_FRONT found package gives)
                string(APPEND lines "\n  ${gives} (${package})")
                list(APPEND packages ${package})
            endwhile()
        else()
            string(APPEND lines "\n  ${name} (no package in scripts/packages.txt gives it)")
        endif()
    endforeach()
    set(install "")
    find_program(apt_get apt-get NO_CACHE)
    if(packages AND apt_get)
        list(REMOVE_DUPLICATES packages)
        list(JOIN packages " " packages)
        # Packages of another architecture (wine32:i386) need it added first.
        set(architecture "")
        string(REGEX MATCHALL ":[a-z0-9]+" foreign "${packages}")
        list(REMOVE_DUPLICATES foreign)
        foreach(name IN LISTS foreign)
            string(SUBSTRING "${name}" 1 -1 name)
            string(APPEND architecture "sudo dpkg --add-architecture ${name} && ")
        endforeach()
        if(foreign)
            string(APPEND architecture "sudo apt-get update && ")
        endif()
        set(install "Install them with\n  ${architecture}sudo apt-get install ${packages}\n"
                    "(or sh scripts/install-packages.sh ${packages})\n")
        string(CONCAT install ${install})
    endif()
    message(FATAL_ERROR "This build needs what this machine lacks:${lines}\n${install}"
            "or configure without -DWAVDECODER_REQUIRE_ALL=ON (which the presets set), to build the library "
            "and leave out what needs these.")
endfunction()

function(wavdecoder_summary)
    get_property(built GLOBAL PROPERTY WAVDECODER_BUILT)
    get_property(left_out GLOBAL PROPERTY WAVDECODER_LEFT_OUT)
    list(JOIN built ", " built)
    set(text "WavDecoder ${PROJECT_VERSION}: builds ${built}, as ${WAVDECODER_CONFIGURATION}")
    if(left_out)
        list(JOIN left_out "\n    " left_out)
        string(APPEND text "\n  and leaves out:\n    ${left_out}")
    endif()
    get_property(missing GLOBAL PROPERTY WAVDECODER_MISSING)
    if(missing)
        # What a part lacks can be installed: say where to find it.
        string(APPEND text "\n  The package of each tool is in scripts/packages.txt; configure with "
                           "-DWAVDECODER_REQUIRE_ALL=ON for one message that names them all and the line that "
                           "installs them.")
    endif()
    message(STATUS "${text}")
endfunction()
