// SPDX-License-Identifier: MIT
// What only a POSIX system shows: FIFOs, the UTF-32 to UTF-8 path encoding,
// and the descriptor's own position.
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "Cursor.h"
#include "support/DecoderTest.h"

namespace {

using testsupport::Canonical;
using testsupport::DecoderTest;
using testsupport::Promptly;
using testsupport::Samples;
using testsupport::Wide;

// The descriptor that has `path` open, from /proc; -1 if none has.
int DescriptorOf(const std::string& path) {
    for (int fd = 0; fd < 1024; ++fd) {
        char target[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        if (length > 0 && std::string(target, static_cast<size_t>(length)) == path) {
            return fd;
        }
    }
    return -1;
}

// Its position, from /proc; -1 if no descriptor has it open.
long long PositionOfOpenFile(const std::string& path) {
    const int fd = DescriptorOf(path);
    if (fd < 0) {
        return -1;
    }
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(fd));
    std::string key;
    long long position = -1;
    info >> key >> position;
    return key == "pos:" ? position : -1;
}

// What could block (a FIFO without a writer, one whose writer has put less
// than a window there, a terminal with nothing typed) runs under a watchdog
// of its own: a blocking open or read ends the program with a message that
// names it, and each case's own descriptors are closed before anything is
// checked.

TEST_F(DecoderTest, FifoIsRefusedAtOnce) {
    const std::string fifo = PathOf("pipe.wav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::wstring path = Wide(fifo);
    bool tested = true;
    bool opened = true;
    Promptly("the calls on a FIFO with no writer", [&] {
        tested = Api().TestFile(path.c_str());
        opened = Api().OpenFile(path.c_str());
    });
    EXPECT_FALSE(tested);
    EXPECT_FALSE(opened);
}

// A FIFO that a writer has filled with a whole WAVE file is read as far as
// it goes, but cannot seek: it never becomes the current file.
TEST_F(DecoderTest, FilledFifoNeverOpens) {
    const std::string fifo = PathOf("filled.wav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);  // both ends, so neither blocks
    ASSERT_GE(writer, 0);
    const std::string wav = Canonical(1, 8000, 8, Samples(16)).Bytes();
    const ssize_t written = write(writer, wav.data(), wav.size());
    const std::wstring path = Wide(fifo);
    bool opened = true;
    int32_t closed = -1;
    Promptly("the calls on a filled FIFO", [&] {
        opened = Api().OpenFile(path.c_str());
        closed = Api().CloseFile();
    });
    close(writer);
    ASSERT_EQ(written, static_cast<ssize_t>(wav.size()));
    EXPECT_FALSE(opened);
    EXPECT_EQ(closed, 0);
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
    bool accepted = false;
    Promptly("the calls on a filled FIFO",
             [&] { accepted = ExpectWalkAgrees(fifo, WalkDifference::NotRegularFile).accepted; });
    close(writer);
    EXPECT_TRUE(accepted);
}

// Devices are read like files and refused for what they hold; a terminal
// with nothing typed (a pseudo-terminal's other end) delivers nothing at
// once instead of waiting for input.
TEST_F(DecoderTest, DevicesAreRefused) {
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    const char* name = grantpt(terminal) == 0 && unlockpt(terminal) == 0 ? ptsname(terminal) : nullptr;
    const std::wstring pseudoTerminal = Wide(name != nullptr ? name : "");
    int refused = 0;
    Promptly("the calls on devices", [&] {
        // wavinfo's walk refuses a device unread: the difference it lists.
        for (const char* device : {"/dev/zero", "/dev/null"}) {
            refused += !ExpectWalkAgrees(device, WalkDifference::NotRegularFile).accepted;
        }
        refused += !Api().TestFile(pseudoTerminal.c_str());
        refused += !Api().OpenFile(pseudoTerminal.c_str());
    });
    close(terminal);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(refused, 4);
}

// Code points that name no byte: surrogates but the escaped bytes (among
// them U+DC00 to U+DC7F, which a lax encoder would turn into ASCII, "/" and
// the terminator included) and code points past U+10FFFF. Each is put
// before and after the name of a file that opens, and a file is created
// under each name a lax encoder would make of it: only refusing the code
// point keeps that file from being opened.
TEST_F(DecoderTest, PathsThatCannotBeEncodedFail) {
    const std::string dir = PathOf("");
    testsupport::WriteFile(dir + "a.wav", Canonical(1, 8000, 8, Samples(4)));
    ASSERT_TRUE(Api().TestFile(Wide(dir + "a.wav").c_str()));
    struct Bad {
        wchar_t code;
        std::string laxBytes;
    };
    std::vector<Bad> bad = {{static_cast<wchar_t>(0xD800), "\xED\xA0\x80"},
                            {static_cast<wchar_t>(0xDBFF), "\xED\xAF\xBF"},
                            {static_cast<wchar_t>(0xDFFF), "\xED\xBF\xBF"},
                            {static_cast<wchar_t>(0x110000), "\xF4\x90\x80\x80"},
                            {static_cast<wchar_t>(-1), "\xFF\xBF\xBF\xBF"}};
    for (int byte = 0; byte < 0x80; ++byte) {
        bad.push_back({static_cast<wchar_t>(0xDC00 + byte), std::string(1, static_cast<char>(byte))});
    }
    int wrong = 0;
    for (const Bad& b : bad) {
        for (const std::string& lax : {b.laxBytes + "a.wav", "a.wav" + b.laxBytes}) {
            if (lax.find_first_of(std::string("/\0", 2)) == std::string::npos) {
                testsupport::WriteFile(dir + lax, Canonical(1, 8000, 8, Samples(4)));
            }
        }
        for (const std::wstring& path : {Wide(dir) + b.code + L"a.wav", Wide(dir + "a.wav") + b.code}) {
            wrong += Api().TestFile(path.c_str());
            wrong += Api().OpenFile(path.c_str());
        }
    }
    EXPECT_EQ(wrong, 0) << "paths with a code point that names no byte opened";
}

// Every byte from 80 to FF, escaped as U+DC80 to U+DCFF, names the file
// whose name holds that byte.
TEST_F(DecoderTest, EveryEscapedByteOpensItsFile) {
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        testsupport::WriteFile(PathOf(std::string(1, static_cast<char>(byte)) + ".wav"),
                               Canonical(1, 8000, 8, Samples(4)));
        const std::wstring path = Wide(PathOf("")) + static_cast<wchar_t>(0xDC00 + byte) + L".wav";
        EXPECT_TRUE(Api().TestFile(path.c_str())) << "byte " << byte;
    }
}

// The encoder has PATH_MAX bytes, the terminator among them: a path of
// PATH_MAX - 1 bytes as UTF-8 opens; one of PATH_MAX or PATH_MAX + 1 is
// refused before a byte is written past the buffer (which AddressSanitizer
// would report), whatever the width of the last character. Leading slashes
// pad each path to its length. Longer paths still are refused at once.
TEST_F(DecoderTest, PathsAtTheEncodersCapacity) {
    for (const char* last : {"a", "\xC3\xA4", "\xE9\x9F\xB3", "\xF0\x9F\x8E\xB5"}) {
        const std::string path = PathOf(std::string("edge-") + last);
        testsupport::WriteFile(path, Canonical(1, 8000, 8, Samples(4)));
        for (const size_t length : {PATH_MAX - 1, PATH_MAX, PATH_MAX + 1, 5 * PATH_MAX}) {
            SCOPED_TRACE(path + " padded to " + std::to_string(length) + " bytes");
            const std::wstring padded = Wide(std::string(length - path.size(), '/') + path);
            EXPECT_EQ(Api().TestFile(padded.c_str()), length < PATH_MAX);
        }
    }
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

// While current, the module's descriptor is close-on-exec: a child the
// host starts does not inherit it. Once CloseFile has closed it, the number
// is the host's again (the next open gets it), and neither a second
// CloseFile nor a Decode may touch the host's file behind it.
TEST_F(DecoderTest, ClosedDescriptorIsLeftToTheHost) {
    const std::string current = PathOf("current.wav");
    const std::string hosts = PathOf("hosts.wav");
    testsupport::WriteFile(current, Canonical(1, 8000, 8, Samples(8)));
    testsupport::WriteFile(hosts, Canonical(1, 8000, 8, Samples(8)));
    ASSERT_TRUE(Api().OpenFile(Wide(current).c_str()));
    const int module = DescriptorOf(current);
    ASSERT_GE(module, 0);
    EXPECT_NE(fcntl(module, F_GETFD) & FD_CLOEXEC, 0) << "close-on-exec";
    EXPECT_NE(Api().CloseFile(), 0);

    const int host = open(hosts.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(host, module) << "the lowest free number, given back";
    ASSERT_EQ(lseek(host, 3, SEEK_SET), 3);
    std::string buffer(16, 'k');
    const int32_t decoded = Api().Decode(buffer.data(), 16);
    const int32_t closed = Api().CloseFile();
    const bool stillOpen = fcntl(host, F_GETFD) != -1;
    const off_t position = lseek(host, 0, SEEK_CUR);
    close(host);
    EXPECT_EQ(decoded, 0);
    EXPECT_EQ(buffer, std::string(16, 'k'));
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(stillOpen) << "the host's file was closed";
    EXPECT_EQ(position, 3) << "the host's file was moved";
}

}  // namespace
