#!/bin/sh
# Static checks: the layout of every C and C++ source (.clang-format), then
# clang-tidy (.clang-tidy) and cppcheck on the module, over the POSIX sources
# with the native build's compile commands and over the Windows sources for
# the mingw-w64 target. Fails on any finding.
#   sh scripts/lint.sh [BUILD_DIR]     (default build/native)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build/native}
mingw_cxx=$(i686-w64-mingw32-g++-posix -print-file-name=include/c++)

git ls-files '*.c' '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clang-tidy --quiet -p "$build" WavDecoder/WavDecoder.cpp WavDecoder/RiffReader.cpp WavDecoder/Cursor.cpp WavDecoder/FileLayerPosix.cpp
clang-tidy --quiet WavDecoder/FileLayerWin32.cpp WavDecoder/DllMain.cpp -- --target=i686-w64-mingw32 -std=c++17 \
    -IWavDecoder -isystem /usr/i686-w64-mingw32/include -isystem "$mingw_cxx" -isystem "$mingw_cxx/i686-w64-mingw32"

# cppcheck takes the members of the constant-initialised state record for
# unused, as it does not follow them through the using-declaration.
cppcheck_flags="--enable=warning,style,performance,portability --std=c++17 --error-exitcode=1 --inline-suppr
                --quiet --suppress=unusedStructMember:WavDecoder/WavDecoder.cpp -IWavDecoder"
cppcheck $cppcheck_flags WavDecoder/WavDecoder.cpp WavDecoder/RiffReader.cpp WavDecoder/Cursor.cpp WavDecoder/FileLayerPosix.cpp
cppcheck $cppcheck_flags -D_WIN32 WavDecoder/FileLayerWin32.cpp WavDecoder/DllMain.cpp
echo "lint: clean"
