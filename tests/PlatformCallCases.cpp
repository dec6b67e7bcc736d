// The module's platform calls, seen from the C library's side: this program
// puts its own open, read, lseek and close (and their 64-bit forms: all that
// the library's image check lets it import) in front of the C library's, and
// the library under test, loaded at run time, binds to them. Armed on the
// calling thread, they count every call the module makes and can make any
// one of them fail, by its index in the sequence, whatever the sequence is.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Cursor.h"
#include "support/DecoderTest.h"

namespace {

enum class Call { Open, Read, Seek, Close };

// What the stand-ins do on the thread that armed them.
struct Trace {
    bool armed = false;
    int calls = 0;    // module calls since armed
    int failAt = -1;  // the index of the call to fail, -1 for none
    Call failed = Call::Open;
    bool failedAtEnd = false;  // a read where the file had nothing left
    int reads = 0;
    int seeks = 0;
};
thread_local Trace trace;

// The C library's own functions, looked up once when the program loads: a
// lookup later could allocate inside a case that counts allocations.
template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
struct RealCalls {
    int (*open64)(const char*, int, ...) = Next<int (*)(const char*, int, ...)>("open64");
    ssize_t (*read)(int, void*, size_t) = Next<ssize_t (*)(int, void*, size_t)>("read");
    off_t (*lseek)(int, off_t, int) = Next<off_t (*)(int, off_t, int)>("lseek");
    off64_t (*lseek64)(int, off64_t, int) = Next<off64_t (*)(int, off64_t, int)>("lseek64");
    int (*close)(int) = Next<int (*)(int)>("close");
};
const RealCalls& Real() {
    static const RealCalls calls;
    return calls;
}
[[maybe_unused]] const RealCalls& resolvedAtLoad = Real();

// Counts the call; true when it is the one to fail (errno is then set).
bool Fails(Call call, int fd = -1) {
    if (!trace.armed) {
        return false;
    }
    trace.reads += call == Call::Read;
    trace.seeks += call == Call::Seek;
    if (trace.calls++ != trace.failAt) {
        return false;
    }
    trace.failed = call;
    struct stat file {};
    trace.failedAtEnd = call == Call::Read && fstat(fd, &file) == 0 && Real().lseek(fd, 0, SEEK_CUR) >= file.st_size;
    errno = call == Call::Open ? EACCES : call == Call::Seek ? EINVAL : EIO;
    return true;
}

}  // namespace

extern "C" {
// open is open64 with the large-file flag left to the caller, which only
// matters on 32-bit systems, where every open here may take it.
int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
    va_end(arguments);
    return Fails(Call::Open) ? -1 : Real().open64(path, flags, mode);
}
int open(const char* path, int flags, ...) __attribute__((alias("open64")));
ssize_t read(int fd, void* buffer, size_t count) { return Fails(Call::Read, fd) ? -1 : Real().read(fd, buffer, count); }
off_t lseek(int fd, off_t offset, int whence) { return Fails(Call::Seek) ? -1 : Real().lseek(fd, offset, whence); }
off64_t lseek64(int fd, off64_t offset, int whence) {
    return Fails(Call::Seek) ? -1 : Real().lseek64(fd, offset, whence);
}
// A failed close still releases the descriptor, as Linux's does.
int close(int fd) {
    const bool fails = Fails(Call::Close);
    const int result = Real().close(fd);
    return fails ? -1 : result;
}
}

namespace {

using testsupport::DecoderTest;
using testsupport::Fmt;
using testsupport::Piece;
using testsupport::Promptly;
using testsupport::Samples;
using testsupport::U32;
using testsupport::WavBuilder;
using testsupport::Wide;

constexpr uint32_t kWindow = wavdecoder::kWindowSize;
const std::string kSixteen = Samples(16);

// Counts (and fails) the module calls made while it lives.
class Armed {
public:
    explicit Armed(int failAt = -1) { trace = Trace{true, 0, failAt}; }
    ~Armed() { trace.armed = false; }
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;
};

// A file, and bytes at `trapAt` that a walk would take for chunks if it
// went on reading from where the platform stands after a failed forward
// move: a PCM format of another rate and a data chunk of other bytes.
struct Shape {
    const char* name;
    WavBuilder wav;
    uint64_t trapAt;  // 0: no trap
    bool opens;
};

const std::string kTrap = "fmt " + U32(16) + Fmt(1, 1, 11025, 8) + "data" + U32(16) + std::string(16, 'T');

// A canonical file; one whose walk skips past the first window (the trap
// where that window ends); one whose data lies past 2 GiB (the trap in the
// hole); one whose format is accepted but that has no data chunk, so that
// OpenFile closes it again.
std::vector<Shape> Shapes() {
    return {
        {"Canonical", WavBuilder().Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("data", kSixteen), 0, true},
        {"SkipPastWindow",
         WavBuilder()
             .Chunk("JUNK", std::string(3 * kWindow, 'j'))
             .Chunk("fmt ", Fmt(1, 2, 44100, 16))
             .Chunk("data", kSixteen),
         kWindow, true},
        {"DataPast2GiB",
         WavBuilder().Chunk("fmt ", Fmt(1, 2, 44100, 16)).Hole("JUNK", 0x80000010u).Chunk("data", kSixteen), kWindow,
         true},
        {"NoData", WavBuilder().Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("LIST", std::string(3 * kWindow, 'l')), 0,
         false},
    };
}

// What a host sees of one session on a file: test, open, frame count, two
// decodes (the second after the first has moved the file on), close.
struct Session {
    bool tested = false;
    bool opened = false;
    int32_t frames = 0;
    int32_t firstCount = 0;
    std::string first;  // the whole buffer, 'k' where nothing was written
    int32_t secondCount = 0;
    std::string second;
    int32_t closed = 0;
};

bool operator==(const Session& a, const Session& b) {
    return a.tested == b.tested && a.opened == b.opened && a.frames == b.frames && a.firstCount == b.firstCount &&
           a.first == b.first && a.secondCount == b.secondCount && a.second == b.second && a.closed == b.closed;
}

std::ostream& operator<<(std::ostream& os, const Session& s) {
    return os << "test " << s.tested << ", open " << s.opened << ", frames " << s.frames << ", decode " << s.firstCount
              << " then " << s.secondCount << ", close " << s.closed;
}

enum Step { kTest, kOpen, kFrames, kFirstDecode, kSecondDecode, kClose, kSteps };

class PlatformCalls : public DecoderTest {
protected:
    // Runs a session with the `failAt`-th call failing; `stepOfCall` gets,
    // for every call made, the step that made it.
    Session Run(const std::wstring& path, int failAt, std::vector<Step>* stepOfCall) const {
        Session s;
        std::string buffer(32, 'k');
        Armed armed(failAt);
        auto step = [&](Step which, auto call) {
            call();
            stepOfCall->resize(static_cast<size_t>(trace.calls), which);
        };
        step(kTest, [&] { s.tested = Api().TestFile(path.c_str()); });
        step(kOpen, [&] { s.opened = Api().OpenFile(path.c_str()); });
        step(kFrames, [&] { s.frames = Api().GetSampleLength(); });
        step(kFirstDecode, [&] { s.firstCount = Api().Decode(buffer.data(), 6); });
        s.first = buffer;
        buffer.assign(32, 'k');
        step(kSecondDecode, [&] { s.secondCount = Api().Decode(buffer.data(), 32); });
        s.second = buffer;
        step(kClose, [&] { s.closed = Api().CloseFile(); });
        return s;
    }

    std::wstring WriteShape(const Shape& shape) const {
        std::vector<Piece> pieces = shape.wav.Pieces();
        if (shape.trapAt != 0) {
            pieces.push_back({shape.trapAt, kTrap});
        }
        testsupport::WriteFile(PathOf("shape.wav"), pieces, shape.wav.Size());
        return Wide(PathOf("shape.wav"));
    }
};

// What the session must give when the call that `step` made fails: that
// entry point refuses or answers 0 and writes nothing, and so do those
// that depend on a current file. A close that fails after TestFile has
// judged the file leaves its answer as it was. (A read that fails where
// the file has nothing left may also be taken for its end: the caller
// then has every byte it could get.)
Session Expected(const Session& clean, Step step, Call failed) {
    const std::string untouched(32, 'k');
    Session s = clean;
    if (step == kTest && failed != Call::Close) {
        s.tested = false;
    }
    if (step == kOpen) {
        s.opened = false;
        s.frames = -1;  // not compared: the module keeps whatever was there
    }
    if (step == kOpen || step == kFirstDecode) {
        s.firstCount = 0;
        s.first = untouched;
    }
    if (step == kOpen || step == kSecondDecode) {
        s.secondCount = 0;
        s.second = untouched;
    }
    if (step == kOpen || step == kClose) {
        s.closed = 0;
    }
    return s;
}

const char* Name(Call call) {
    static const char* const names[] = {"open", "read", "lseek", "close"};
    return names[static_cast<int>(call)];
}

TEST_F(PlatformCalls, EachCallThatFailsIsAFailure) {
    const char* steps[kSteps] = {"TestFile", "OpenFile", "GetSampleLength", "Decode", "second Decode", "CloseFile"};
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        const std::wstring path = WriteShape(shape);
        const int handles = testsupport::OpenHandleCount();
        Promptly("the sessions with a failing call", [&] {
            std::vector<Step> stepOfCall;
            const Session clean = Run(path, -1, &stepOfCall);
            ASSERT_EQ(clean.opened, shape.opens);
            for (int failAt = 0; failAt < static_cast<int>(stepOfCall.size()); ++failAt) {
                std::vector<Step> unused;
                Session got = Run(path, failAt, &unused);
                ASSERT_GT(trace.calls, failAt) << "the same calls as the clean session";
                const Step step = stepOfCall[static_cast<size_t>(failAt)];
                SCOPED_TRACE(std::string(Name(trace.failed)) + " #" + std::to_string(failAt) + " in " + steps[step]);
                Session expected = trace.failedAtEnd && got == clean ? clean : Expected(clean, step, trace.failed);
                if (expected.frames < 0) {
                    got.frames = -1;
                }
                EXPECT_EQ(got, expected);
                EXPECT_EQ(got.first, expected.first) << "no byte from elsewhere";
                EXPECT_EQ(got.second, expected.second) << "no byte from elsewhere";
                EXPECT_EQ(testsupport::OpenHandleCount(), handles) << "descriptors left open";
                EXPECT_EQ(Run(path, -1, &unused), clean) << "and then everything works again";
            }
        });
    }
}

// The cost of a walk over 16 MiB of empty chunks (zeros after the file
// header, each 8 bytes an empty chunk of id 0), counted in platform calls:
// the file is read once, a window at a time, so that the reads and moves
// each entry point makes stay within the file's size over the window's,
// with a few for the end of the file and the moves to the data. A smaller
// read per refill, or a read per header and a move per body, exceeds it.
TEST_F(PlatformCalls, WalkCostsAReadPerWindow) {
    constexpr uint64_t kZeros = 16u << 20;
    const std::string tail = "fmt " + U32(16) + Fmt(1, 2, 44100, 16) + "data" + U32(8) + Samples(8);
    const uint64_t size = 12 + kZeros + tail.size();
    testsupport::WriteFile(PathOf("zeros.wav"), {{0, "RIFF" + U32(0) + "WAVE"}, {12 + kZeros, tail}}, size);
    const std::wstring path = Wide(PathOf("zeros.wav"));
    const int bound = static_cast<int>(size / kWindow) + 4;
    Promptly("the walks over empty chunks", [&] {
        {
            Armed armed;
            EXPECT_TRUE(Api().TestFile(path.c_str()));
            EXPECT_LE(trace.reads + trace.seeks, bound) << trace.reads << " reads, " << trace.seeks << " moves";
        }
        Armed armed;
        ASSERT_TRUE(Api().OpenFile(path.c_str()));
        EXPECT_EQ(DecodeAll(64), Samples(8));
        EXPECT_NE(Api().CloseFile(), 0);
        EXPECT_LE(trace.reads + trace.seeks, bound + 2) << trace.reads << " reads, " << trace.seeks << " moves";
    });
}

}  // namespace
