# SPDX-License-Identifier: MIT
# Run by cpack once it has made the packages (CPACK_POST_BUILD_SCRIPTS): the
# library's Debian package without the postinst and postrm that CPack
# writes into any package holding a library under /usr/lib, which do
# nothing but call ldconfig. The package's ldconfig trigger (debian.cmake)
# does that, as in Debian's own library packages, and lintian names the
# calls (maintscript-calls-ldconfig). dpkg-deb packs the package again from
# its own files, every date clamped to the archives' (SOURCE_DATE_EPOCH,
# CPackOptions.cmake), so that two runs still give the same bytes.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "/libwavdecoder1_[^/]*[.]deb$")
        continue()
    endif()
    set(unpacked ${package}.unpacked)
    file(REMOVE_RECURSE ${unpacked})
    execute_process(COMMAND ${CPACK_WAVDECODER_DPKG_DEB} --raw-extract ${package} ${unpacked}
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "dpkg-deb could not unpack ${package}")
    endif()
    file(REMOVE ${unpacked}/DEBIAN/postinst ${unpacked}/DEBIAN/postrm)
    execute_process(COMMAND ${CPACK_WAVDECODER_DPKG_DEB} --root-owner-group -Zgzip --build ${unpacked} ${package}
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "dpkg-deb could not pack ${package} again")
    endif()
    file(REMOVE_RECURSE ${unpacked})
endforeach()
