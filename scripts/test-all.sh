#!/bin/sh
# Installs whatever the suites need and is missing (Debian or Ubuntu; apt-get
# as root, or through sudo), then builds and runs every suite: the native
# library with its tests, the static checks, the same tests under
# AddressSanitizer with UndefinedBehaviorSanitizer and under ThreadSanitizer,
# a bounded fuzzing run, the file table under valgrind, a coverage report of
# the module, and the four WavDecoder.dll builds (32- and 64-bit,
# by mingw-w64 and by the MSVC toolchain family as LLVM's clang-cl, lld-link
# and llvm-rc give it) with the same cases under Wine; the ARM64 DLL with
# its image checks, and the AArch64 Linux library with the cases under
# qemu-aarch64.
set -eu
cd "$(dirname "$0")/.."

packages="cmake g++ make pkg-config googletest libgtest-dev libbenchmark-dev libsndfile1-dev sndfile-programs sox
          clang libclang-rt-14-dev clang-tidy cppcheck
          g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine wine32:i386 wine64
          clang-14 lld-14 llvm-14 valgrind gcovr qemu-user g++-aarch64-linux-gnu
          mono-mcs mono-runtime"
sh scripts/install-packages.sh $packages

cmake --workflow --preset native --fresh
sh scripts/lint.sh build/native
cmake --workflow --preset sanitize --fresh
cmake --workflow --preset sanitize-thread --fresh
cmake --workflow --preset fuzz --fresh
cmake --workflow --preset memcheck --fresh
# Line and branch coverage of the portable module from the native suites
# (the Windows layer and DllMain run only under Wine); the README's tests
# section names what no file can reach.
cmake --workflow --preset coverage --fresh
for table in --print-summary --branches; do
    gcovr --root . --filter WavDecoder/ --exclude WavDecoder/FileLayerWin32.cpp --exclude WavDecoder/DllMain.cpp \
          --exclude-unreachable-branches --exclude-throw-branches $table build/coverage
done
start=$(date +%s)
cmake --workflow --preset windows-x86 --fresh
cmake --workflow --preset windows-x64 --fresh
cmake --workflow --preset windows-x86-msvc --fresh
cmake --workflow --preset windows-x64-msvc --fresh
echo "Wine suites: $(($(date +%s) - start)) s"
start=$(date +%s)
cmake --workflow --preset windows-arm64-msvc --fresh
cmake --workflow --preset linux-aarch64 --fresh
echo "ARM64 builds: $(($(date +%s) - start)) s"
