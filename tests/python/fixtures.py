# SPDX-License-Identifier: MIT
"""The files besides the example that the documents' examples must refuse
in words, written one way for every check that runs the examples
(tests/readme-example-test.cmake, tests/csharp/check-example.py).

    python3 fixtures.py long OUT.wav
        A canonical 16-bit stereo 48 kHz file with 2.5 GiB of samples, as a
        recorder of some four hours writes it: its "data" chunk states
        2,684,354,560 bytes and the file is that long after its 44-byte
        header. The samples are a sparse run of zeros, so the file costs no
        disk and no time, but a reader of it gets every byte.
    python3 fixtures.py restated EXAMPLE.wav OUT.wav DATA_SIZE RIFF_SIZE
        EXAMPLE.wav with other sizes in its RIFF and "data" headers: a
        "data" chunk that states more than the file holds, or the
        0xFFFFFFFF a streaming writer leaves (sizes in C notation).
"""
import struct
import sys

RATE, CHANNELS, BITS = 48000, 2, 16
DATA_SIZE = 5 << 29  # 2.5 GiB of samples: more than a signed 32-bit length reaches


def long_wav(path):
    frame = CHANNELS * BITS // 8
    fmt = struct.pack("<HHIIHH", 1, CHANNELS, RATE, RATE * frame, frame, BITS)
    header = b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + DATA_SIZE) + b"WAVE"
    header += b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", DATA_SIZE)
    with open(path, "wb") as out:
        out.write(header)
        out.truncate(len(header) + DATA_SIZE)


def restated(example, path, data_size, riff_size):
    with open(example, "rb") as source:
        data = bytearray(source.read())
    data_size_at = data.index(b"data", 12) + 4
    data[4:8] = struct.pack("<I", riff_size)
    data[data_size_at:data_size_at + 4] = struct.pack("<I", data_size)
    with open(path, "wb") as out:
        out.write(data)


if __name__ == "__main__":
    if sys.argv[1:2] == ["long"] and len(sys.argv) == 3:
        long_wav(sys.argv[2])
    elif sys.argv[1:2] == ["restated"] and len(sys.argv) == 6:
        restated(sys.argv[2], sys.argv[3], int(sys.argv[4], 0), int(sys.argv[5], 0))
    else:
        sys.exit(__doc__)
