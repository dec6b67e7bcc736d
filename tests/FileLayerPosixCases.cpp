// What no regular file shows: a read that a signal interrupts (EINTR) or that
// delivers fewer bytes than asked before the end. Both are injected by a
// read() that this program puts in front of the C library's, which the POSIX
// layer must then call again until the count is met or the file ends.
#include <dlfcn.h>
#include <errno.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include "FileLayer.h"
#include "support/TestPlatform.h"

namespace {

std::atomic<int> interruptionsLeft{0};  // reads to fail with EINTR first
std::atomic<size_t> largestRead{0};     // 0: reads as asked

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    static const auto real = reinterpret_cast<ssize_t (*)(int, void*, size_t)>(dlsym(RTLD_NEXT, "read"));
    if (interruptionsLeft > 0) {
        --interruptionsLeft;
        errno = EINTR;
        return -1;
    }
    const size_t largest = largestRead;
    return real(fd, buffer, largest != 0 && count > largest ? largest : count);
}

namespace {

using wavdecoder::FileClose;
using wavdecoder::FileHandle;
using wavdecoder::FileOpen;
using wavdecoder::FileRead;

class InjectedReads : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testsupport::MakeTempDir();
        const std::string path = testsupport::Join(dir_, "ten");
        testsupport::WriteFile(path, {{0, "0123456789"}}, 10);
        file_ = FileOpen(testsupport::Wide(path).c_str());
        ASSERT_NE(file_, wavdecoder::kNoFile);
    }
    void TearDown() override {
        interruptionsLeft = 0;
        largestRead = 0;
        FileClose(file_);
        testsupport::RemoveTree(dir_);
    }
    std::string Read(uint32_t count) const {
        std::string out(count, '\0');
        out.resize(FileRead(file_, out.data(), count));
        return out;
    }

    std::string dir_;
    FileHandle file_ = wavdecoder::kNoFile;
};

TEST_F(InjectedReads, InterruptedReadsAreTakenUpAgain) {
    interruptionsLeft = 3;
    EXPECT_EQ(Read(8), "01234567");
    EXPECT_EQ(interruptionsLeft, 0);
}

TEST_F(InjectedReads, ShortReadsAreContinuedToTheCount) {
    largestRead = 3;
    EXPECT_EQ(Read(8), "01234567");
    EXPECT_EQ(Read(8), "89") << "and to the end of the file, no further";
}

}  // namespace
