"""Writes a canonical 16-bit stereo 48 kHz WAVE file with 2.5 GiB of
samples, as a recorder of some four hours writes it: its "data" chunk
states 2,684,354,560 bytes and the file is that long after its 44-byte
header. The samples are a sparse run of zeros, so the file costs no disk and
no time, but a reader of it gets every byte.

    python3 long-wav.py OUT.wav
"""
import struct
import sys

RATE, CHANNELS, BITS = 48000, 2, 16
DATA_SIZE = 5 << 29  # 2.5 GiB of samples: more than a signed 32-bit length reaches

frame = CHANNELS * BITS // 8
fmt = struct.pack("<HHIIHH", 1, CHANNELS, RATE, RATE * frame, frame, BITS)
header = b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + DATA_SIZE) + b"WAVE"
header += b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", DATA_SIZE)
with open(sys.argv[1], "wb") as out:
    out.write(header)
    out.truncate(len(header) + DATA_SIZE)
