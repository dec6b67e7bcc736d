#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the benchmark on this machine and writes BENCHMARKS.md with its table,
# the ratios and a plot (benchmarks/skip-cost.png) of per-file cost against
# the size of the body skipped. Installs what is missing (apt-get, as root or
# through sudo): the group "benchmark" of scripts/packages.txt.
#   sh scripts/benchmark.sh
set -eu
cd "$(dirname "$0")/.."

sh scripts/install-packages.sh --group benchmark

cmake --preset native >/dev/null
cmake --build --preset native --target DecoderBench
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
[ -z "${BENCH_KEEP:-}" ] || trap - EXIT
# Repetitions of different cases interleave, so that a noisy spell of the
# machine does not fall on one case alone.
build/native/bench/DecoderBench --benchmark_color=false --benchmark_enable_random_interleaving=true \
    --benchmark_out="$out/run.json" --benchmark_out_format=json | tee "$out/console.txt"

mkdir -p benchmarks
python3 - "$out" <<'PYTHON'
import json, platform, re, subprocess, sys

out = sys.argv[1]
run = json.load(open(f"{out}/run.json"))
# The medians of the repetitions.
rows = {b["run_name"]: b for b in run["benchmarks"] if b.get("aggregate_name") == "median"}

def key(name):
    return re.sub(r"/(min_time:[^/]*|iterations:[^/]*|repeats:[^/]*|real_time)", "", name)

bench = {key(name): b for name, b in rows.items()}

def ns(name):
    b = bench[name]
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
    return b["real_time"] * scale

def command(*args):
    try:
        return subprocess.run(args, capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "unknown"

cpu = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo") if line.startswith("model name")),
           platform.processor())
ctx = run["context"]
machine = [
    f"- When: {ctx['date']}",
    f"- CPU: {cpu}, {ctx['num_cpus']} logical CPUs reported",
    f"- Kernel: {platform.system()} {platform.release()}",
    f"- OS: {command('sh', '-c', '. /etc/os-release && echo $PRETTY_NAME')}",
    f"- Compiler: {command('c++', '--version').splitlines()[0]}",
    f"- libsndfile: {command('pkg-config', '--modversion', 'sndfile')}",
    f"- Files: under /tmp ({command('stat', '-f', '-c', '%T', '/tmp')}), warm page cache",
]

def row(label, module, floor, peer):
    """A table row; peer None where libsndfile has no such case."""
    m, f = ns(module), ns(floor)
    p = ns(peer) if peer else None
    def show(value):
        return f"{value / 1e6:.2f} ms" if value > 1e5 else f"{value / 1e3:.2f} µs"
    def calls(name):
        return str(round(bench[name]["calls/file"])) if name and "calls/file" in bench[name] else "—"
    cells = [label, show(m), show(f), show(p) if p else "—", f"{m / f:.2f}", f"{p / m:.2f}" if p else "—"]
    cells += ["/".join(calls(n) for n in (module, floor, peer))]
    return "| " + " | ".join(cells) + " |"

sizes = sorted(int(k.split("/")[1]) for k in bench if k.startswith("SkipModule/"))
def size_label(size):
    return "empty" if size == 0 else f"{size >> 20} MiB" if size >= 1 << 20 else f"{size >> 10} KiB"

table = [
    "| Case | Module | Floor | libsndfile | module/floor | libsndfile/module | system calls (module/floor/libsndfile) |",
    "|---|---|---|---|---|---|---|",
    row("`ZOLNDecoder_TestFile`, 10,000 canonical files of 4,140 bytes", "TestFileModule", "TestFileFloor",
        "TestFileSndfile"),
    row("`ZOLNDecoder_TestFile`, 10,000 canonical files of 1,044 bytes (shorter than the window)",
        "ShortFileModule", "ShortFileFloor", None),
]
for size in sizes:
    if size:
        table.append(row(f"`ZOLNDecoder_TestFile`, LIST of {size_label(size)} (floor: empty LIST)",
                         f"SkipModule/{size}", "SkipModule/0", f"SkipSndfile/{size}"))
decode_mib = round(bench["DecodeModule"]["bytes_per_second"] * ns("DecodeModule") / 1e9 / 2**20)
table.append(row("`ZOLNDecoder_TestFile`, 256 MiB of empty chunks (floor: one read of the file)",
                 "WalkModule", "WalkFloor", None))
table.append(row(f"`ZOLNDecoder_OpenFile` + `ZOLNDecoder_Decode` + `ZOLNDecoder_CloseFile`, {decode_mib} MiB",
                 "DecodeModule", "DecodeFloor", "DecodeSndfile"))
table.append(row("`wavinfo`, full check of 2.5 GiB of sample data in a sparse file (floor: one fresh buffer "
                 "filled by `ZOLNDecoder_Decode`)", "WavinfoProgram", "WavinfoFloor", None))
window = {size: ns(f"TestFileWindow/{size}") / ns("TestFileFloor") for size in (2048, 4096)}
wavinfo_ratio = ns("WavinfoProgram") / ns("WavinfoFloor")
crc_mib = round(bench["MemoryScan"]["bytes_per_second"] * ns("MemoryScan") / 1e9 / 2**20)
def gib(name):
    return f"{bench[name]['bytes_per_second'] / 2**30:.2f} GiB/s"
crc = (f"CRC-32 on one thread, over the same {crc_mib} MiB: zlib's `crc32_z` (wavinfo's) {gib('Crc32Zlib')}, "
       f"the slicing-by-16 tables wavinfo used before {gib('Crc32Tables')}; one thread's scan of that memory "
       f"(memory speed): {gib('MemoryScan')}")
throughput = " · ".join(f"{name}: {bench[key_]['bytes_per_second'] / 2**30:.2f} GiB/s"
                        for name, key_ in (("module", "DecodeModule"), ("floor", "DecodeFloor"),
                                           ("libsndfile", "DecodeSndfile")))

with open(f"{out}/skip.dat", "w") as data:
    for i, size in enumerate(sizes):
        data.write(f'{i} "{size_label(size)}" {ns(f"SkipModule/{size}") / 1e3} {ns(f"SkipSndfile/{size}") / 1e3}\n')
subprocess.run(["gnuplot", "-e", f"""
set terminal pngcairo size 720,400 font ',10' noenhanced;
set output 'benchmarks/skip-cost.png';
set title 'ZOLNDecoder_TestFile: cost per file against the LIST body skipped ahead of fmt';
set xlabel 'LIST body size';
set ylabel 'µs per file (real time)';
set yrange [0:*]; set key right center; set grid ytics;
plot '{out}/skip.dat' using 1:3:xticlabels(2) with linespoints lw 2 pt 7 title 'WavDecoder',
     '' using 1:4 with linespoints lw 2 pt 5 title 'libsndfile sf_open + sf_close'
"""], check=True)

console = open(f"{out}/console.txt").read()
ratios = console[console.index("Ratios"):].rstrip()
doc = f"""# Benchmarks

Written by `sh scripts/benchmark.sh`, which builds and runs
[`bench/DecoderBench.cpp`](bench/DecoderBench.cpp). All cases run in one
process on the same files, made fresh in a temporary folder and read once
so that the page cache holds them.

- **Floor** for `ZOLNDecoder_TestFile`: `open`, one 44-byte `read`, `close`:
  the least any reader can do to look at a canonical header.
- **Floor** for a walk over empty chunks: `open`, a `read` of the whole
  file (256 MiB of zeros after the file header, every 8 bytes an empty
  chunk of id 0, then "fmt " and "data"), `close`.
- **Floor** for decoding: `open`, `lseek` to the first sample, a `read` loop
  of the same bytes into the same buffer, `close`. The buffer is written
  before timing starts, so no case pays page faults.
- Every figure is the median of five repetitions, interleaved at random
  with the other cases' repetitions.
- **libsndfile**: `sf_open` for reading and `sf_close`; for decoding also
  `sf_read_raw` of the same bytes.
- For a skipped LIST body the module is compared with itself on the same
  kind of file with an empty LIST: the ratio shows whether the cost grows
  with the body skipped. The LIST bodies are holes in sparse files.
- System calls are counted by wrappers around `open`, `read`, `lseek`,
  `fstat` and `close` that the benchmark puts in front of the C library.
- The reader takes the file through a window of 2 KiB on the caller's
  stack: one `read` holds a canonical header and most LIST chunks, it costs
  little more than a 44-byte read (in this run a 4 KiB one cost
  {window[4096]:.2f} times the floor, a 2 KiB one {window[2048]:.2f}), and the entry points'
  stack frames stay under one page, so the Windows DLL needs no stack probe
  from a C runtime.
- **Floor** for `wavinfo`'s full check: through this interface a host that
  wants every sample byte has them delivered into one buffer, so the floor
  is a host that allocates one fresh buffer of what the module reports and
  has one `ZOLNDecoder_Decode` fill it. `wavinfo` runs as a program on the
  same file (a data chunk stating 2.5 GiB, a hole in a sparse file, made for
  the run and removed after it; the module delivers as many of its bytes as
  a signed 32-bit length holds): its walk, the module's answers, the
  samples and their CRC-32. In this run it took {wavinfo_ratio:.2f} times the floor.
- Debian's Google Benchmark warns that it was built as DEBUG: that is the
  harness, whose per-iteration cost is the same for every case.

## Machine

{chr(10).join(machine)}

## Results

{chr(10).join(table)}

Decode throughput: {throughput}.

{crc}.

![Per-file cost against the size of the body skipped](benchmarks/skip-cost.png)

As the benchmark printed them:

```text
{ratios}
```
"""
open("BENCHMARKS.md", "w").write(doc)
print("wrote BENCHMARKS.md and benchmarks/skip-cost.png")
PYTHON
