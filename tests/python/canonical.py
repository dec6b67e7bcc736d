# SPDX-License-Identifier: MIT
"""Two readings of WAVE files by readers other than the module, for the
checks that run wavinfo --rewrite (check-fix.py, check-rewrite.py):

samples_of(path)
    The samples of a file of the RIFF family, as little-endian bytes, by
    RIFF's rules: the first "data" chunk, a pad byte after an odd body;
    RIFX's numbers and samples big-endian; RF64's and BW64's "data" size in
    their "ds64" chunk.
canonical_faults(path, frames)
    A file that wavinfo --rewrite wrote, read by Python's wave module and
    each header field held to what a canonical file of its samples states:
    the RIFF size (the file's size less 8), the byte rate, the block align,
    a "data" size equal to the bytes held, and `frames`, the module's frame
    count. Gives the faults in words (none for a canonical file) and the
    samples the wave module read: whole frames, so that of a file cut short
    inside a frame the "data" chunk holds a few bytes more.
"""
import struct
import wave


def samples_of(path):
    with open(path, "rb") as file:
        data = file.read()
    order = ">" if data[:4] == b"RIFX" else "<"
    position, width, ds64_size = 12, 1, None
    while position + 8 <= len(data):
        chunk, size = data[position:position + 4], struct.unpack(order + "I", data[position + 4:position + 8])[0]
        body = position + 8
        if chunk == b"ds64":
            ds64_size = struct.unpack_from("<Q", data, body + 8)[0]
        elif chunk == b"fmt ":
            width = (struct.unpack_from(order + "H", data, body + 14)[0] + 7) // 8
        elif chunk == b"data":
            if size == 0xFFFFFFFF and ds64_size is not None:
                size = ds64_size
            samples = data[body:body + size]
            if order == ">" and width > 1:
                samples = samples[:len(samples) - len(samples) % width]
                samples = b"".join(samples[at:at + width][::-1] for at in range(0, len(samples), width))
            return samples
        position = body + size + (size & 1)
    return None


def canonical_faults(path, frames):
    with open(path, "rb") as file:
        data = file.read()
    faults = []

    def expect(what, stated, wanted):
        if stated != wanted:
            faults.append(f"{path}: {what} states {stated}, not {wanted}")

    if len(data) < 44 or data[:4] != b"RIFF" or data[8:16] != b"WAVEfmt " or data[36:40] != b"data":
        return [f"{path}: not a canonical header"], b""
    riff_size = struct.unpack_from("<I", data, 4)[0]
    fmt_size, tag, channels, rate, byte_rate, align, bits = struct.unpack_from("<IHHIIHH", data, 16)
    data_size = struct.unpack_from("<I", data, 40)[0]
    expect("the RIFF size (the file's size less 8)", riff_size, len(data) - 8)
    expect('the "fmt " size', fmt_size, 16)
    expect("the format tag", tag, 1)
    expect("the block align", align, channels * ((bits + 7) // 8))
    expect("the byte rate", byte_rate, rate * channels * ((bits + 7) // 8))
    expect('the "data" size (the bytes it holds)', data_size, min(data_size, len(data) - 44))
    with wave.open(path, "rb") as reader:
        expect("the wave module's channels", reader.getnchannels(), channels)
        expect("the wave module's rate", reader.getframerate(), rate)
        expect("the wave module's frames (the module's)", reader.getnframes(), frames)
        samples = reader.readframes(reader.getnframes())
    expect("the wave module's sample bytes (whole frames)", len(samples), data_size - data_size % max(align, 1))
    return faults, samples
