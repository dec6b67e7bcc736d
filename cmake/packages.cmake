# The project's one list of Debian packages (scripts/packages.txt), as a
# configure reads it: which package gives what, and how to tell whether it
# is there. Works before project() too, so that a missing compiler is named
# in the same message as every other missing tool.
#
#   wavdecoder_missing_packages(<var> <package>...)
#       sets <var> to those of the packages whose probe fails
#   wavdecoder_stop_if_missing(<advice> <package>...)
#       when any is missing, stops the configure with one message that names
#       each with what it gives, the commands that install them, and <advice>
#   wavdecoder_report_missing(<advice> <package>...)
#       the same message for packages found missing otherwise (find_package)
set(WAVDECODER_PACKAGE_LIST ${CMAKE_CURRENT_LIST_DIR}/../scripts/packages.txt)
# The way out for a build that needs only the library and wavinfo.
set(WAVDECODER_WITHOUT_TESTS "\nor configure with -DWAVDECODER_BUILD_TESTS=OFF -DWAVDECODER_BUILD_BENCHMARKS=OFF \
to build the library and wavinfo alone (-DWAVDECODER_TEST_CSHARP=OFF leaves out only the C# example).")

# The list's entries as variables of the caller: package_probe_<name>,
# package_gives_<name>.
macro(wavdecoder_read_packages)
    file(STRINGS ${WAVDECODER_PACKAGE_LIST} package_lines REGEX "^[^#]")
    foreach(line IN LISTS package_lines)
        if(NOT line MATCHES "^([^ ]+) +([^ ]+) +([^ ]+) +(.+)$")
            message(FATAL_ERROR "${WAVDECODER_PACKAGE_LIST}: not PACKAGE GROUPS PROBE WHAT: ${line}")
        endif()
        set(package_probe_${CMAKE_MATCH_1} "${CMAKE_MATCH_3}")
        set(package_gives_${CMAKE_MATCH_1} "${CMAKE_MATCH_4}")
    endforeach()
endmacro()

function(wavdecoder_missing_packages var)
    wavdecoder_read_packages()
    set(missing)
    foreach(package IN LISTS ARGN)
        if(NOT DEFINED package_probe_${package})
            message(FATAL_ERROR "${package} is not in ${WAVDECODER_PACKAGE_LIST}")
        endif()
        set(probe "${package_probe_${package}}")
        if(probe MATCHES "^program:(.+)$")
            string(REPLACE "|" ";" names "${CMAKE_MATCH_1}")
            unset(found)
            find_program(found NAMES ${names} NO_CACHE)
            if(NOT found)
                list(APPEND missing ${package})
            endif()
        elseif(probe MATCHES "^file:(.+)$")
            if(NOT EXISTS "${CMAKE_MATCH_1}")
                list(APPEND missing ${package})
            endif()
        endif()
    endforeach()
    list(REMOVE_DUPLICATES missing)
    set(${var} ${missing} PARENT_SCOPE)
endfunction()

function(wavdecoder_stop_if_missing advice)
    wavdecoder_missing_packages(missing ${ARGN})
    wavdecoder_report_missing("${advice}" ${missing})
endfunction()

function(wavdecoder_report_missing advice)
    set(missing ${ARGN})
    if(NOT missing)
        return()
    endif()
    list(REMOVE_DUPLICATES missing)
    wavdecoder_read_packages()
    set(lines)
    foreach(package IN LISTS missing)
        string(APPEND lines "\n  ${package_gives_${package}} (${package})")
    endforeach()
    list(JOIN missing " " packages)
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
    message(FATAL_ERROR "This build needs what this machine lacks:${lines}\n"
            "Install them with\n  ${architecture}sudo apt-get install ${packages}\n"
            "(or sh scripts/install-packages.sh ${packages})${advice}")
endfunction()
