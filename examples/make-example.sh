#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes examples/example.wav, the short file the README runs wavinfo on:
# 1.5 s of two plucked strings, 16-bit stereo PCM at 22050 Hz, with the
# canonical 44-byte header. sox's -R makes the noise that excites the strings
# repeatable, so the file comes out the same every time. Needs sox.
set -eu
cd "$(dirname "$0")"
sox -R -n -r 22050 -b 16 -e signed -c 2 example.wav \
    synth 1.5 pluck C3 pluck G3 fade 0 1.5 0.4 gain -3
