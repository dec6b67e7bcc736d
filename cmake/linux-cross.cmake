# SPDX-License-Identifier: MIT
# What every cross build for another Linux shares: GNU cross compilers
# (<triplet>-g++, as Debian's g++-<triplet> installs them) and the target's
# root beside them (cmake/cross-gcc.cmake: Debian's /usr/<triplet>). The
# toolchain file of an architecture sets CMAKE_SYSTEM_PROCESSOR, the
# triplet, and, where this machine cannot run its programs, the qemu-user
# emulator and the loader's name, then includes this file:
#   set(WAVDECODER_TRIPLET <triplet>)
#   set(WAVDECODER_QEMU <qemu-NAME>)  set(WAVDECODER_LOADER <ld.so's name>)
set(CMAKE_SYSTEM_NAME Linux)
set(cross_triplet ${WAVDECODER_TRIPLET})
set(cross_suffixes)
include(${CMAKE_CURRENT_LIST_DIR}/cross-gcc.cmake)

if(NOT WAVDECODER_QEMU)
    return()
endif()
# qemu runs the programs with a root of their own (-L), in which the
# loader and the folders it searches by default are the cross C library's.
# With the sysroot itself as the root, what is not under it is looked up on
# the host: where Debian's libraries of that architecture are also
# installed (multiarch, of another version), the cross loader would take
# libc.so.6 from the host's /lib/<triplet>, and a loader and a C library of
# two builds hang the first pthread_create.
set(WAVDECODER_QEMU_ROOT ${CMAKE_BINARY_DIR}/qemu-root)
file(MAKE_DIRECTORY ${WAVDECODER_QEMU_ROOT}/lib ${WAVDECODER_QEMU_ROOT}/usr/lib)
function(wavdecoder_qemu_root_link link target)
    if(NOT EXISTS ${WAVDECODER_QEMU_ROOT}/${link})
        file(CREATE_LINK ${target} ${WAVDECODER_QEMU_ROOT}/${link} SYMBOLIC)
    endif()
endfunction()
wavdecoder_qemu_root_link(lib/${WAVDECODER_LOADER} ${WAVDECODER_TARGET_ROOT}/lib/${WAVDECODER_LOADER})
wavdecoder_qemu_root_link(lib/${WAVDECODER_TRIPLET} ${WAVDECODER_TARGET_ROOT}/lib)
wavdecoder_qemu_root_link(usr/lib/${WAVDECODER_TRIPLET} ${WAVDECODER_TARGET_ROOT}/lib)
set(CMAKE_CROSSCOMPILING_EMULATOR ${WAVDECODER_QEMU} -L ${WAVDECODER_QEMU_ROOT})
