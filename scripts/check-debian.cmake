# SPDX-License-Identifier: MIT
# The Debian packages of a release-linux run, as a Linux host developer
# meets them (scripts/check-release.cmake leaves them, and holds each to
# docs/packages.md's list of what it holds): lintian finds no error and no
# warning in them, and the library's has the ldconfig trigger and no
# maintainer script; apt-get installs them (as root: CI's user); the README's
# linked example then builds with pkg-config's flags alone and runs
# (tests/readme-example-test.cmake, its example debian.sh), wavinfo runs
# from the PATH; and apt-get removes them again, on every path out.
#   cmake -DPACKAGES=<folder of the .deb files> -DVERSION=<x.y.z> -DLINTIAN=<lintian> -DSOURCE_DIR=<src> -DWORK=<dir outside src>
#         "-DDOCS=<the documents>" -DWAV=<wav> -DREFUSED=<a file the module refuses> -DPYTHON=<python3>
#         -P check-debian.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../tests/script-helpers.cmake)
set(names libwavdecoder1 libwavdecoder-dev wavinfo)

file(REMOVE_RECURSE ${WORK})
set(debs)
foreach(name IN LISTS names)
    file(GLOB deb ${PACKAGES}/${name}_${VERSION}_*.deb)
    if(NOT deb)
        message(FATAL_ERROR "${PACKAGES} holds no package ${name} of version ${VERSION}")
    endif()
    get_filename_component(file ${deb} NAME)
    list(APPEND debs ./${file})
endforeach()

# The library's package tells ldconfig through Debian's trigger, and runs
# no maintainer script (docs/packages.md).
list(GET debs 0 library_deb)
execute_process(COMMAND dpkg-deb --info ${library_deb} WORKING_DIRECTORY ${PACKAGES} OUTPUT_VARIABLE info)
execute_process(COMMAND dpkg-deb --info ${library_deb} triggers WORKING_DIRECTORY ${PACKAGES} OUTPUT_VARIABLE triggers)
if(NOT triggers STREQUAL "activate-noawait ldconfig\n" OR info MATCHES " (preinst|postinst|prerm|postrm) ")
    message(FATAL_ERROR "${library_deb} has no ldconfig trigger, or a maintainer script:\n${info}")
endif()

# lintian's verdict: no error and no warning (its notes are printed, and
# allowed).
# Its temporary files go under WORK, which the check removes.
file(MAKE_DIRECTORY ${WORK}/lintian-tmp)
execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${WORK}/lintian-tmp
                        ${LINTIAN} --fail-on error,warning ${debs} WORKING_DIRECTORY ${PACKAGES}
                RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE errors)
message(STATUS "lintian:\n${out}${errors}")
if(failed)
    message(FATAL_ERROR "lintian reports errors or warnings in the Debian packages (exit ${failed})")
endif()

execute_process(COMMAND id -u OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT user STREQUAL "0")
    message(FATAL_ERROR "installing the Debian packages takes root (CI's user); this is user ${user}")
endif()
foreach(name IN LISTS names)
    execute_process(COMMAND dpkg-query -W -f=\${Status} ${name} OUTPUT_VARIABLE status ERROR_QUIET)
    if(status MATCHES " installed$")
        message(FATAL_ERROR "${name} is installed already: the check installs and removes its own")
    endif()
endforeach()

set(ENV{DEBIAN_FRONTEND} noninteractive)
execute_process(COMMAND apt-get install -y --no-install-recommends ${debs} WORKING_DIRECTORY ${PACKAGES}
                RESULT_VARIABLE failure OUTPUT_VARIABLE out ERROR_VARIABLE errors)
set(report "apt-get install ${debs}:\n${out}${errors}")
if(NOT failure)
    # The README's example as printed, against the installed packages.
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DWORK=${WORK}/example "-DDOCS=${DOCS}"
                            -DSCRIPT=debian.sh -DNEEDS=linked.c -DWAVDECODER= -DWAV=${WAV} -DREFUSED=${REFUSED}
                            -DPYTHON=${PYTHON} -P ${SOURCE_DIR}/tests/readme-example-test.cmake
                    RESULT_VARIABLE failure OUTPUT_VARIABLE out ERROR_VARIABLE errors)
    string(APPEND report "the README's example debian.sh:\n${out}${errors}")
endif()
if(NOT failure)
    execute_process(COMMAND wavinfo ${WAV} RESULT_VARIABLE failure OUTPUT_VARIABLE out ERROR_VARIABLE errors)
    string(APPEND report "wavinfo ${WAV}:\n${out}${errors}")
    if(NOT failure AND NOT out MATCHES "bytes        132300 of 132300")
        set(failure "no report of the example's samples")
    endif()
endif()

# Removed whatever happened above.
execute_process(COMMAND apt-get remove --purge -y ${names} RESULT_VARIABLE removal OUTPUT_VARIABLE out
                ERROR_VARIABLE errors)
string(APPEND report "apt-get remove --purge ${names}:\n${out}${errors}")
foreach(name IN LISTS names)
    execute_process(COMMAND dpkg-query -W -f=\${Status} ${name} OUTPUT_VARIABLE status ERROR_QUIET)
    if(NOT status STREQUAL "" AND NOT status MATCHES " not-installed$")
        set(removal "${name} is still installed")
    endif()
endforeach()
if(failure OR removal)
    message(FATAL_ERROR "${report}\nfailed: ${failure} ${removal}")
endif()
message(STATUS "${report}")
file(REMOVE_RECURSE ${WORK})
