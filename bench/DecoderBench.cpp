// SPDX-License-Identifier: MIT
// WavDecoder against the floor (the fewest system calls that could do the
// job) and against libsndfile, on the same files in one run:
//   - per-file cost of ZOLNDecoder_TestFile over many canonical files, of
//     4,140 bytes and of 1,044 (shorter than the reader's window);
//   - the same with a "LIST" chunk of growing size ahead of "fmt ";
//   - ZOLNDecoder_TestFile on a file of 256 MiB of empty chunks (zeros) ahead
//     of "fmt ", against one plain read of the whole file;
//   - ZOLNDecoder_OpenFile and one ZOLNDecoder_Decode of a large data chunk;
//   - system calls per file, counted by wrappers around the C library's file
//     calls, which this program puts in front of every library's;
//   - the read of a canonical header through windows of 2 and 4 KiB, against
//     the floor's 44 bytes;
//   - wavinfo's full check of a sparse file with 2.5 GiB of sample data,
//     against a minimal host that has ZOLNDecoder_Decode fill one fresh
//     buffer with all the module delivers;
//   - CRC-32 throughput on one thread: zlib's crc32_z, which wavinfo uses,
//     against a slicing-by-16 table loop (what wavinfo used before), and
//     both against one thread's scan of the same memory.
// After the run it prints the ratios module/floor and libsndfile/module,
// wavinfo/floor and the CRCs' throughput.
//
//   DecoderBench [--quick] [--dir=DIR] [Google Benchmark flags]
// --quick makes few small files and runs each case briefly: CI runs it so,
// to show the program works. Nothing here asserts a timing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sndfile.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "WavDecoder.h"
#include "support/PlatformCalls.h"
#include "support/TestPlatform.h"
#include "support/WavBuilder.h"

namespace {

using testsupport::Fmt;
using testsupport::Join;
using testsupport::MakeTempDir;
using testsupport::RemoveTree;
using testsupport::Samples;
using testsupport::WavBuilder;
using testsupport::Wide;
using testsupport::WriteFile;

// ---- System call counting -------------------------------------------------

// The file calls the module and libsndfile make are counted by the suites'
// stand-ins for the C library's calls (support/PlatformCalls.h), which this
// program links in front of every library's: open, read, lseek, close and
// fstat in all their forms.
int64_t FileCalls() { return testsupport::PlatformCallsMade(); }

}  // namespace

namespace {

// ---- Files ----------------------------------------------------------------

struct Options {
    bool quick = false;
    std::string dir;
    bool madeDir = false;  // removed after the run only when made by it
};
Options options;

// A LIST size for files that have no LIST chunk at all.
constexpr int64_t kNoList = -1;

// 16-bit stereo at 44.1 kHz with `dataSize` sample bytes, the canonical
// layout, or with a LIST chunk of `listSize` bytes (a hole) ahead of "fmt ".
WavBuilder Wave(int64_t listSize, uint32_t dataSize) {
    WavBuilder wav;
    if (listSize != kNoList) {
        wav.Hole("LIST", static_cast<uint32_t>(listSize));
    }
    wav.Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("data", Samples(dataSize));
    return wav;
}

struct FileSet {
    std::vector<std::string> paths;
    std::vector<std::wstring> widePaths;
};

// `count` files with the given LIST size, made once per run and read once
// so that the page cache holds them.
const FileSet& Files(int64_t listSize, int count, uint32_t dataSize) {
    static std::map<std::pair<int64_t, uint32_t>, FileSet> sets;
    FileSet& set = sets[{listSize, dataSize}];
    if (set.paths.empty()) {
        const WavBuilder wav = Wave(listSize, dataSize);
        for (int i = 0; i < count; ++i) {
            char name[96];
            snprintf(name, sizeof name, "list%lld-data%u-%05d.wav", static_cast<long long>(listSize), dataSize, i);
            set.paths.push_back(Join(options.dir, name));
            set.widePaths.push_back(Wide(set.paths.back()));
            WriteFile(set.paths.back(), wav);
        }
        for (const std::wstring& path : set.widePaths) {
            ZOLNDecoder_TestFile(path.c_str());
        }
    }
    return set;
}

// "RIFF", a size, "WAVE", then `zeros` bytes of empty chunks with id 0 (a
// hole), then a format and a data chunk: every 8 bytes a header to step over.
struct WalkFile {
    std::string path;
    std::wstring widePath;
    uint64_t size = 0;
};

const WalkFile& EmptyChunks(uint64_t zeros) {
    static WalkFile file;
    if (file.path.empty()) {
        const std::string tail =
            "fmt " + testsupport::U32(16) + Fmt(1, 2, 44100, 16) + "data" + testsupport::U32(8) + Samples(8);
        file.path = Join(options.dir, "empty-chunks.wav");
        file.widePath = Wide(file.path);
        file.size = 12 + zeros + tail.size();
        WriteFile(file.path, {{0, "RIFF" + testsupport::U32(0) + "WAVE"}, {12 + zeros, tail}}, file.size);
        ZOLNDecoder_TestFile(file.widePath.c_str());
    }
    return file;
}

int CanonicalCount() { return options.quick ? 200 : 10000; }
uint64_t EmptyChunkBytes() { return options.quick ? (16u << 20) : (256u << 20); }
int SkipCount() { return options.quick ? 100 : 1000; }
uint32_t DecodeBytes() { return options.quick ? (16u << 20) : (256u << 20); }

void CountCalls(benchmark::State& state, int64_t callsAtStart) {
    state.counters["calls/file"] =
        benchmark::Counter(static_cast<double>(FileCalls() - callsAtStart), benchmark::Counter::kAvgIterations);
}

// ---- Per-file probing -----------------------------------------------------

// Canonical files for kNoList; otherwise files with a LIST chunk of that
// many bytes (a hole) ahead of "fmt ".
const FileSet& ProbedFiles(int64_t listSize) {
    return listSize == kNoList ? Files(kNoList, CanonicalCount(), 4096) : Files(listSize, SkipCount(), 4096);
}

// ZOLNDecoder_TestFile on each of the files in turn.
void TestEachFile(benchmark::State& state, const FileSet& files) {
    size_t next = 0;
    const int64_t calls = FileCalls();
    for (auto _ : state) {
        if (!ZOLNDecoder_TestFile(files.widePaths[next].c_str())) {
            state.SkipWithError("a file was refused");
            break;
        }
        next = next + 1 == files.widePaths.size() ? 0 : next + 1;
    }
    CountCalls(state, calls);
}

// The floor: what any reader must do to look at a canonical header, its 44
// bytes read at once; or, with `readSize`, what a reader that takes the
// header through a window of that size pays.
void ReadEachHeader(benchmark::State& state, const FileSet& files, size_t readSize = 44) {
    size_t next = 0;
    std::vector<char> header(readSize);
    const int64_t calls = FileCalls();
    for (auto _ : state) {
        const int fd = ::open(files.paths[next].c_str(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(::read(fd, header.data(), header.size()));
        ::close(fd);
        next = next + 1 == files.paths.size() ? 0 : next + 1;
    }
    CountCalls(state, calls);
}

void TestFileModule(benchmark::State& state, int64_t listSize) { TestEachFile(state, ProbedFiles(listSize)); }

void TestFileFloor(benchmark::State& state) { ReadEachHeader(state, ProbedFiles(kNoList)); }

void TestFileWindow(benchmark::State& state, size_t window) { ReadEachHeader(state, ProbedFiles(kNoList), window); }

void TestFileSndfile(benchmark::State& state, int64_t listSize) {
    const FileSet& files = ProbedFiles(listSize);
    size_t next = 0;
    const int64_t calls = FileCalls();
    for (auto _ : state) {
        SF_INFO info{};
        SNDFILE* file = sf_open(files.paths[next].c_str(), SFM_READ, &info);
        if (file == nullptr) {
            state.SkipWithError("libsndfile refused a file");
            break;
        }
        sf_close(file);
        next = next + 1 == files.paths.size() ? 0 : next + 1;
    }
    CountCalls(state, calls);
}

// ---- Files shorter than the window ----------------------------------------

// Canonical files of 1,044 bytes, shorter than the reader's window: the
// first read returns the whole file and must be the only one.
const FileSet& ShortFiles() { return Files(kNoList, CanonicalCount(), 1000); }

void ShortFileModule(benchmark::State& state) { TestEachFile(state, ShortFiles()); }

void ShortFileFloor(benchmark::State& state) { ReadEachHeader(state, ShortFiles()); }

// ---- A walk over empty chunks ---------------------------------------------

// What the floors do: read() until the buffer is full or the file ends.
void ReadAll(int fd, std::vector<char>& buffer) {
    size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t got = ::read(fd, buffer.data() + done, buffer.size() - done);
        if (got <= 0) {
            break;
        }
        done += static_cast<size_t>(got);
    }
}

void WalkModule(benchmark::State& state) {
    const WalkFile& file = EmptyChunks(EmptyChunkBytes());
    const int64_t calls = FileCalls();
    for (auto _ : state) {
        if (!ZOLNDecoder_TestFile(file.widePath.c_str())) {
            state.SkipWithError("the file was refused");
            break;
        }
    }
    CountCalls(state, calls);
}

// The floor: the whole file read once, in one read() where the system allows.
void WalkFloor(benchmark::State& state) {
    const WalkFile& file = EmptyChunks(EmptyChunkBytes());
    static std::vector<char> buffer(file.size, 1);
    const int64_t calls = FileCalls();
    for (auto _ : state) {
        const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
        ReadAll(fd, buffer);
        ::close(fd);
        benchmark::ClobberMemory();
    }
    CountCalls(state, calls);
}

// ---- Decoding -------------------------------------------------------------

// A buffer written once before timing, so that no case pays page faults.
std::vector<char>& Buffer() {
    static std::vector<char> buffer(DecodeBytes(), 1);
    return buffer;
}

void DecodeModule(benchmark::State& state) {
    const FileSet& files = Files(kNoList, 1, DecodeBytes());
    std::vector<char>& buffer = Buffer();
    const auto length = static_cast<int32_t>(buffer.size());
    const int64_t calls = FileCalls();
    for (auto _ : state) {
        if (!ZOLNDecoder_OpenFile(files.widePaths[0].c_str()) || ZOLNDecoder_Decode(buffer.data(), length) != length) {
            state.SkipWithError("decode failed");
            break;
        }
        ZOLNDecoder_CloseFile();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
    CountCalls(state, calls);
}

// The floor: a read() loop of the same bytes into the same buffer.
void DecodeFloor(benchmark::State& state) {
    const FileSet& files = Files(kNoList, 1, DecodeBytes());
    std::vector<char>& buffer = Buffer();
    for (auto _ : state) {
        const int fd = ::open(files.paths[0].c_str(), O_RDONLY | O_CLOEXEC);
        ::lseek(fd, 44, SEEK_SET);
        ReadAll(fd, buffer);
        ::close(fd);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buffer.size()));
}

void DecodeSndfile(benchmark::State& state) {
    const FileSet& files = Files(kNoList, 1, DecodeBytes());
    std::vector<char>& buffer = Buffer();
    for (auto _ : state) {
        SF_INFO info{};
        SNDFILE* file = sf_open(files.paths[0].c_str(), SFM_READ, &info);
        if (file == nullptr || sf_read_raw(file, buffer.data(), static_cast<sf_count_t>(buffer.size())) !=
                                   static_cast<sf_count_t>(buffer.size())) {
            state.SkipWithError("libsndfile failed");
            break;
        }
        sf_close(file);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(buffer.size()));
}

// ---- wavinfo on a long recording --------------------------------------------

// 16-bit stereo whose data chunk states 2.5 GiB, all of it a hole in a
// sparse file (read as zeros): more than the module delivers, which is
// 0x7FFFFFFF bytes at most. In the quick mode 64 MiB.
uint64_t LongDataBytes() { return options.quick ? (64u << 20) : 0xA0000000u; }

const std::string& LongRecording() {
    static std::string path;
    if (path.empty()) {
        path = Join(options.dir, "long-recording.wav");
        const auto data = static_cast<uint32_t>(LongDataBytes());
        const std::string header = "RIFF" + testsupport::U32(36 + data) + "WAVE" + "fmt " + testsupport::U32(16) +
                                   Fmt(1, 2, 44100, 16) + "data" + testsupport::U32(data);
        WriteFile(path, {{0, header}}, header.size() + data);
        // Read once, so that the page cache holds it as it holds the others.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        std::vector<char> chunk(1 << 20);
        while (::read(fd, chunk.data(), chunk.size()) > 0) {
        }
        ::close(fd);
    }
    return path;
}

// The floor of a full check through this interface: a host that wants
// every byte must have them delivered into one buffer, so it allocates one
// fresh buffer of what the module reports and has ZOLNDecoder_Decode fill it.
void WavinfoFloor(benchmark::State& state) {
    const std::wstring path = Wide(LongRecording());
    for (auto _ : state) {
        if (!ZOLNDecoder_OpenFile(path.c_str())) {
            state.SkipWithError("the file did not open");
            break;
        }
        const int32_t bytes =
            ZOLNDecoder_GetSampleLength() * ZOLNDecoder_GetChannel() * ((ZOLNDecoder_GetBit() + 7) / 8);
        char* buffer = static_cast<char*>(malloc(static_cast<size_t>(bytes)));
        const int32_t got = buffer == nullptr ? -1 : ZOLNDecoder_Decode(buffer, bytes);
        ZOLNDecoder_CloseFile();
        benchmark::DoNotOptimize(buffer);
        free(buffer);
        if (got != bytes) {
            state.SkipWithError("the samples were not delivered");
            break;
        }
    }
}

// wavinfo as a user runs it, on the same file: its walk, the module's
// answers, the samples into one buffer and their CRC-32.
void WavinfoProgram(benchmark::State& state) {
    const std::string& path = LongRecording();
    for (auto _ : state) {
        int status = -1;
        const std::string output =
            testsupport::RunWavinfo({"--library", testsupport::LibraryUnderTest(), path}, &status);
        if (output.find("  crc32        ") == std::string::npos) {
            state.SkipWithError(("wavinfo gave no CRC: " + output).c_str());
            break;
        }
    }
}

// ---- wavinfo on many odd-sized chunks ---------------------------------------

// Chunks of a 1-byte body and its pad byte, or of a 2-byte body, ahead of an
// extensible "fmt " (which the module refuses, so that the report and
// --rewrite read the file by RIFF's rules) and "data": each odd body is a
// fork of two readings, which wavinfo judges once each. 300,000 of them,
// in the quick mode 10,000.
size_t ManyChunks() { return options.quick ? 10000 : 300000; }

const std::string& ChunkFile(bool odd) {
    static std::string paths[2];
    std::string& path = paths[odd];
    if (path.empty()) {
        path = Join(options.dir, odd ? "odd-chunks.wav" : "even-chunks.wav");
        std::string chunks;
        for (size_t i = 0; i < ManyChunks(); ++i) {
            chunks += odd ? std::string("JUNK\1\0\0\0x\0", 10) : std::string("JUNK\2\0\0\0xy", 10);
        }
        WriteFile(
            path,
            WavBuilder().Raw(chunks).Chunk("fmt ", testsupport::FmtExtensible(1, 8000, 8)).Chunk("data", Samples(8)));
    }
    return path;
}

// wavinfo's report of the file (argument 0) or its --rewrite (1), of the
// file of odd (range 1) or even chunks.
void WavinfoChunks(benchmark::State& state) {
    const bool rewrite = state.range(0) != 0;
    const std::string& path = ChunkFile(state.range(1) != 0);
    const std::string out = Join(options.dir, "chunks-pcm.wav");
    for (auto _ : state) {
        ::unlink(out.c_str());
        int status = -1;
        std::vector<std::string> arguments = {"--library", testsupport::LibraryUnderTest()};
        if (rewrite) {
            arguments.insert(arguments.end(), {"--rewrite", out});
        }
        arguments.push_back(path);
        const std::string output = testsupport::RunWavinfo(arguments, &status);
        if (status != (rewrite ? 0 : 1)) {
            state.SkipWithError(("wavinfo did not answer as it should: " + output).c_str());
            break;
        }
    }
    ::unlink(out.c_str());
}

// ---- CRC-32 throughput ----------------------------------------------------------

size_t CrcBytes() { return options.quick ? (16u << 20) : (256u << 20); }

// Bytes that are not all zeros, written once before timing.
const std::vector<unsigned char>& CrcInput() {
    static std::vector<unsigned char> bytes;
    if (bytes.empty()) {
        bytes.resize(CrcBytes());
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
        }
    }
    return bytes;
}

// zlib's CRC-32, as wavinfo computes it.
void Crc32Zlib(benchmark::State& state) {
    const std::vector<unsigned char>& bytes = CrcInput();
    for (auto _ : state) {
        benchmark::DoNotOptimize(crc32_z(0, bytes.data(), bytes.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

// The same CRC through tables, sixteen bytes a step (slicing-by-16), as
// wavinfo computed it before it used zlib: kept here for the comparison.
class SlicingBy16 {
public:
    SlicingBy16() {
        for (uint32_t byte = 0; byte < 256; ++byte) {
            uint32_t crc = byte;
            for (int bit = 0; bit < 8; ++bit) {
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            }
            table_[0][byte] = crc;
        }
        for (uint32_t byte = 0; byte < 256; ++byte) {
            for (int k = 1; k < 16; ++k) {
                table_[k][byte] = (table_[k - 1][byte] >> 8) ^ table_[0][table_[k - 1][byte] & 0xFFu];
            }
        }
    }

    // The loop as it was, written out: sixteen independent look-ups a step.
    uint32_t Crc(const unsigned char* in, size_t count) const {
        uint32_t crc = 0xFFFFFFFFu;
        for (; count >= 16; in += 16, count -= 16) {
            const uint32_t a = Le32(in) ^ crc;
            const uint32_t b = Le32(in + 4);
            const uint32_t c = Le32(in + 8);
            const uint32_t d = Le32(in + 12);
            crc = Look(15, a, 0) ^ Look(14, a, 8) ^ Look(13, a, 16) ^ Look(12, a, 24) ^ Look(11, b, 0) ^
                  Look(10, b, 8) ^ Look(9, b, 16) ^ Look(8, b, 24) ^ Look(7, c, 0) ^ Look(6, c, 8) ^ Look(5, c, 16) ^
                  Look(4, c, 24) ^ Look(3, d, 0) ^ Look(2, d, 8) ^ Look(1, d, 16) ^ Look(0, d, 24);
        }
        for (; count > 0; ++in, --count) {
            crc = (crc >> 8) ^ table_[0][(crc ^ *in) & 0xFFu];
        }
        return ~crc;
    }

private:
    static uint32_t Le32(const unsigned char* bytes) {
        return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
    }
    uint32_t Look(int k, uint32_t word, int shift) const { return table_[k][(word >> shift) & 0xFFu]; }

    uint32_t table_[16][256];
};

void Crc32Tables(benchmark::State& state) {
    static const SlicingBy16 tables;
    const std::vector<unsigned char>& bytes = CrcInput();
    if (tables.Crc(bytes.data(), bytes.size()) != crc32_z(0, bytes.data(), bytes.size())) {
        state.SkipWithError("the table CRC is not zlib's");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(tables.Crc(bytes.data(), bytes.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

// Memory speed: one thread's scan of the same bytes (memchr for a byte the
// pattern never holds, the C library's vector loop).
void MemoryScan(benchmark::State& state) {
    std::vector<unsigned char> bytes = CrcInput();
    std::replace(bytes.begin(), bytes.end(), static_cast<unsigned char>(0xFF), static_cast<unsigned char>(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(memchr(bytes.data(), 0xFF, bytes.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

// ---- Ratios ---------------------------------------------------------------

// The console report, then the ratios of each module case to the floor (for
// a skipped body: to the same files with an empty LIST, which shows whether
// the cost grows with the body) and of libsndfile to the module.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    // The median of the repetitions where there are several, else the one run.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!run.error_occurred && (median || run.run_type == Run::RT_Iteration)) {
                const std::string& args = run.run_name.args;
                times_[run.run_name.function_name + (args.empty() ? "" : "/" + args)] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        printf("\nRatios (real time per iteration)\n");
        Ratio("TestFile, canonical", "TestFileModule", "TestFileFloor", "TestFileSndfile");
        Ratio("TestFile, canonical, 1,044 bytes", "ShortFileModule", "ShortFileFloor", "");
        for (const auto& [name, time] : times_) {
            const std::string prefix = "SkipModule/";
            if (name.rfind(prefix, 0) == 0 && name != "SkipModule/0") {
                const std::string size = name.substr(prefix.size());
                Ratio(("TestFile, LIST of " + size + " bytes").c_str(), name, "SkipModule/0", "SkipSndfile/" + size);
            }
        }
        Ratio("OpenFile + Decode", "DecodeModule", "DecodeFloor", "DecodeSndfile");
        Ratio("TestFile, empty chunks", "WalkModule", "WalkFloor", "");
        WavinfoRatios();
    }

private:
    // CrcBytes() in `ms` milliseconds (the unit of these cases).
    static double GibPerSecond(double ms) { return static_cast<double>(CrcBytes()) / (ms / 1e3) / (1u << 30); }

    void WavinfoRatios() {
        for (const char* window : {"TestFileWindow/2048", "TestFileWindow/4096"}) {
            const auto w = times_.find(window);
            const auto f = times_.find("TestFileFloor");
            if (w != times_.end() && f != times_.end()) {
                printf("  %-32s window/floor %5.2f\n", window, w->second / f->second);
            }
        }
        const auto program = times_.find("WavinfoProgram");
        const auto floor = times_.find("WavinfoFloor");
        if (program != times_.end() && floor != times_.end()) {
            printf("  %-32s wavinfo/floor %5.2f   (%.2f s against %.2f s)\n", "wavinfo, long recording",
                   program->second / floor->second, program->second / 1e3, floor->second / 1e3);
        }
        for (const auto& [what, name] :
             {std::pair<const char*, const char*>{"report", "WavinfoChunks/0"}, {"rewrite", "WavinfoChunks/1"}}) {
            const auto odd = times_.find(std::string(name) + "/1");
            const auto even = times_.find(std::string(name) + "/0");
            if (odd != times_.end() && even != times_.end()) {
                printf("  %-32s odd/even %5.2f   (%.3f s against %.3f s)\n",
                       (std::string("wavinfo ") + what + ", " + std::to_string(ManyChunks()) + " chunks").c_str(),
                       odd->second / even->second, odd->second / 1e3, even->second / 1e3);
            }
        }
        const auto scan = times_.find("MemoryScan");
        for (const char* crc : {"Crc32Zlib", "Crc32Tables"}) {
            const auto c = times_.find(crc);
            if (c != times_.end() && scan != times_.end()) {
                printf("  %-32s %6.2f GiB/s   memory scan %6.2f GiB/s   crc/scan %5.2f\n", crc, GibPerSecond(c->second),
                       GibPerSecond(scan->second), scan->second / c->second);
            }
        }
    }

    void Ratio(const char* what, const std::string& module, const std::string& floor, const std::string& peer) {
        const auto m = times_.find(module);
        const auto f = times_.find(floor);
        const auto p = times_.find(peer);
        if (m == times_.end() || f == times_.end()) {
            return;
        }
        printf("  %-32s module/%s %5.2f", what, floor == "SkipModule/0" ? "empty-LIST" : "floor",
               m->second / f->second);
        if (p != times_.end()) {
            printf("   libsndfile/module %6.2f", p->second / m->second);
        }
        printf("\n");
    }

    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (strcmp(argv[i], "--quick") == 0) {
            options.quick = true;
        } else if (strncmp(argv[i], "--dir=", 6) == 0) {
            options.dir = argv[i] + 6;
        } else {
            rest.push_back(argv[i]);
        }
    }
    if (options.dir.empty()) {
        options.dir = MakeTempDir();
        options.madeDir = true;
    }

    // Five repetitions in a full run, of which the medians are reported:
    // a machine shared with others is noisy.
    const int repetitions = options.quick ? 1 : 5;
    const auto perFile = [&](benchmark::internal::Benchmark* run) {
        run->MinTime(options.quick ? 0.01 : 0.5)->Repetitions(repetitions)->ReportAggregatesOnly(!options.quick);
    };
    perFile(benchmark::RegisterBenchmark("TestFileModule", TestFileModule, kNoList));
    perFile(benchmark::RegisterBenchmark("TestFileFloor", TestFileFloor));
    perFile(benchmark::RegisterBenchmark("TestFileSndfile", TestFileSndfile, kNoList));
    for (const size_t window : {2048, 4096}) {
        perFile(
            benchmark::RegisterBenchmark(("TestFileWindow/" + std::to_string(window)).c_str(), TestFileWindow, window));
    }
    perFile(benchmark::RegisterBenchmark("ShortFileModule", ShortFileModule));
    perFile(benchmark::RegisterBenchmark("ShortFileFloor", ShortFileFloor));
    const std::vector<int64_t> listSizes = options.quick
                                               ? std::vector<int64_t>{0, 1 << 20}
                                               : std::vector<int64_t>{0, 4 << 10, 1 << 20, 16 << 20, 64 << 20};
    for (const int64_t size : listSizes) {
        const std::string suffix = "/" + std::to_string(size);
        perFile(benchmark::RegisterBenchmark(("SkipModule" + suffix).c_str(), TestFileModule, size));
        perFile(benchmark::RegisterBenchmark(("SkipSndfile" + suffix).c_str(), TestFileSndfile, size));
    }
    // Cases of milliseconds and more, by real time: `minTime` seconds of
    // them per repetition, or one iteration where that is 0.
    const auto timed = [&](benchmark::internal::Benchmark* run, double minTime) {
        run->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(repetitions)
            ->ReportAggregatesOnly(!options.quick);
        if (minTime > 0) {
            run->MinTime(options.quick ? 0.01 : minTime);
        } else {
            run->Iterations(1);
        }
    };
    for (auto* run :
         {benchmark::RegisterBenchmark("WalkModule", WalkModule), benchmark::RegisterBenchmark("WalkFloor", WalkFloor),
          benchmark::RegisterBenchmark("DecodeModule", DecodeModule),
          benchmark::RegisterBenchmark("DecodeFloor", DecodeFloor),
          benchmark::RegisterBenchmark("DecodeSndfile", DecodeSndfile)}) {
        timed(run, 1.0);
    }
    // The long recording: one iteration per repetition, each a second or two.
    timed(benchmark::RegisterBenchmark("WavinfoFloor", WavinfoFloor), 0);
    timed(benchmark::RegisterBenchmark("WavinfoProgram", WavinfoProgram), 0);
    timed(benchmark::RegisterBenchmark("WavinfoChunks", WavinfoChunks)->ArgsProduct({{0, 1}, {0, 1}}), 0.5);
    timed(benchmark::RegisterBenchmark("Crc32Zlib", Crc32Zlib), 0.5);
    timed(benchmark::RegisterBenchmark("Crc32Tables", Crc32Tables), 0.5);
    timed(benchmark::RegisterBenchmark("MemoryScan", MemoryScan), 0.5);

    // Every file is made before any case runs, and written back to disk, so
    // that no case shares its time with the writing of another's files.
    Files(kNoList, CanonicalCount(), 4096);
    ShortFiles();
    for (const int64_t size : listSizes) {
        Files(size, SkipCount(), 4096);
    }
    Files(kNoList, 1, DecodeBytes());
    EmptyChunks(EmptyChunkBytes());
    LongRecording();
    ChunkFile(true);
    ChunkFile(false);
    CrcInput();
    sync();

    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // The long recording is removed even from a folder given with --dir.
    ::unlink(LongRecording().c_str());
    if (options.madeDir) {
        RemoveTree(options.dir);
    }
    return 0;
}
