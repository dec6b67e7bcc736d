#!/bin/sh
# SPDX-License-Identifier: MIT
# The project's test command: every build of CMakePresets.json and the
# checks of the whole machine, one step each. It installs what is missing
# (the groups of scripts/packages.txt named below; Debian 12 or later, or
# any system with apt-get and CMake 3.25 or later; apt-get as root or
# through sudo), then:
#   - every workflow preset but the releases (cmake --workflow --preset
#     NAME --fresh): the builds and their tests, natively, under Wine and
#     under qemu-user; after coverage gcovr's report of the module; and
#     the static checks on native's compile commands (lint);
#   - each release preset (release-*) made twice on a PATH of compilers
#     alone, in place of its workflow: the same packages byte for byte,
#     named as the README says, holding what it lists, and its library one
#     that a tested build made (scripts/check-release.cmake);
#   - the Debian packages of release-linux: lintian, apt-get install, the
#     README's example with pkg-config, purge (scripts/check-debian.cmake;
#     root: this changes the machine, so no build's tests do it);
#   - docs/windows.md's Visual Studio commands (scripts/check-visual-studio.cmake);
#   - the configures on a reduced PATH (scripts/check-plain-configure.cmake)
#     and the one message for what is missing (scripts/check-missing-tools.cmake);
#   - configures without the tests, which look for none of their tools and
#     register no test (scripts/check-build-testing.cmake);
#   - the README's own route, `cmake -S . -B build`, `cmake --build build`,
#     `ctest --test-dir build` as it prints them, in a copy of the sources,
#     as an unprivileged user (nobody, when this runs as root), which must
#     build the Release library and wavinfo where the README says;
#   - toolchain files under other names, and a linker without GNU ld's
#     options, building the library their compiler targets
#     (scripts/check-library-build.cmake);
#   - that no test left its folder in the run's TMPDIR.
#
# The steps run side by side, as many at once as the machine takes
# (scripts/steps.sh; TEST_ALL_JOBS=1 runs them one after another), in
# stages, each started when the one before it has ended: the packages; the
# builds of the presets and the checks that read none of them; what reads
# those builds (the static checks, the releases, the Visual Studio
# commands, the missing tools); the Debian packages, alone, as they change
# the machine that the other steps' configures and tests run on; and the
# TMPDIR check. A step added to a stage is one line, `step NAME COMMAND...`.
# Each step's output is build/test-all/STEP.log, printed whole when the
# step fails. After a failure no step starts; the steps running then
# finish, and the run fails.
#
# Its last line is the verdict: "test-all: passed (STEP N s, ...) in N s,
# N s of CPU", naming every step with its time, or "test-all: FAILED at
# STEP (exit N) after STEP N s, ..." with the steps that passed; a failure
# exits nonzero.
set -eu
cd "$(dirname "$0")/.."
source_dir=$(pwd)
. scripts/steps.sh

# No debug channels from any Wine the suites or their examples start.
export WINEDEBUG=-all
# The root into which scripts/install-packages.sh unpacks s390x's zlib,
# which apt-get cannot install beside the machine's own: the linux-s390x
# preset finds it there.
export WAVDECODER_S390X_ROOT="${WAVDECODER_S390X_ROOT:-/opt/wavdecoder-roots/s390x}"

steps_start "$source_dir/build/test-all"

# Every group but the benchmark's and the writers' table's.
step packages sh scripts/install-packages.sh --group example test lint windows arm64 linux
steps_wait

# The builds are the workflow presets, started in the file's order.
presets=$(cmake --list-presets=workflow | sed -n 's/^  "\([^"]*\)".*$/\1/p' | tr '\n' ' ')
[ -n "$presets" ] || { echo "test-all: no workflow preset in CMakePresets.json" >&2; exit 1; }

# Every test puts its files under TMPDIR and removes them when it passes:
# the run has a TMPDIR of its own, in which no folder of a test's
# (wavdecoder-*) may be left at its end. What the compilers and Wine leave
# there of their own (gcc's empty cc* files, Wine's wine-* folders) is
# removed with it.
run_tmp=$(mktemp -d "${TMPDIR:-/tmp}/wavdecoder-test-all-XXXXXX")
chmod 755 "$run_tmp"
export TMPDIR="$run_tmp"
left_behind() {
    left=$(find "$TMPDIR" -mindepth 1 -maxdepth 1 -name 'wavdecoder-*')
    if [ -n "$left" ]; then
        echo "left behind in $TMPDIR:" $left >&2
        return 1
    fi
    rm -rf "$TMPDIR"
}

# Line and branch coverage of the portable module from the native suites
# (the Windows layer and DllMain run only under Wine); CONTRIBUTING.md
# names what no file can reach. step runs it as the condition of an if,
# where set -e stops nothing, so each command returns its own failure.
coverage() {
    cmake --workflow --preset coverage --fresh || return
    for table in --print-summary --branches; do
        gcovr --root . --filter WavDecoder/ --exclude WavDecoder/FileLayerWin32.cpp --exclude WavDecoder/DllMain.cpp \
              --exclude-unreachable-branches --exclude-throw-branches $table build/coverage || return
    done
}

# The README's route as printed (its example plain-route.sh), in a copy of
# the sources, by a user who owns nothing else here: as root, the user
# nobody (runuser), with a folder of its own for the build and its TMPDIR.
# The machine's default generator; the build and the tests in parallel
# through CMake's and CTest's environment, which leaves the commands as
# printed. The library and wavinfo must be where the README says.
readme_route() {
    route=$TMPDIR/wavdecoder-readme-route
    rm -rf "$route"
    mkdir -p "$route/src" "$route/tmp"
    tar -C "$source_dir" --exclude=./build --exclude=./.git -cf - . | tar -C "$route/src" -xf -
    python3 scripts/readme-examples.py write "$route/examples" README.md -- plain-route.sh || return
    as_user=""
    if [ "$(id -u)" = 0 ]; then
        chown -R nobody "$route"
        as_user="runuser -u nobody --"
    fi
    (cd "$route/src" && $as_user env TMPDIR="$route/tmp" HOME="$route/tmp" CMAKE_BUILD_PARALLEL_LEVEL=6 \
        CTEST_PARALLEL_LEVEL=6 sh -e "$route/examples/plain-route.sh") || return
    for built in WavDecoder/libWavDecoder.so.1 host/wavinfo; do
        if [ ! -f "$route/src/build/$built" ]; then
            echo "the README's route made no build/$built" >&2
            return 1
        fi
    done
    # A configure that was given no build type builds the Release library.
    if ! grep -q -- '-O3 -DNDEBUG' "$route/src/build/compile_commands.json"; then
        echo "the README's route compiled without the Release flags" >&2
        return 1
    fi
    left=$(find "$route/tmp" -mindepth 1 -maxdepth 1 -name 'wavdecoder-*')
    if [ -n "$left" ]; then
        echo "left behind by the README's route:" $left >&2
        return 1
    fi
    rm -rf "$route"
}

# The Debian packages that check-release left of release-linux.
debian() {
    version=$(sed -n 's/^project(WavDecoder VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
    docs=$(ls README.md docs/*.md | sed "s|^|$source_dir/|" | tr '\n' ';')
    cmake -DPACKAGES="$source_dir/build/release-check/release-linux/first/packages" -DVERSION="$version" \
          -DLINTIAN="$(command -v lintian)" -DSOURCE_DIR="$source_dir" -DWORK="$TMPDIR/wavdecoder-debian" \
          -DDOCS="${docs%;}" -DWAV="$source_dir/examples/example.wav" -DREFUSED="$source_dir/README.md" \
          -DPYTHON="$(command -v python3)" -P scripts/check-debian.cmake
}

# The builds and their tests, and the checks that need none of them: the
# configures on a reduced PATH, the README's route, toolchain files under
# other names (any toolchain file under any name builds the library its
# compiler targets, and a plain configure is an optimised one). The
# longest, the configures users make, starts first.
step configures cmake -DSOURCE_DIR="$source_dir" -DWORK="$source_dir/build/configures-check" -P scripts/check-configures.cmake
releases=""
for preset in $presets; do
    case $preset in
    release-*) releases="$releases $preset" ;;
    coverage) step coverage coverage ;;
    *) step $preset cmake --workflow --preset $preset --fresh ;;
    esac
done
step plain-configure cmake -DSOURCE_DIR="$source_dir" -DWORK="$source_dir/build/plain-check" \
     -P scripts/check-plain-configure.cmake
step readme-route readme_route
step library-build cmake -DSOURCE_DIR="$source_dir" -DWORK="$source_dir/build/library-build" \
     -P scripts/check-library-build.cmake
step build-testing cmake -DSOURCE_DIR="$source_dir" -DWORK="$source_dir/build/build-testing-check" \
     -P scripts/check-build-testing.cmake
steps_wait

# What reads the builds: the static checks (native's compile commands);
# each release, whose library must be a tested build's; docs/windows.md's
# commands, whose DLLs must be the clang-cl builds'; each build's configure
# again without its tools.
preset_list=$(echo $presets | tr ' ' ';')
case " $presets " in *" native "*) step lint sh scripts/lint.sh build/native ;; esac
for preset in $releases; do
    step $preset cmake -DSOURCE_DIR="$source_dir" -DWORK="$source_dir/build/release-check/$preset" -DPRESET=$preset \
         -DBUILD_ROOT="$source_dir/build" -DPRESETS="$preset_list" -P scripts/check-release.cmake
done
step visual-studio cmake -DSOURCE_DIR="$source_dir" -DWORK="$source_dir/build/visual-studio-check" \
     -DBUILD_ROOT="$source_dir/build" -DPRESETS="$preset_list" -DPYTHON="$(command -v python3)" \
     -P scripts/check-visual-studio.cmake
step missing-tools cmake -DSOURCE_DIR="$source_dir" -DWORK="$source_dir/build/missing-tools-check" \
     -DBUILD_ROOT="$source_dir/build" -DPRESETS="$preset_list" -P scripts/check-missing-tools.cmake
steps_wait

# Alone: it installs the project's packages into the machine, where no other
# step's configure or test may meet them.
case " $releases " in *" release-linux "*) step debian debian; steps_wait ;; esac

step tmpdir left_behind
steps_passed
