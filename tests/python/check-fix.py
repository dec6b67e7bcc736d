# SPDX-License-Identifier: MIT
"""wavinfo's fix line, run as printed, for every kind of file that the
module refuses and wavinfo has a fix for: extensible integer PCM, a pad
byte after an odd-sized chunk (0, a blank, 0x55), "data" before "fmt ", a
file cut short, RIFX (plain, extensible, and with the sub-format's GUID
stated big-endian), RF64 and BW64 (integer PCM all, rewritten by
wavinfo), float (RIFF, RIFX, RF64), the encodings sox decodes (A-law,
mu-law, IMA and MS ADPCM, GSM 6.10, an extensible sub-format of a
writer's own) and other kinds of sound file (AIFF,
AIFF-C, 8SVX, FLAC, Ogg Vorbis, Sony's Wave64 under a name sox does not
know it by), converted by sox; and the files it has none for, which sox
then must not read either (BW64 float, RIFX with a big-endian GUID and
float samples, an extensible record cut to 18 bytes, float samples of 0
channels). Names a fix must
not get wrong are among them: one that begins with "-", and one whose
first choice of OUT exists; and two FILEs of one run that share a stem
(pair.flac, pair.aiff) must get an OUT each.

Each file is written by sox where sox writes that kind, else built byte by
byte from the chunks of one that sox writes (sox writes no RF64, BW64 or
printable pad byte; ffmpeg -rf64 always writes RF64 as built here). This
checks that wavinfo refuses it and prints a fix line of the expected
command (or "none"), runs that line through the shell in the file's folder
(wavinfo and sox on PATH), after checking that the OUT it names is not
there yet, then that it changed no file but that OUT, and opens what it
wrote through the module: it must open with the rate, bits and channels
expected. Where the fix is wavinfo --rewrite, the module's Decode must
also deliver the original's sample values exactly, in whole frames, as
canonical.samples_of reads them, and Python's wave module must read the
same samples behind a canonical header.

    python3 check-fix.py WAVINFO LIBRARY SOX
"""
import ctypes
import os
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile

from canonical import canonical_faults, samples_of
from timeouts import bound

wavinfo, library, sox = (os.path.abspath(argument) for argument in sys.argv[1:4])
# seconds: a hung program fails the test instead of stalling it (each run here, of
# wavinfo, sox or Python, takes well under a second natively)
WATCHDOG = bound(10)
EXTENSIBLE_24 = ["-b", "24", "-c", "2", "-r", "48000"]
PCM_16 = ["-b", "16", "-c", "2", "-r", "44100"]
FLOAT_32 = ["-e", "floating-point", "-b", "32", "-c", "2", "-r", "44100"]
ODD_LIST = b"LIST" + struct.pack("<I", 17) + b"INFOINAM" + struct.pack("<I", 5) + b"Tone!"
# The registered GUID of a sub-format, {0000XXXX-0000-0010-8000-00AA00389B71},
# with each field big-endian, as RIFX writers other than sox state it.
BIG_ENDIAN_GUID = b"\x00\x00%c%c\x00\x00\x00\x10\x80\x00\x00\xaa\x00\x38\x9b\x71"


def chunks_of(path):
    """The chunks of a RIFF or RIFX file that sox wrote, as (id, body)."""
    with open(path, "rb") as file:
        data = file.read()
    order = ">" if data[:4] == b"RIFX" else "<"
    chunks, position = [], 12
    while position + 8 <= len(data):
        size = struct.unpack(order + "I", data[position + 4:position + 8])[0]
        chunks.append((data[position:position + 4], data[position + 8:position + 8 + size]))
        position += 8 + size + (size & 1)
    return chunks


def chunk(chunks, name):
    return next(body for id, body in chunks if id == name)


def with_pad(pad):
    """An odd-sized LIST ahead of "fmt ", padded with `pad`."""
    def build(source, out):
        chunks = chunks_of(source)
        body = ODD_LIST + pad + b"fmt " + struct.pack("<I", len(chunk(chunks, b"fmt "))) + chunk(chunks, b"fmt ")
        body += b"data" + struct.pack("<I", len(chunk(chunks, b"data"))) + chunk(chunks, b"data")
        out.write(b"RIFF" + struct.pack("<I", 4 + len(body)) + b"WAVE" + body)
    return build


def data_first(source, out):
    chunks = chunks_of(source)
    body = b"".join(id + struct.pack("<I", len(chunk(chunks, id))) + chunk(chunks, id) for id in (b"data", b"fmt "))
    out.write(b"RIFF" + struct.pack("<I", 4 + len(body)) + b"WAVE" + body)


def cut_record(source, out):
    """The extensible record of a file of sox's cut to WAVEFORMATEX's 18 bytes (its extension size 0)."""
    chunks = chunks_of(source)
    fmt = chunk(chunks, b"fmt ")[:16] + struct.pack("<H", 0)
    data = chunk(chunks, b"data")
    body = b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    out.write(b"RIFF" + struct.pack("<I", 4 + len(body)) + b"WAVE" + body)


def own_sub_format(source, out):
    """An extensible file of sox's whose sub-format's GUID differs from the registered one in its last byte."""
    with open(source, "rb") as file:
        data = bytearray(file.read())
    guid_end = data.index(b"\x00\x38\x9b\x71") + 4
    data[guid_end - 1] = 0x72
    out.write(bytes(data))


def no_channels(source, out):
    """A file of sox's whose "fmt " chunk states 0 channels."""
    with open(source, "rb") as file:
        data = bytearray(file.read())
    data[data.index(b"fmt ") + 10:data.index(b"fmt ") + 12] = b"\0\0"
    out.write(bytes(data))


def taken(source, out):
    """The file as sox wrote it, beside a file of the name its fix would take first."""
    with open(source, "rb") as file:
        out.write(file.read())
    with open(os.path.splitext(out.name)[0] + "-pcm.wav", "wb") as earlier:
        earlier.write(b"an earlier file, which no fix may replace")


def cut_short(source, out):
    with open(source, "rb") as file:
        data = file.read()
    out.write(data[:len(data) - 1001])


def sizes_in_ds64(file_id):
    """RF64 or BW64: 0xFFFFFFFF for the RIFF and "data" sizes, the real ones in "ds64"."""
    def build(source, out):
        chunks = chunks_of(source)
        fmt, data = chunk(chunks, b"fmt "), chunk(chunks, b"data")
        riff_size = 4 + (8 + 28) + (8 + len(fmt)) + (8 + len(data))
        ds64 = struct.pack("<QQQI", riff_size, len(data), len(data) // struct.unpack_from("<H", fmt, 12)[0], 0)
        out.write(file_id + struct.pack("<I", 0xFFFFFFFF) + b"WAVE" + b"ds64" + struct.pack("<I", len(ds64)) + ds64 +
                  b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", 0xFFFFFFFF) + data)
    return build


def big_endian_guid(tag):
    """RIFX extensible, from a RIFX file of sox's, its GUID's fields big-endian."""
    def build(source, out):
        chunks = chunks_of(source)
        channels, rate, _, align, bits = struct.unpack_from(">HIIHH", chunk(chunks, b"fmt "), 2)
        fmt = struct.pack(">HHIIHHHHI", 0xFFFE, channels, rate, rate * align, align, bits, 22, bits, 0)
        fmt += BIG_ENDIAN_GUID % (0, tag)
        data = chunk(chunks, b"data")
        body = b"fmt " + struct.pack(">I", len(fmt)) + fmt + b"data" + struct.pack(">I", len(data)) + data
        out.write(b"RIFX" + struct.pack(">I", 4 + len(body)) + b"WAVE" + body)
    return build


# The file's name, sox's arguments for it (or for the file it is built
# from, and the builder), the fix's program (None for no fix), and the
# rate, bits and channels the fixed file must open with.
KINDS = [
    ("extensible-24.wav", EXTENSIBLE_24, None, "wavinfo", (48000, 24, 2)),
    ("extensible-6ch.wav", ["-b", "16", "-c", "6", "-r", "44100"], None, "wavinfo", (44100, 16, 6)),
    ("extensible-32.wav", ["-e", "signed-integer", "-b", "32", "-c", "1", "-r", "96000"], None, "wavinfo",
     (96000, 32, 1)),
    # Names a fix must not get wrong: one that begins with "-", which both
    # programs would take for an option, and one whose first choice of OUT
    # exists already.
    ("-dash.wav", EXTENSIBLE_24, None, "wavinfo", (48000, 24, 2)),
    ("-dash-float.wav", FLOAT_32, None, "sox", (44100, 24, 2)),
    ("taken.wav", EXTENSIBLE_24, taken, "wavinfo", (48000, 24, 2)),
    ("taken-float.wav", FLOAT_32, taken, "sox", (44100, 24, 2)),
    ("pad-zero.wav", PCM_16, with_pad(b"\0"), "wavinfo", (44100, 16, 2)),
    ("pad-blank.wav", PCM_16, with_pad(b" "), "wavinfo", (44100, 16, 2)),
    ("pad-55.wav", EXTENSIBLE_24, with_pad(b"\x55"), "wavinfo", (48000, 24, 2)),
    ("data-first.wav", PCM_16, data_first, "wavinfo", (44100, 16, 2)),
    ("cut-short.wav", PCM_16, cut_short, "wavinfo", (44100, 16, 2)),
    ("big-endian.wav", ["-B"] + PCM_16, None, "wavinfo", (44100, 16, 2)),
    ("big-endian-extensible.wav", ["-B"] + EXTENSIBLE_24, None, "wavinfo", (48000, 24, 2)),
    ("big-endian-guid.wav", ["-B"] + EXTENSIBLE_24, big_endian_guid(1), "wavinfo", (48000, 24, 2)),
    ("rf64.wav", PCM_16, sizes_in_ds64(b"RF64"), "wavinfo", (44100, 16, 2)),
    ("bw64.wav", EXTENSIBLE_24, sizes_in_ds64(b"BW64"), "wavinfo", (48000, 24, 2)),
    ("float-32.wav", FLOAT_32, None, "sox", (44100, 24, 2)),
    ("float-64.wav", ["-e", "floating-point", "-b", "64", "-c", "1", "-r", "22050"], None, "sox", (22050, 32, 1)),
    ("big-endian-float.wav", ["-B"] + FLOAT_32, None, "sox", (44100, 24, 2)),
    ("rf64-float.wav", FLOAT_32, sizes_in_ds64(b"RF64"), "sox", (44100, 24, 2)),
    ("own-sub-format.wav", EXTENSIBLE_24, own_sub_format, "sox", (48000, 16, 2)),
    ("a-law.wav", ["-e", "a-law", "-c", "1", "-r", "8000"], None, "sox", (8000, 16, 1)),
    ("ima-adpcm.wav", ["-e", "ima-adpcm", "-c", "1", "-r", "8000"], None, "sox", (8000, 16, 1)),
    ("ms-adpcm.wav", ["-e", "ms-adpcm", "-c", "2", "-r", "11025"], None, "sox", (11025, 16, 2)),
    ("u-law.wav", ["-e", "u-law", "-c", "1", "-r", "8000"], None, "sox", (8000, 16, 1)),
    ("gsm.wav", ["-e", "gsm-full-rate", "-c", "1", "-r", "8000"], None, "sox", (8000, 16, 1)),
    ("tone.aiff", PCM_16, None, "sox", (44100, 16, 2)),
    ("tone.flac", EXTENSIBLE_24, None, "sox", (48000, 24, 2)),
    ("tone.ogg", ["-c", "2", "-r", "44100"], None, "sox", (44100, 16, 2)),
    ("tone.aifc", PCM_16, None, "sox", (44100, 16, 2)),
    ("tone.8svx", ["-c", "1", "-r", "8000"], None, "sox", (8000, 16, 1)),  # sox widens signed 8-bit samples
    # Sony's Wave64 under a name that does not tell sox its kind.
    ("wave64.wav", ["-t", "w64"] + PCM_16, None, "sox", (44100, 16, 2)),
    ("extensible-cut.wav", EXTENSIBLE_24, cut_record, None, None),
    ("float-no-channels.wav", FLOAT_32, no_channels, None, None),
    ("bw64-float.wav", FLOAT_32, sizes_in_ds64(b"BW64"), None, None),
    ("big-endian-guid-float.wav", ["-B"] + FLOAT_32, big_endian_guid(3), None, None),
]
SECONDS = 0.25

module = ctypes.CDLL(library)
for name, result, args in [("OpenFile", ctypes.c_bool, [ctypes.c_wchar_p]), ("GetFrequency", ctypes.c_int32, []),
                           ("GetBit", ctypes.c_uint16, []), ("GetChannel", ctypes.c_uint8, []),
                           ("GetSampleLength", ctypes.c_int32, []),
                           ("Decode", ctypes.c_int32, [ctypes.c_void_p, ctypes.c_int32]),
                           ("CloseFile", ctypes.c_int32, [])]:
    function = getattr(module, "ZOLNDecoder_" + name)
    function.restype, function.argtypes = result, args


def run(command, **options):
    done = subprocess.run(command, capture_output=True, text=True, timeout=WATCHDOG, **options)
    print("$", command if isinstance(command, str) else " ".join(command), f"(exit {done.returncode})")
    print(done.stdout + done.stderr, end="")
    return done


def folder(top):
    """Each file of the folder, by path, and its bytes."""
    files = {}
    for name in os.listdir(top):
        with open(os.path.join(top, name), "rb") as file:
            files[os.path.join(top, name)] = file.read()
    return files


def opens_as(path, want):
    """Whether the module opens the file with (rate, bits, channels) `want`."""
    if not module.ZOLNDecoder_OpenFile(path):
        return False
    got = (module.ZOLNDecoder_GetFrequency(), module.ZOLNDecoder_GetBit(), module.ZOLNDecoder_GetChannel())
    module.ZOLNDecoder_CloseFile()
    return got == want


failures = []
top = tempfile.mkdtemp(prefix="wavdecoder-fix-")
try:
    environment = dict(os.environ, PATH=os.pathsep.join(
        [os.path.dirname(wavinfo), os.path.dirname(sox), os.environ.get("PATH", "")]))
    for name, options, build, program, want in KINDS:
        original = os.path.join(top, name)
        fixed = os.path.join(top, os.path.splitext(name)[0] + "-pcm.wav")
        written = original + ".sox.wav" if build else original
        if run([sox, "-n"] + options + [written, "synth", str(SECONDS), "sine", "440", "vol", "0.5"]).returncode:
            sys.exit(f"sox cannot write {name}")
        if build:
            with open(original, "wb") as out:
                build(written, out)
        report = run([wavinfo, "--", name], cwd=top, env=environment)
        fixes = [line[len("  fix          "):] for line in report.stdout.splitlines() if line.startswith("  fix ")]
        wanted = (program or "none (") + (" " if program else "")
        if report.returncode != 1 or len(fixes) != 1 or not fixes[0].startswith(wanted):
            failures.append(f"{name}: wavinfo exits {report.returncode} with fix lines {fixes}, wanted one of "
                            f"{program or 'none'}")
            continue
        if program is None:
            # No fix: then sox, which would convert the samples, reads no such file either.
            fixed = os.path.join(top, os.path.splitext(name)[0] + "-pcm.wav")
            if run([sox, original, "-e", "signed-integer", "-t", "wavpcm", fixed]).returncode == 0:
                failures.append(f"{name}: wavinfo has no fix, but sox converts the file")
            continue
        # The fix names an OUT that is not there yet, and replaces nothing.
        words = shlex.split(fixes[0])
        fixed = os.path.normpath(os.path.join(top, words[2] if program == "wavinfo" else words[-1]))
        before = folder(top)
        if os.path.lexists(fixed):
            failures.append(f"{name}: the fix line names {fixed}, which exists already")
            continue
        if run(fixes[0], shell=True, cwd=top, env=environment).returncode != 0:
            failures.append(f"{name}: the fix line fails: {fixes[0]}")
            continue
        after = folder(top)
        if {path: after.get(path) for path in before} != before or set(after) != set(before) | {fixed}:
            failures.append(f"{name}: the fix line changed files other than the {fixed} it names")
        if not module.ZOLNDecoder_OpenFile(fixed):
            failures.append(f"{name}: the module does not open what the fix line wrote")
            continue
        got = (module.ZOLNDecoder_GetFrequency(), module.ZOLNDecoder_GetBit(), module.ZOLNDecoder_GetChannel())
        frames = module.ZOLNDecoder_GetSampleLength()
        capacity = os.path.getsize(fixed)
        buffer = ctypes.create_string_buffer(capacity)
        count = module.ZOLNDecoder_Decode(buffer, capacity)
        delivered = buffer.raw[:max(count, 0)]
        module.ZOLNDecoder_CloseFile()
        print(f"{name}: fixed by {program}, opens with (rate, bits, channels) {got}")
        if got != want:
            failures.append(f"{name}: the fixed file opens with {got}, wanted {want}")
        if program == "wavinfo":
            # The original's samples in whole frames: a last frame cut short is left out.
            frame = want[2] * ((want[1] + 7) // 8)
            samples = samples_of(original)
            samples = samples[:len(samples) - len(samples) % frame]
            if delivered != samples:
                failures.append(f"{name}: Decode of the rewritten file differs from the original's whole frames")
            faults, read = canonical_faults(fixed, frames)
            failures += faults
            if read != samples:
                failures.append(f"{name}: the wave module reads other samples than the original's whole frames")
    # Two FILEs of one run that share a stem: a fix line each, each naming an
    # OUT of its own, and both run as printed.
    pair = [os.path.join(top, "pair." + kind) for kind in ("flac", "aiff")]
    for path in pair:
        if run([sox, "-n"] + PCM_16 + [path, "synth", str(SECONDS), "sine", "440"]).returncode:
            sys.exit(f"sox cannot write {path}")
    report = run([wavinfo] + [os.path.basename(path) for path in pair], cwd=top, env=environment)
    fixes = [line[len("  fix          "):] for line in report.stdout.splitlines() if line.startswith("  fix ")]
    outs = [os.path.normpath(os.path.join(top, shlex.split(line)[-1])) for line in fixes]
    if len(outs) != 2 or outs[0] == outs[1]:
        failures.append(f"pair.flac and pair.aiff: the fix lines {fixes} do not name an OUT each")
    for line, out in zip(fixes, outs):
        if run(line, shell=True, cwd=top, env=environment).returncode != 0 or not opens_as(out, (44100, 16, 2)):
            failures.append(f"pair: the fix line {line} fails, or the module does not open what it wrote")
finally:
    shutil.rmtree(top)
if failures:
    sys.exit("\n".join(failures))
