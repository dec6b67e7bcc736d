#!/bin/sh
# SPDX-License-Identifier: MIT
# Static checks: the layout of every C and C++ source (.clang-format), an
# SPDX licence line in every source file, no folder of this machine in
# CMakePresets.json, then
# clang-tidy (.clang-tidy) and cppcheck on the module, over the POSIX sources
# with the native build's compile commands and over the Windows sources for
# both mingw-w64 targets. Fails on any finding.
#   sh scripts/lint.sh [BUILD_DIR]     (default build/native)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build/native}
sh scripts/install-packages.sh --check lint

# clang-tidy with its findings, without the count of the warnings it
# compiled past and filtered out ("11166 warnings generated."), which says
# nothing about this code.
tidy_errors=$(mktemp)
trap 'rm -f "$tidy_errors"' EXIT
tidy() {
    status=0
    clang-tidy --quiet "$@" 2>"$tidy_errors" || status=$?
    grep -Ev '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' "$tidy_errors" >&2 || true
    return $status
}

git ls-files '*.c' '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# Every source file names its licence in one SPDX line.
unlicensed=$(git ls-files '*.c' '*.cpp' '*.h' '*.cmake' '*CMakeLists.txt' '*.py' '*.sh' '*.def' '*.in' '*.1' .ci/run |
             xargs grep -L -x '.\{0,4\}SPDX-License-Identifier: MIT\( \*/\)\{0,1\}' || true)
if [ -n "$unlicensed" ]; then
    echo "lint: no SPDX-License-Identifier line in:" $unlicensed >&2
    exit 1
fi

# The presets name no folder of this machine: what only the test command's
# machine has comes from the environment ($env{...}); an install prefix is
# where a build installs, not where it looks.
machine_paths=$(grep -nE '"/[^"]*"' CMakePresets.json | grep -vE '"CMAKE_INSTALL_PREFIX": "/[^"]*"' || true)
if [ -n "$machine_paths" ]; then
    echo "lint: CMakePresets.json names a folder of this machine:" >&2
    echo "$machine_paths" >&2
    exit 1
fi

tidy -p "$build" WavDecoder/WavDecoder.cpp WavDecoder/RiffReader.cpp WavDecoder/Cursor.cpp WavDecoder/FileLayerPosix.cpp
# The Windows layer for each mingw-w64 target, one a toolchain file
# (cmake/mingw-w64-<processor>.cmake).
for toolchain in cmake/mingw-w64-*.cmake; do
    target=${toolchain#cmake/mingw-w64-}
    target=${target%.cmake}-w64-mingw32
    compiler=$target-g++
    command -v "$compiler" >/dev/null || compiler=$target-g++-posix
    mingw_cxx=$($compiler -print-file-name=include/c++)
    tidy WavDecoder/FileLayerWin32.cpp WavDecoder/DllMain.cpp -- --target=$target -std=c++17 \
        -IWavDecoder -isystem /usr/$target/include -isystem "$mingw_cxx" -isystem "$mingw_cxx/$target"
done

# cppcheck takes the members of the constant-initialised state record for
# unused, as it does not follow them through the using-declaration.
cppcheck_flags="--enable=warning,style,performance,portability --std=c++17 --error-exitcode=1 --inline-suppr
                --quiet --suppress=unusedStructMember:WavDecoder/WavDecoder.cpp -IWavDecoder"
cppcheck $cppcheck_flags WavDecoder/WavDecoder.cpp WavDecoder/RiffReader.cpp WavDecoder/Cursor.cpp WavDecoder/FileLayerPosix.cpp
cppcheck $cppcheck_flags -D_WIN32 WavDecoder/FileLayerWin32.cpp WavDecoder/DllMain.cpp
echo "lint: clean"
