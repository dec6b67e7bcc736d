// SPDX-License-Identifier: MIT
// Hostile files and hostile callers: walks over very many chunks, files cut
// anywhere, buffers with nothing writable after them, and long runs that
// must leave nothing behind. Every call here must also return promptly, so
// each case runs under a watchdog. (Huge stated sizes are rows of the file
// table, which runs under one too.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/DecoderTest.h"

namespace {

using testsupport::Canonical;
using testsupport::DecoderTest;
using testsupport::Fmt;
using testsupport::GuardedBuffer;
using testsupport::Promptly;
using testsupport::Samples;
using testsupport::U32;
using testsupport::WavBuilder;
using testsupport::Wide;

const std::string kEight = Samples(8);

TEST_F(DecoderTest, HundredThousandEmptyChunksAreWalked) {
    constexpr int kChunks = 100000;
    std::string empties;
    for (int i = 0; i < kChunks; ++i) {
        empties += std::string("JUNK\0\0\0\0", 8);
    }
    const std::wstring path =
        Write("empties.wav", WavBuilder().Raw(empties).Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("data", kEight));
    Promptly("the walk over 100,000 chunks", [&] {
        EXPECT_TRUE(Api().TestFile(path.c_str()));
        ASSERT_TRUE(Api().OpenFile(path.c_str()));
        EXPECT_EQ(DecodeAll(64), kEight);
        EXPECT_NE(Api().CloseFile(), 0);
    });
}

// 256 MiB of zeros after the file header is 32 million empty chunks of id
// 0, each to be stepped over, and then the format and the data. (What the
// walk costs is counted in platform calls natively, in
// PlatformCallCases.cpp; the watchdog here only guards against a hang.)
TEST_F(DecoderTest, QuarterGibibyteOfEmptyChunksIsWalked) {
    constexpr uint64_t kZeros = 256u << 20;
    const std::string tail = "fmt " + U32(16) + Fmt(1, 2, 44100, 16) + "data" + U32(8) + kEight;
    const std::string path = PathOf("zeros.wav");
    testsupport::WriteFile(path, {{0, "RIFF" + U32(0) + "WAVE"}, {12 + kZeros, tail}}, 12 + kZeros + tail.size());
    const std::wstring wide = Wide(path);
    // Two walks, each a step with its bound afresh: 0.65 s each here
    // natively while other builds ran (as long under Wine, whose walk is
    // the module's own arithmetic; twice as long under qemu).
    Promptly(
        "the walk over 256 MiB of empty chunks",
        [&] {
            EXPECT_TRUE(Api().TestFile(wide.c_str()));
            testsupport::StillGoing();
            ASSERT_TRUE(Api().OpenFile(wide.c_str()));
            EXPECT_EQ(DecodeAll(64), kEight);
            EXPECT_NE(Api().CloseFile(), 0);
        },
        testsupport::Seconds(1.5));
}

// A canonical file cut at every length from 0 to whole. The format passes
// once the tag's low byte is in (byte 21: the record is zeroed before the
// read, and PCM's high byte is 0); the file opens once the data chunk's header
// is whole (byte 44), and then delivers what is left of the samples.
TEST_F(DecoderTest, FileCutAtEveryByte) {
    const std::string samples = Samples(16);
    const std::string whole = Canonical(1, 8000, 8, samples).Bytes();
    Promptly("the cut files", [&] {
        for (size_t cut = 0; cut <= whole.size(); ++cut) {
            SCOPED_TRACE("cut at " + std::to_string(cut));
            const std::wstring path = Write("cut.wav", WavBuilder::Bare().Raw(whole.substr(0, cut)));
            EXPECT_EQ(Api().TestFile(path.c_str()), cut >= 21);
            ASSERT_EQ(Api().OpenFile(path.c_str()), cut >= 44);
            if (cut >= 36) {
                EXPECT_EQ(Api().GetFrequency(), 8000);
                EXPECT_EQ(Api().GetBit(), 8);
            }
            if (cut >= 44) {
                EXPECT_EQ(Api().GetSampleLength(), 16) << "the stated size stands";
                EXPECT_EQ(DecodeAll(64), samples.substr(0, cut - 44));
                EXPECT_NE(Api().CloseFile(), 0);
            }
        }
    });
}

// Decode with `length` exactly the buffer's size, the buffer's last byte
// directly before an inaccessible page: one byte too many faults.
TEST_F(DecoderTest, DecodeStaysInsideAGuardedBuffer) {
    struct Sizes {
        int32_t buffer;
        uint32_t data;
    };
    for (const Sizes s : {Sizes{1000, 999}, Sizes{1000, 1000}, Sizes{1000, 1001}, Sizes{4096, 100}, Sizes{4096, 4096},
                          Sizes{4096, 5000}, Sizes{1, 0xFFFFFFFFu}}) {
        SCOPED_TRACE(std::to_string(s.buffer) + "-byte buffer, " + std::to_string(s.data) + " data bytes");
        const std::string samples = Samples(std::min<uint32_t>(s.data, 8192));
        const std::wstring path =
            Write("guard.wav", WavBuilder().Chunk("fmt ", Fmt(1, 1, 8000, 8)).Chunk("data", samples, s.data));
        GuardedBuffer buffer(static_cast<size_t>(s.buffer));
        Promptly("the decode into a guarded buffer", [&] {
            ASSERT_TRUE(Api().OpenFile(path.c_str()));
            const int32_t got = Api().Decode(buffer.data(), s.buffer);
            EXPECT_NE(Api().CloseFile(), 0);
            ASSERT_EQ(got, std::min<int64_t>(s.buffer, static_cast<int64_t>(samples.size())));
            EXPECT_EQ(std::string(buffer.data(), static_cast<size_t>(got)),
                      samples.substr(0, static_cast<size_t>(got)));
        });
    }
}

// Long runs over the paths a host takes, good files and bad: nothing may be
// left open and nothing allocated, however often they are taken. The soak
// runs longest of all the cases (18 s under Wine on an idle machine, 30 to
// 48 s on a loaded one), so the bound is each cycle's own: a call in it
// that hangs or spins is caught as soon as in any other case.
TEST_F(DecoderTest, SoakLeavesNoHandleAndAllocatesNothing) {
    constexpr int kCycles = 100000;
    const std::string samples = Samples(256);
    const std::wstring good = Write("good.wav", Canonical(2, 48000, 16, samples));
    const std::vector<std::wstring> failures = {
        Wide(PathOf("missing.wav")),
        Wide(PathOf("")),
        Write("not-riff.wav", WavBuilder("RIFX", "WAVE").Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("data", kEight)),
        Write("float.wav", WavBuilder().Chunk("fmt ", Fmt(3, 2, 44100, 32)).Chunk("data", kEight)),
        Write("no-format.wav", WavBuilder().Chunk("data", kEight)),
        Write("no-data.wav", WavBuilder().Chunk("fmt ", Fmt(1, 2, 44100, 16))),
        Write("torn.wav", WavBuilder().Raw("fmt ")),
        Write("beyond.wav",
              WavBuilder().Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("JUNK", "", 0xFFFFFFF8u).Chunk("data", kEight)),
    };
    std::string buffer(samples.size(), '\0');
    const int handles = testsupport::OpenHandleCount();
    int64_t allocations = 0;
    bool blocksCounted = false;
    int64_t blocksLeft = 0;
    int wrong = 0;
    Promptly("the soak", [&] {
        // Each path once before the count of held blocks starts: what
        // the system keeps after a first use (Wine's caches of paths and
        // handles) is not the module's.
        wrong += !Api().OpenFile(good.c_str()) || Api().CloseFile() == 0;
        for (const std::wstring& failure : failures) {
            wrong += Api().OpenFile(failure.c_str());
        }
        const int64_t blocksBefore = testsupport::HeapBlocksHeld();
        const int64_t before = testsupport::HeapAllocations();
        for (int i = 0; i < kCycles; ++i) {
            testsupport::StillGoing();
            wrong += !Api().OpenFile(good.c_str());
            wrong += Api().Decode(buffer.data(), static_cast<int32_t>(buffer.size())) != 256;
            wrong += Api().CloseFile() == 0;
        }
        for (int i = 0; i < kCycles; ++i) {
            testsupport::StillGoing();
            wrong += Api().OpenFile(failures[static_cast<size_t>(i) % failures.size()].c_str());
        }
        allocations = before < 0 ? -1 : testsupport::HeapAllocations() - before;
        blocksCounted = blocksBefore >= 0;
        blocksLeft = blocksCounted ? testsupport::HeapBlocksHeld() - blocksBefore : 0;
    });
    // Natively every allocation is counted; on Windows only what stays
    // allocated is seen. Wine keeps a few blocks of its own that come and go
    // (up to 3 seen), so the soak must leave fewer blocks than it takes its
    // least-taken path: a block left on every call of any one path leaves
    // at least that many.
    EXPECT_TRUE(allocations >= 0 || blocksCounted) << "neither count is there";
    if (allocations >= 0) {
        EXPECT_EQ(allocations, 0) << "heap allocations during the soak";
    }
    if (blocksCounted) {
        EXPECT_LT(blocksLeft, kCycles / static_cast<int64_t>(failures.size()))
            << "heap blocks left allocated by the soak";
    }
    EXPECT_EQ(wrong, 0) << "calls that gave the wrong answer";
    EXPECT_EQ(buffer, samples);
    EXPECT_EQ(testsupport::OpenHandleCount(), handles);
}

}  // namespace
