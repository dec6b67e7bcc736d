// What only a POSIX system shows: FIFOs, the UTF-32 to UTF-8 path encoding,
// and the descriptor's own position.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>

#include "Cursor.h"
#include "support/DecoderTest.h"

namespace {

using testsupport::Canonical;
using testsupport::DecoderTest;
using testsupport::Samples;
using testsupport::Wide;

// The position of the descriptor that has `path` open, from /proc; -1 if
// none has.
long long PositionOfOpenFile(const std::string& path) {
    for (int fd = 0; fd < 1024; ++fd) {
        char target[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        if (length > 0 && std::string(target, static_cast<size_t>(length)) == path) {
            std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
            std::string key;
            long long position = -1;
            info >> key >> position;
            return key == "pos:" ? position : -1;
        }
    }
    return -1;
}

TEST_F(DecoderTest, FifoIsRefusedAtOnce) {
    const std::string fifo = PathOf("pipe.wav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::wstring path = Wide(fifo);
    auto calls =
        std::async(std::launch::async, [&] { return !Api().TestFile(path.c_str()) && !Api().OpenFile(path.c_str()); });
    if (calls.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Unblock the module so the suite can report rather than hang.
        const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        ADD_FAILURE() << "the module blocked on a FIFO";
        calls.wait();
        close(writer);
        return;
    }
    EXPECT_TRUE(calls.get());
}

// A FIFO that a writer has filled with a whole WAVE file is read as far as
// it goes, but cannot seek: it never becomes the current file.
TEST_F(DecoderTest, FilledFifoNeverOpens) {
    const std::string fifo = PathOf("filled.wav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);  // both ends, so neither blocks
    ASSERT_GE(writer, 0);
    const std::string wav = Canonical(1, 8000, 8, Samples(16)).Bytes();
    ASSERT_EQ(write(writer, wav.data(), wav.size()), static_cast<ssize_t>(wav.size()));
    const std::wstring path = Wide(fifo);
    EXPECT_FALSE(Api().OpenFile(path.c_str()));
    EXPECT_EQ(Api().CloseFile(), 0);
    close(writer);
}

// The FIFO row of the walk's differences: TestFile reads the header a
// writer has put there and accepts it, the walk refuses the FIFO by stat,
// and neither opens it. The FIFO holds two copies of a file one window
// long, one for each call that reads. Under a watchdog, in case a read
// waits.
TEST_F(DecoderTest, FilledFifoIsTestedButNotWalked) {
    const std::string fifo = PathOf("walked.wav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    const std::string wav = Canonical(1, 8000, 8, Samples(wavdecoder::kWindowSize - 44)).Bytes();
    ASSERT_EQ(wav.size(), wavdecoder::kWindowSize);
    for (int copy = 0; copy < 2; ++copy) {
        ASSERT_EQ(write(writer, wav.data(), wav.size()), static_cast<ssize_t>(wav.size()));
    }
    testsupport::Promptly("the calls on a filled FIFO",
                          [&] { EXPECT_TRUE(ExpectWalkAgrees(fifo, WalkDifference::NotRegularFile).accepted); });
    close(writer);
}

TEST_F(DecoderTest, DevicesAreRefused) {
    for (const char* device : {"/dev/zero", "/dev/null"}) {
        EXPECT_FALSE(ExpectWalkAgrees(device, WalkDifference::NotRegularFile).accepted) << device;
    }
}

TEST_F(DecoderTest, PathsThatCannotBeEncodedFail) {
    const std::wstring good = Wide(PathOf("a.wav"));
    testsupport::WriteFile(PathOf("a.wav"), Canonical(1, 8000, 8, Samples(4)));
    ASSERT_TRUE(Api().TestFile(good.c_str()));
    // Each bad code point inserted into the name, and a file created under
    // the bytes a lax encoder would make of it: only refusing the code point
    // keeps that file from being opened.
    struct Bad {
        wchar_t code;
        const char* laxBytes;
    };
    for (const Bad bad :
         {Bad{static_cast<wchar_t>(0xD800), "\xED\xA0\x80"}, Bad{static_cast<wchar_t>(0xDFFF), "\xED\xBF\xBF"},
          Bad{static_cast<wchar_t>(0x110000), "\xF4\x90\x80\x80"}, Bad{static_cast<wchar_t>(-1), "\xFF\xBF\xBF\xBF"}}) {
        SCOPED_TRACE(static_cast<uint32_t>(bad.code));
        testsupport::WriteFile(PathOf(std::string("a") + bad.laxBytes + ".wav"), Canonical(1, 8000, 8, Samples(4)));
        std::wstring path = good;
        path.insert(path.size() - 4, 1, bad.code);
        EXPECT_FALSE(Api().TestFile(path.c_str()));
        EXPECT_FALSE(Api().OpenFile(path.c_str()));
    }
    // Longer than any path the system takes: refused before it is tried.
    std::wstring longPath = good;
    longPath.insert(0, 5000, L'/');
    EXPECT_FALSE(Api().TestFile(longPath.c_str()));
    std::wstring longestAccepted = good;
    longestAccepted.insert(0, 4095 - good.size(), L'/');
    EXPECT_TRUE(Api().TestFile(longestAccepted.c_str())) << "4095 bytes and the terminator fit";
}

// A name that is not UTF-8 (Latin-1 "café", byte E9) reaches the module as
// Python's os.fsdecode gives it, with U+DCE9 for the byte (PEP 383), and
// wavinfo, given the bytes, decodes them so too.
TEST_F(DecoderTest, NameThatIsNotUtf8Opens) {
    const std::string path = PathOf("caf\xE9.wav");
    testsupport::WriteFile(path, Canonical(1, 8000, 8, Samples(4)));
    std::wstring wide = Wide(PathOf("caf"));
    wide += static_cast<wchar_t>(0xDCE9);
    wide += L".wav";
    EXPECT_TRUE(Api().TestFile(wide.c_str()));
    ASSERT_TRUE(Api().OpenFile(wide.c_str()));
    EXPECT_EQ(DecodeAll(16), Samples(4));
    EXPECT_NE(Api().CloseFile(), 0);

    int status = -1;
    const std::string output =
        testsupport::RunWavinfo({"--library", testsupport::LibraryUnderTest(), "--json", path}, &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("caf\\udce9.wav\", "), std::string::npos) << output;
    EXPECT_NE(output.find("\"accepted\": true, \"opened\": true"), std::string::npos) << output;

    // An overlong form of "." is two escaped bytes, not a dot: "a\xC0\xAEwav"
    // must not open a.wav.
    testsupport::WriteFile(PathOf("a.wav"), Canonical(1, 8000, 8, Samples(4)));
    testsupport::RunWavinfo({"--library", testsupport::LibraryUnderTest(), PathOf("a\xC0\xAEwav")}, &status);
    EXPECT_EQ(status, 1);
}

TEST_F(DecoderTest, TestFileLeavesTheCurrentPositionAlone) {
    const std::string current = PathOf("current.wav");
    testsupport::WriteFile(current, Canonical(1, 8000, 8, Samples(50)));
    ASSERT_TRUE(Api().OpenFile(Wide(current).c_str()));
    EXPECT_EQ(PositionOfOpenFile(current), 44) << "open leaves the file at its first sample";
    ASSERT_EQ(DecodeAll(10), Samples(10));
    ASSERT_EQ(PositionOfOpenFile(current), 54);
    EXPECT_TRUE(Api().TestFile(Wide(current).c_str()));
    EXPECT_EQ(PositionOfOpenFile(current), 54);
    EXPECT_NE(Api().CloseFile(), 0);
    EXPECT_EQ(PositionOfOpenFile(current), -1);
}

}  // namespace
