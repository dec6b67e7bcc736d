#!/bin/sh
# SPDX-License-Identifier: MIT
# The main job on a fresh machine: installs what the build needs if it is
# missing (the group "example" of scripts/packages.txt: cmake, g++, make and
# zlib for wavinfo; apt-get as root or through sudo), builds the
# library and the host program (the wavinfo preset), and runs the program on
# the example WAV.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-packages.sh --group example
cmake --workflow --preset wavinfo
build/wavinfo/host/wavinfo examples/example.wav
