#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs whatever the suites need and is missing (the groups example, test
# and lint of scripts/packages.txt, and the group of each platform's row of
# cmake/platforms.txt; Debian 12 or later, or any system with apt-get and
# CMake 3.25 or later; apt-get as root or through sudo), then builds and
# runs every suite, one stage at a time: the native library with its tests,
# the same under a multi-config generator (Ninja Multi-Config, which
# chooses the configuration as Visual Studio's does), the static checks,
# the same tests under AddressSanitizer with UndefinedBehaviorSanitizer and
# under ThreadSanitizer, a bounded fuzzing run, the file table under
# valgrind, a coverage report of the module, and then the workflow of every
# other platform's row, in the table's order: the WavDecoder.dll builds
# (by mingw-w64 and by the MSVC toolchain family as LLVM's clang-cl,
# lld-link and llvm-rc give it) with the same cases under Wine or with the
# image checks alone where no loader runs here, and the Linux libraries of
# the other architectures with the cases under qemu-user or natively.
#
# Its last line is the verdict: "test-all: passed" or "test-all: FAILED at
# STAGE", with each stage's time; a failure exits nonzero.
set -eu
cd "$(dirname "$0")/.."

# No debug channels from any Wine the suites or their examples start.
export WINEDEBUG=-all

times=""
stage() {  # NAME COMMAND...
    name=$1
    shift
    echo "== $name"
    start=$(date +%s)
    if "$@"; then
        times="$times, $name $(($(date +%s) - start)) s"
    else
        echo "test-all: FAILED at $name (exit $?) after ${times#, }"
        exit 1
    fi
}

# Line and branch coverage of the portable module from the native suites
# (the Windows layer and DllMain run only under Wine); CONTRIBUTING.md
# names what no file can reach. stage runs it as the condition of an if,
# where set -e stops nothing, so each step returns its own failure.
coverage() {
    cmake --workflow --preset coverage --fresh || return
    for table in --print-summary --branches; do
        gcovr --root . --filter WavDecoder/ --exclude WavDecoder/FileLayerWin32.cpp --exclude WavDecoder/DllMain.cpp \
              --exclude-unreachable-branches --exclude-throw-branches $table build/coverage || return
    done
}

# The platforms' rows: the first column is the name, the eighth the group.
platforms=$(awk '!/^#/ && NF { print $1 }' cmake/platforms.txt)
platform_groups=$(awk '!/^#/ && NF { print $8 }' cmake/platforms.txt | sort -u)
stage packages sh scripts/install-packages.sh --group example test lint $platform_groups

# Every test puts its files under TMPDIR and removes them when it passes:
# the run has a TMPDIR of its own, in which no folder of a test's
# (wavdecoder-*) may be left at its end. What the compilers and Wine leave
# there of their own (gcc's empty cc* files, Wine's wine-* folders) is
# removed with it.
run_tmp=$(mktemp -d "${TMPDIR:-/tmp}/wavdecoder-test-all-XXXXXX")
export TMPDIR="$run_tmp"
left_behind() {
    left=$(find "$TMPDIR" -mindepth 1 -maxdepth 1 -name 'wavdecoder-*')
    if [ -n "$left" ]; then
        echo "left behind in $TMPDIR:" $left >&2
        return 1
    fi
    rm -rf "$TMPDIR"
}

stage native cmake --workflow --preset native --fresh
stage native-multi-config cmake --workflow --preset native-multi-config --fresh
stage lint sh scripts/lint.sh build/native
for preset in sanitize sanitize-thread fuzz memcheck; do stage $preset cmake --workflow --preset $preset --fresh; done
stage coverage coverage
for preset in $platforms; do
    [ "$preset" = native ] || stage $preset cmake --workflow --preset $preset --fresh
done
stage library-build cmake -DSOURCE_DIR="$PWD" -DWORK=build/library-build -P cmake/check-library-build.cmake
stage tmpdir left_behind
echo "test-all: passed (${times#, })"
