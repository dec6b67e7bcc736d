/* SPDX-License-Identifier: MIT */
// What the test suites need of the operating system, one source per
// platform, so that the same table of cases runs natively and under Wine.
#ifndef WAVDECODER_TESTS_TESTPLATFORM_H
#define WAVDECODER_TESTS_TESTPLATFORM_H

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include "WavBuilder.h"

namespace testsupport {

// Paths are UTF-8 in the tests and become the module's wchar_t strings
// (UTF-32 on Linux, UTF-16 on Windows) through Wide().
std::wstring Wide(const std::string& utf8);

// A new, empty folder of its own, and its removal with all it holds.
std::string MakeTempDir();
void RemoveTree(const std::string& dir);
std::string Join(const std::string& dir, const std::string& name);

// Writes the pieces at their offsets and sets the file's length, leaving the
// rest as holes.
void WriteFile(const std::string& path, const std::vector<Piece>& pieces, uint64_t size);
void WriteFile(const std::string& path, const WavBuilder& wav);
// A file's bytes, through any link; nothing where no file is there (a link
// to nothing included) or it cannot be read.
std::optional<std::string> ReadBytes(const std::string& path);
bool FileExists(const std::string& path);
void CloneFile(const std::string& from, const std::string& to);

// Open files the process holds now: on POSIX descriptors of any kind (the
// test machinery holds none); on Windows its handles whose type is File.
int OpenHandleCount();

// Heap allocations the calling thread has made so far (malloc and its
// family, operator new included), or -1 where this build cannot count them
// (Windows).
int64_t HeapAllocations();

// Blocks in use in the process's heaps now, freed or not by whoever took
// them: what a leak leaves behind, though not an allocation freed again.
// Windows only (where HeapAllocations cannot count); -1 elsewhere.
int64_t HeapBlocksHeld();

// A writable buffer of `size` bytes whose last byte is directly followed by
// an inaccessible page: a write one byte past it faults.
class GuardedBuffer {
public:
    explicit GuardedBuffer(size_t size);
    ~GuardedBuffer();
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;
    char* data() const { return data_; }

private:
    void* mapping_ = nullptr;
    size_t mappingSize_ = 0;
    char* data_ = nullptr;
};

// Run-time loading, as a host does it.
void* LoadModule(const std::string& path);
void* ModuleSymbol(void* module, const char* name);
void UnloadModule(void* module);

// The library under test, as built next to the suites.
std::string LibraryUnderTest();

// Which wavinfo a run runs: the one that ships, or the tests' own build of
// it, wavinfo-seam, which acts at a point of the run as the environment's
// WAVINFO_SEAM says (host/WavSeam.c).
enum class WavinfoBuild { Shipped, Seam };

// Runs the host program wavinfo, as built with the suites, with `arguments`
// (UTF-8), and returns what it wrote on standard output (and on standard
// error too, interleaved, with `withErrors`); `status` gets its exit status.
std::string RunWavinfo(const std::vector<std::string>& arguments, int* status, bool withErrors = false,
                       WavinfoBuild build = WavinfoBuild::Shipped);

// Ends the wavinfo that RunWavinfo waits for, if one runs: a case that the
// watchdog ends leaves no program of its own behind, still holding the
// output that CTest waits on. Safe to call from any thread.
void EndRunningWavinfo();

}  // namespace testsupport

#endif
