// SPDX-License-Identifier: MIT
// The file layer's promises to the reader, checked on each platform's own
// layer: the same results whether they come from the Windows kernel or from
// the POSIX calls beneath it. The stand-ins for the platform's file calls
// (support/PlatformCalls.h; on Windows bound into this program's own
// imports) also show what no regular file does: a read that delivers fewer
// bytes than asked before the end, or on POSIX one that a signal interrupts
// (EINTR).
#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>

#include <string>

#include "FileLayer.h"
#include "support/PlatformCalls.h"
#include "support/TestPlatform.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

using testsupport::Wide;
using wavdecoder::FileClose;
using wavdecoder::FileHandle;
using wavdecoder::FileMoveTo;
using wavdecoder::FileOpen;
using wavdecoder::FileRead;
using wavdecoder::kBadPosition;
using wavdecoder::kNoFile;

class FileLayer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::BindStandIns(nullptr)) << "the stand-ins bound into this program's imports";
        dir_ = testsupport::MakeTempDir();
        testsupport::WriteFile(Path("ten"), {{0, "0123456789"}}, 10);
        file_ = FileOpen(Wide(Path("ten")).c_str());
        ASSERT_NE(file_, kNoFile);
    }
    void TearDown() override {
        if (file_ != kNoFile) {
            EXPECT_TRUE(FileClose(file_));
        }
        testsupport::RemoveTree(dir_);
    }
    std::string Path(const std::string& name) const { return testsupport::Join(dir_, name); }
    // Up to `capacity` bytes, of which at least `needed` unless the file ends.
    std::string Read(uint32_t capacity, uint32_t needed) const { return ReadFrom(file_, capacity, needed); }
    std::string Read(uint32_t count) const { return Read(count, count); }
    static std::string ReadFrom(FileHandle file, uint32_t capacity, uint32_t needed) {
        std::string out(capacity, '\0');
        out.resize(FileRead(file, out.data(), capacity, needed));
        return out;
    }

    std::string dir_;
    FileHandle file_ = kNoFile;
};

TEST_F(FileLayer, MissingFilesDoNotOpenAndFoldersReadNothing) {
    EXPECT_EQ(FileOpen(Wide(Path("missing")).c_str()), kNoFile);
    EXPECT_FALSE(testsupport::FileExists(Path("missing"))) << "opening never creates";
    const FileHandle folder = FileOpen(Wide(dir_).c_str());
#ifdef _WIN32
    EXPECT_EQ(folder, kNoFile);
#else
    // POSIX opens a folder read-only; its first read fails and reports 0.
    ASSERT_NE(folder, kNoFile);
    EXPECT_EQ(ReadFrom(folder, 12, 12), "");
    EXPECT_TRUE(FileClose(folder));
#endif
}

TEST_F(FileLayer, ReadsAdvanceAndStopAtTheEnd) {
    EXPECT_EQ(Read(4), "0123");
    EXPECT_EQ(Read(100), "456789") << "short at the end of the file";
    EXPECT_EQ(Read(1), "") << "nothing at the end";
}

// A caller that needs fewer bytes than it has room for gets at least those,
// and never more than the room.
TEST_F(FileLayer, ReadsDeliverWhatIsNeededWithinTheRoom) {
    const std::string first = Read(6, 2);
    ASSERT_GE(first.size(), 2u);
    ASSERT_LE(first.size(), 6u);
    EXPECT_EQ(first, std::string("012345").substr(0, first.size()));
    EXPECT_EQ(Read(2), std::string("0123456789").substr(first.size(), 2)) << "the position advanced by the count";
}

TEST_F(FileLayer, MovesAreToAbsolutePositions) {
    ASSERT_TRUE(FileMoveTo(file_, 7));
    EXPECT_EQ(Read(2), "78");
    ASSERT_TRUE(FileMoveTo(file_, 3)) << "backwards";
    EXPECT_EQ(Read(2), "34");
    ASSERT_TRUE(FileMoveTo(file_, 0));
    EXPECT_EQ(Read(1), "0");
    EXPECT_TRUE(FileMoveTo(file_, 100)) << "past the end";
    EXPECT_EQ(Read(4), "");
}

// A sparse file of 4 GiB with marks on both sides of 2 GiB and just below
// 0xFFFFFFFF: a position past 2 GiB is reached exactly, and the one that no
// move can report fails.
TEST_F(FileLayer, MovesReachEveryThirtyTwoBitPosition) {
    const std::string big = Path("big");
    testsupport::WriteFile(big, {{0x7FFFFFFEu, "abcd"}, {0xFFFFFFFAu, "wxyz"}}, 0x100000000ull);
    const FileHandle file = FileOpen(Wide(big).c_str());
    ASSERT_NE(file, kNoFile);
    struct Mark {
        uint32_t position;
        const char* bytes;
    };
    for (const Mark mark : {Mark{0x7FFFFFFFu, "bcd"}, Mark{0x80000000u, "cd"}, Mark{0xFFFFFFFBu, "xyz"},
                            Mark{0x7FFFFFFEu, "abcd"}, Mark{0xFFFFFFFAu, "wxyz"}}) {
        SCOPED_TRACE(mark.position);
        ASSERT_TRUE(FileMoveTo(file, mark.position));
        EXPECT_EQ(ReadFrom(file, 4, 4), std::string(mark.bytes).append(4 - strlen(mark.bytes), '\0'));
    }
    EXPECT_FALSE(FileMoveTo(file, kBadPosition));
    EXPECT_TRUE(FileClose(file));
}

// A handle value that no call of this process can be given while the case
// runs, so that closing it meets what a second close of a handle meets when
// nobody has taken its value since: a free entry of the table. The value a
// close frees is not such a one: it is the lowest free, which the next
// handle or descriptor that any thread makes takes (under Wine the
// watchdog's thread, woken as the case starts, made its semaphores there
// between the two closes, and the second close then closed one of them).
// Windows keeps at most 2^24 handles a process, values 4 to 2^26 (Wine
// fewer); Linux no descriptor at INT_MAX, above the largest table it allows
// (fs.nr_open), whatever the limits are raised to.
#ifdef _WIN32
constexpr FileHandle kNeverGivenOut = FileHandle{1} << 28;
#else
constexpr FileHandle kNeverGivenOut = INT_MAX;
#endif

TEST_F(FileLayer, ClosingTwiceFails) {
    EXPECT_TRUE(FileClose(file_));
    file_ = kNoFile;
    EXPECT_FALSE(FileClose(kNeverGivenOut)) << "a handle that is not open, as a closed one is";
    // The kernel's own reason: no such handle, not a refusal of another kind.
#ifdef _WIN32
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
#else
    EXPECT_EQ(errno, EBADF);
#endif
    EXPECT_EQ(ReadFrom(kNoFile, 4, 4), "");
    EXPECT_FALSE(FileMoveTo(kNoFile, 0));
}

using testsupport::ArmedCalls;
using testsupport::CallTrace;
using testsupport::PlatformCall;

int Reads() { return ArmedCalls::Seen().Count(PlatformCall::Read); }

#ifndef _WIN32

// The fortified forms, which a build with _FORTIFY_SOURCE may call.
extern "C" int __open_2(const char* path, int flags);
extern "C" int __open64_2(const char* path, int flags);
extern "C" ssize_t __read_chk(int fd, void* buffer, size_t count, size_t bufferSize);

// Every form of the calls that the library's image check lets it import
// reaches the stand-ins, and through them the file: a form without a
// stand-in would go to the C library unseen.
TEST_F(FileLayer, EveryFormOfTheFileCallsIsSeen) {
    const std::string path = Path("ten");
    const ArmedCalls armed;
    int fds[] = {open(path.c_str(), O_RDONLY), open64(path.c_str(), O_RDONLY), __open_2(path.c_str(), O_RDONLY),
                 __open64_2(path.c_str(), O_RDONLY)};
    char bytes[4] = {};
    EXPECT_EQ(read(fds[0], bytes, 2), 2);
    EXPECT_EQ(__read_chk(fds[1], bytes + 2, 2, 2), 2);
    EXPECT_EQ(lseek(fds[2], 3, SEEK_SET), 3);
    EXPECT_EQ(lseek64(fds[3], 5, SEEK_SET), 5);
    for (const int fd : fds) {
        EXPECT_GE(fd, 0);
        EXPECT_EQ(close(fd), 0);
    }
    EXPECT_EQ(std::string(bytes, 4), "0101");
    EXPECT_EQ(ArmedCalls::Seen().Count(PlatformCall::Open), 4);
    EXPECT_EQ(ArmedCalls::Seen().Count(PlatformCall::Read), 2);
    EXPECT_EQ(ArmedCalls::Seen().Count(PlatformCall::Seek), 2);
    EXPECT_EQ(ArmedCalls::Seen().Count(PlatformCall::Close), 4);
    EXPECT_EQ(ArmedCalls::Seen().bytesRead, 4u);
}

TEST_F(FileLayer, InterruptedReadsAreTakenUpAgain) {
    const ArmedCalls reads(CallTrace::ShortReads(3, 0));
    EXPECT_EQ(Read(8), "01234567");
    EXPECT_EQ(ArmedCalls::Seen().interruptions, 0) << "every interruption was met";
    EXPECT_EQ(Reads(), 4);
}
#endif

TEST_F(FileLayer, ShortReadsAreContinuedToTheNeededCount) {
    const ArmedCalls reads(CallTrace::ShortReads(0, 3));
    EXPECT_EQ(Read(8), "01234567");
    EXPECT_EQ(Reads(), 3) << "reads of 3, 3 and 2 bytes";
    EXPECT_EQ(Read(8), "89") << "and to the end of the file, no further";
    EXPECT_EQ(Read(8, 4), "") << "nothing after the end";
    EXPECT_EQ(ArmedCalls::Seen().bytesRead, 10u);
}

TEST_F(FileLayer, ShortReadsStopOnceTheNeededBytesAreThere) {
    const ArmedCalls reads(CallTrace::ShortReads(0, 3));
    EXPECT_EQ(Read(8, 4), "012345") << "two reads of 3 bytes";
    EXPECT_EQ(Reads(), 2);
}

// The whole of a file shorter than the room, but not than what is needed,
// in one read: none follows to find the end of the file.
TEST_F(FileLayer, AFileShorterThanTheRoomCostsOneRead) {
    const ArmedCalls reads;
    EXPECT_EQ(Read(2048, 8), "0123456789");
    EXPECT_EQ(Reads(), 1);
    EXPECT_EQ(ArmedCalls::Seen().bytesRead, 10u) << "the read the stand-ins saw delivered the file";
}

// A read that fails after a short one: the count is of the bytes that
// arrived before it, and no read follows.
TEST_F(FileLayer, AFailedReadEndsTheReadWithTheBytesBeforeIt) {
    CallTrace plan = CallTrace::ShortReads(0, 3);
    plan.failAt = 1;
    const ArmedCalls reads(plan);
    EXPECT_EQ(Read(8), "012");
    EXPECT_TRUE(ArmedCalls::Seen().didFail);
    EXPECT_EQ(Reads(), 2);
}

}  // namespace
