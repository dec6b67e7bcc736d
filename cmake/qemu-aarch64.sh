#!/bin/sh
# CTest's emulator for the AArch64 Linux build: qemu-aarch64 with the cross
# sysroot's loader, and the sysroot's C library first on the program's
# library path, ahead of what a test puts there. With Debian's multiarch
# arm64 packages installed (zlib1g-dev:arm64, for wavinfo, brings
# libc6:arm64) the host's ld.so.cache lists /usr/lib/aarch64-linux-gnu too,
# whose libc.so.6 is another build than the sysroot's loader and hangs
# threaded programs.
#   qemu-aarch64.sh QEMU PROGRAM [ARGUMENT]...
qemu=$1
shift
exec "$qemu" -L /usr/aarch64-linux-gnu \
    -E "LD_LIBRARY_PATH=/usr/aarch64-linux-gnu/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" "$@"
