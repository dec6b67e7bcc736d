# SPDX-License-Identifier: MIT
# The Debian packages, in Debian's split of a shared library:
#   libwavdecoder1     the library, named for its SONAME (libWavDecoder.so.1)
#   libwavdecoder-dev  the header, the development link, the CMake and
#                      pkg-config packages
#   wavinfo            the host program and its manual page
# Each holds /usr/share/doc/<package>/copyright and changelog.gz, as Debian
# policy asks of every package, installed by a component of its own that
# only the Debian packages take (EXCLUDE_FROM_ALL: not in an install, nor in
# the tar.gz). dpkg-shlibdeps finds what the library and wavinfo link
# (libc6, zlib1g); the library's package carries a shlibs file, so that
# whatever links it depends on libwavdecoder1 as dpkg-shlibdeps works out.
list(APPEND CPACK_GENERATOR DEB)
set(debian_dir ${CMAKE_CURRENT_BINARY_DIR}/debian)
file(MAKE_DIRECTORY ${debian_dir})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # <package>_<version>_<architecture>.deb
set(WAVDECODER_DEBIAN_MAINTAINER "WavDecoder developers <wavdecoder@users.noreply.github.com>" CACHE STRING
    "The Maintainer field of the Debian packages")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${WAVDECODER_DEBIAN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The library's package announces it to ldconfig through a trigger, as
# Debian's own library packages do, and with no maintainer script: CPack's
# own, which call ldconfig, are taken out once it has made the package.
file(WRITE ${debian_dir}/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_LIBWAVDECODER1_PACKAGE_CONTROL_EXTRA ${debian_dir}/triggers)
set(CPACK_WAVDECODER_DPKG_DEB ${WAVDECODER_DPKG_DEB})
list(APPEND CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian-triggers-only.cmake)
# Descriptions: the summary line, then paragraphs of plain lines (CPack
# indents them and writes the blank line between as " .").
set(summary "uncompressed PCM from RIFF WAVE files")
set(about "WavDecoder reads the sample bytes of PCM RIFF WAVE files for a host
application, through eight plain C functions named ZOLNDecoder_: whether a
file is accepted, its rate, bits, channels and frame count, and its samples
copied into the host's buffer as the file stores them.")

# The Debian name of each component's package, its section and what it says.
set(packages_Runtime libwavdecoder1)
set(packages_Development libwavdecoder-dev)
set(packages_Wavinfo wavinfo)
set(CPACK_COMPONENT_RUNTIME_GROUP libwavdecoder1)
set(CPACK_DEBIAN_LIBWAVDECODER1_PACKAGE_NAME libwavdecoder1)
set(CPACK_DEBIAN_LIBWAVDECODER1_DESCRIPTION "${summary} (shared library)\n${about}\n\nThis package holds the shared library.")
set(CPACK_COMPONENT_DEVELOPMENT_GROUP libwavdecoder-dev)
set(CPACK_DEBIAN_LIBWAVDECODER-DEV_PACKAGE_NAME libwavdecoder-dev)
set(CPACK_DEBIAN_LIBWAVDECODER-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBWAVDECODER-DEV_PACKAGE_DEPENDS "libwavdecoder1 (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_LIBWAVDECODER-DEV_DESCRIPTION
    "${summary} (development files)\n${about}\n\nThis package holds the header, the CMake package and the pkg-config file.")
set(CPACK_COMPONENT_WAVINFO_GROUP wavinfo)
set(CPACK_DEBIAN_WAVINFO_PACKAGE_NAME wavinfo)
set(CPACK_DEBIAN_WAVINFO_PACKAGE_SECTION sound)
# wavinfo loads the library by name at run time (it can be given another
# with --library, and says so when none loads), so dpkg-shlibdeps cannot
# see that it needs it: the dependency is stated.
set(CPACK_DEBIAN_WAVINFO_PACKAGE_DEPENDS "libwavdecoder1 (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_WAVINFO_DESCRIPTION
    "what WavDecoder reads of a WAVE file, and why it refuses one\n${about}\n\nThis package holds wavinfo, which prints what the library reads of a\nfile, why it refuses one, and the CRC-32 of the samples delivered.")

# The copyright file: the licence (MIT, which Debian calls Expat) in
# Debian's machine-readable form. The changelog: one entry for the version.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "\n$" "" licence "${licence}")
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence " ${licence}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" notice "${licence}")
set(debian_dir ${CMAKE_CURRENT_BINARY_DIR}/debian)
file(WRITE ${debian_dir}/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: WavDecoder\n\nFiles: *\nCopyright: ${CMAKE_MATCH_1}\nLicense: Expat\n${licence}\n")
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${WAVDECODER_SOURCE_DATE})
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
foreach(component Runtime Development Wavinfo)
    if(NOT component IN_LIST WAVDECODER_ARCHIVE_COMPONENTS)
        continue()
    endif()
    set(package ${packages_${component}})
    set(dir ${debian_dir}/${package})
    file(MAKE_DIRECTORY ${dir})
    file(WRITE ${dir}/changelog
         "${package} (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
         "  * Release ${PROJECT_VERSION}: its changes are in WavDecoder's CHANGELOG.md.\n\n"
         " -- ${WAVDECODER_DEBIAN_MAINTAINER}  ${changelog_date}\n")
    # gzip -9n: no name or time in the header, so the same bytes each time.
    execute_process(COMMAND ${WAVDECODER_GZIP} -9nc ${dir}/changelog OUTPUT_FILE ${dir}/changelog.gz
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "gzip could not compress ${dir}/changelog")
    endif()
    string(TOUPPER ${component} upper)
    set(CPACK_COMPONENT_${upper}DEBIAN_GROUP ${package})
    install(FILES ${debian_dir}/copyright ${dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
            COMPONENT ${component}Debian EXCLUDE_FROM_ALL)
    list(APPEND WAVDECODER_DEBIAN_COMPONENTS ${component} ${component}Debian)
endforeach()
