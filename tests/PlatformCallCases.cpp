// SPDX-License-Identifier: MIT
// The module's platform calls, seen from the system's side: this program
// links the stand-ins of support/PlatformCalls.h. On POSIX they are every
// file call the library's image check lets it import, and the library under
// test, loaded at run time, binds to them; on Windows each case binds the
// loaded DLL's imports of the four kernel calls to them, so that the DLL's
// own code meets them. Armed on the calling thread, they count every call
// the module makes, can make any one of them fail (or a move land
// elsewhere) by its index in the sequence, whatever the sequence is, and
// can interrupt or cut short its reads. Each case also checks that the
// calls it expects were seen: a module that reached the kernel another way
// would pass a bound from above unseen.
#include <algorithm>
#include <string>
#include <vector>

#include "Cursor.h"
#include "support/DecoderTest.h"
#include "support/PlatformCalls.h"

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

using testsupport::ArmedCalls;
using testsupport::CallTrace;
using testsupport::PlatformCall;

const CallTrace& Seen() { return ArmedCalls::Seen(); }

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
    void SetUp() override {
        DecoderTest::SetUp();
        ASSERT_TRUE(testsupport::BindStandIns(Module())) << "the stand-ins bound into the library's imports";
    }

    // Runs a session under `plan`; `stepOfCall` gets, for every call made,
    // the step that made it, and `calls` (if given) what each step's calls
    // did.
    Session Run(const std::wstring& path, const CallTrace& plan, std::vector<Step>* stepOfCall,
                std::vector<CallTrace>* calls = nullptr) const {
        Session s;
        std::string buffer(32, 'k');
        const ArmedCalls armed(plan);
        auto step = [&](Step which, auto call) {
            const CallTrace before = Seen();
            call();
            stepOfCall->resize(static_cast<size_t>(Seen().calls), which);
            if (calls != nullptr) {
                calls->push_back(Seen().Since(before));
            }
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
Session Expected(const Session& clean, Step step, PlatformCall failed) {
    const std::string untouched(32, 'k');
    Session s = clean;
    if (step == kTest && failed != PlatformCall::Close) {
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

// The calls each step of a clean session must be seen to make: TestFile
// opens, reads and closes; OpenFile opens and reads, and then either moves
// to the first sample byte and keeps the file or closes it; each Decode
// moves there and reads what it delivers; CloseFile closes what OpenFile
// kept; GetSampleLength calls nothing. A module that reached the kernel
// some other way shows up here as a call not seen.
void ExpectCallsSeen(const Session& clean, const std::vector<CallTrace>& calls) {
    ASSERT_EQ(calls.size(), static_cast<size_t>(kSteps));
    const bool open = clean.opened;
    struct Row {
        Step step;
        int opens, closes;
        int readsAtLeast, seeksAtLeast;
        uint64_t bytesRead;  // at least
        bool none;           // no call at all
    };
    const int decodes = open ? 1 : 0;
    const Row rows[] = {
        {kTest, 1, 1, 1, 0, 12, false},
        {kOpen, 1, open ? 0 : 1, 1, decodes, 12, false},
        {kFrames, 0, 0, 0, 0, 0, true},
        {kFirstDecode, 0, 0, decodes, decodes, static_cast<uint64_t>(clean.firstCount), !open},
        {kSecondDecode, 0, 0, decodes, decodes, static_cast<uint64_t>(clean.secondCount), !open},
        {kClose, 0, decodes, 0, 0, 0, !open},
    };
    const char* steps[kSteps] = {"TestFile", "OpenFile", "GetSampleLength", "Decode", "second Decode", "CloseFile"};
    for (const Row& row : rows) {
        SCOPED_TRACE(steps[row.step]);
        const CallTrace& made = calls[static_cast<size_t>(row.step)];
        EXPECT_EQ(made.Count(PlatformCall::Open), row.opens);
        EXPECT_EQ(made.Count(PlatformCall::Close), row.closes);
        EXPECT_GE(made.Count(PlatformCall::Read), row.readsAtLeast);
        EXPECT_GE(made.Count(PlatformCall::Seek), row.seeksAtLeast);
        EXPECT_GE(made.bytesRead, row.bytesRead) << "bytes delivered through the reads seen";
        EXPECT_EQ(made.Count(PlatformCall::Stat), 0);
        EXPECT_EQ(made.strayArguments, 0) << "calls with arguments other than the layer's own";
        if (row.none) {
            EXPECT_EQ(made.Count(PlatformCall::Read) + made.Count(PlatformCall::Seek), 0);
        }
    }
}

// Each call of a session in turn fails, and then each move in turn lands a
// byte past where it was sent (and says so): either way the step that made
// it refuses, and no byte from another place reaches the host.
TEST_F(PlatformCalls, EachCallThatFailsIsAFailure) {
    const char* steps[kSteps] = {"TestFile", "OpenFile", "GetSampleLength", "Decode", "second Decode", "CloseFile"};
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        const std::wstring path = WriteShape(shape);
        Promptly("the sessions with a failing call", [&] {
            std::vector<Step> stepOfCall;
            std::vector<CallTrace> calls;
            const Session clean = Run(path, CallTrace{}, &stepOfCall, &calls);
            const int handles = testsupport::OpenHandleCount();
            ASSERT_EQ(clean.opened, shape.opens);
            ExpectCallsSeen(clean, calls);
            for (const bool misplace : {false, true}) {
                for (int failAt = 0; failAt < static_cast<int>(stepOfCall.size()); ++failAt) {
                    std::vector<Step> unused;
                    const CallTrace plan = misplace ? CallTrace::MisplacingAt(failAt) : CallTrace::FailingAt(failAt);
                    Session got = Run(path, plan, &unused);
                    ASSERT_GT(Seen().calls, failAt) << "the same calls as the clean session";
                    const Step step = stepOfCall[static_cast<size_t>(failAt)];
                    SCOPED_TRACE(std::string(misplace ? "misplaced " : "failing ") +
                                 testsupport::CallName(Seen().failed) + " #" + std::to_string(failAt) + " in " +
                                 steps[step]);
                    ASSERT_EQ(Seen().didFail, !misplace || Seen().failed == PlatformCall::Seek);
                    Session expected = !Seen().didFail || (Seen().failedAtEnd && got == clean)
                                           ? clean
                                           : Expected(clean, step, Seen().failed);
                    if (expected.frames < 0) {
                        got.frames = -1;
                    }
                    EXPECT_EQ(got, expected);
                    EXPECT_EQ(got.first, expected.first) << "no byte from elsewhere";
                    EXPECT_EQ(got.second, expected.second) << "no byte from elsewhere";
                    EXPECT_EQ(testsupport::OpenHandleCount(), handles) << "handles left open";
                    EXPECT_EQ(Run(path, CallTrace{}, &unused), clean) << "and then everything works again";
                }
            }
        });
    }
}

// Reads that deliver less than asked, all through a session (a pipe, a
// redirected or network file, a filter driver; on POSIX also a signal):
// every answer and every byte is the same as when each read delivers all
// it is asked for, and the calls each step must make are seen.
TEST_F(PlatformCalls, ShortReadsChangeNoAnswer) {
    struct Plan {
        int interruptions;
        size_t largestRead;
    };
    const Plan plans[] = {{0, 1}, {0, 7}, {0, 4096}, {3, 0}, {2, 5}};
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        const std::wstring path = WriteShape(shape);
        Promptly("the sessions through short reads", [&] {
            std::vector<Step> unused;
            const Session clean = Run(path, CallTrace{}, &unused);
            for (const Plan plan : plans) {
                if (plan.interruptions > 0 && !testsupport::kReadsInterruptible) {
                    continue;
                }
                SCOPED_TRACE(std::to_string(plan.interruptions) + " interruptions, reads of at most " +
                             std::to_string(plan.largestRead) + " bytes");
                std::vector<CallTrace> calls;
                const Session got =
                    Run(path, CallTrace::ShortReads(plan.interruptions, plan.largestRead), &unused, &calls);
                EXPECT_EQ(got, clean);
                EXPECT_EQ(got.first, clean.first) << "byte for byte";
                EXPECT_EQ(got.second, clean.second) << "byte for byte";
                EXPECT_EQ(Seen().interruptions, 0) << "every interruption was met";
                ExpectCallsSeen(got, calls);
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
// And the reads seen must have delivered the whole walk: a walk that read
// some other way would stay within any bound.
TEST_F(PlatformCalls, WalkCostsAReadPerWindow) {
    constexpr uint64_t kZeros = 16u << 20;
    const std::string tail = "fmt " + U32(16) + Fmt(1, 2, 44100, 16) + "data" + U32(8) + Samples(8);
    const uint64_t size = 12 + kZeros + tail.size();
    testsupport::WriteFile(PathOf("zeros.wav"), {{0, "RIFF" + U32(0) + "WAVE"}, {12 + kZeros, tail}}, size);
    const std::wstring path = Wide(PathOf("zeros.wav"));
    const int bound = static_cast<int>(size / kWindow) + 4;
    auto costs = [](int limit, uint64_t bytes) {
        const int reads = Seen().Count(PlatformCall::Read);
        const int seeks = Seen().Count(PlatformCall::Seek);
        EXPECT_LE(reads + seeks, limit) << reads << " reads, " << seeks << " moves";
        EXPECT_GE(Seen().bytesRead, bytes) << "the bytes the reads seen delivered";
    };
    Promptly("the walks over empty chunks", [&] {
        {
            const ArmedCalls armed;
            EXPECT_TRUE(Api().TestFile(path.c_str()));
            costs(bound, size - 16);  // through the format record
        }
        const ArmedCalls armed;
        ASSERT_TRUE(Api().OpenFile(path.c_str()));
        EXPECT_EQ(DecodeAll(64), Samples(8));
        EXPECT_NE(Api().CloseFile(), 0);
        costs(bound + 2, size);
    });
}

// Reads that come back short or interrupted inside ZOLNDecoder_Decode (a
// signal, a kernel that moves a little at a time): every byte of the data
// chunk up to the caller's length still arrives, none past it. Each plan is
// checked to have been in force: its interruptions were all met and the
// reads seen are as many as its cut makes them.
TEST_F(PlatformCalls, DecodeDeliversEveryByteThroughShortReads) {
    const std::string samples = Samples(3 * kWindow + 7);
    const auto dataSize = static_cast<int32_t>(samples.size());
    const std::wstring path = Write("short.wav", testsupport::Canonical(1, 8000, 8, samples));
    struct Plan {
        int interruptions;
        size_t largestRead;
    };
    const Plan plans[] = {{0, 1}, {0, 7}, {0, kWindow - 1}, {0, 4096}, {3, 0}, {2, 5}, {1, 4096}};
    Promptly("the decodes through short reads", [&] {
        ASSERT_TRUE(Api().OpenFile(path.c_str()));
        for (const Plan plan : plans) {
            if (plan.interruptions > 0 && !testsupport::kReadsInterruptible) {
                continue;
            }
            for (const int32_t length : {1, 100, dataSize - 1, dataSize, dataSize + 100}) {
                SCOPED_TRACE(std::to_string(plan.interruptions) + " interruptions, reads of at most " +
                             std::to_string(plan.largestRead) + " bytes, length " + std::to_string(length));
                const auto wanted = static_cast<size_t>(std::min(length, dataSize));
                std::string buffer(static_cast<size_t>(dataSize) + 200, 'k');
                const ArmedCalls armed(CallTrace::ShortReads(plan.interruptions, plan.largestRead));
                const int32_t got = Api().Decode(buffer.data(), length);
                ASSERT_EQ(got, static_cast<int32_t>(wanted));
                EXPECT_EQ(buffer.substr(0, wanted), samples.substr(0, wanted)) << "byte for byte";
                EXPECT_EQ(buffer.substr(wanted), std::string(buffer.size() - wanted, 'k')) << "nothing past it";
                EXPECT_EQ(Seen().interruptions, 0) << "every interruption was met";
                const size_t cut = plan.largestRead != 0 ? plan.largestRead : wanted;
                EXPECT_GE(Seen().Count(PlatformCall::Read),
                          plan.interruptions + static_cast<int>((wanted + cut - 1) / cut));
                EXPECT_EQ(Seen().bytesRead, wanted);
            }
        }
        EXPECT_NE(Api().CloseFile(), 0);
    });
}

// A read that fails after short reads inside ZOLNDecoder_Decode: the count
// returned is of the bytes that arrived before it, and they are the file's
// first bytes, with nothing written past them. (Decode's move is call 0,
// its reads follow.)
TEST_F(PlatformCalls, DecodeCountsTheBytesBeforeAFailedRead) {
    const std::string samples = Samples(2 * 4096 + 100);
    const auto dataSize = static_cast<int32_t>(samples.size());
    const std::wstring path = Write("failing.wav", testsupport::Canonical(1, 8000, 8, samples));
    struct Plan {
        size_t largestRead;
        int readsBeforeTheFailure;
    };
    const Plan plans[] = {{1, 1}, {7, 2}, {7, 5}, {4096, 1}, {4096, 2}};
    Promptly("the decodes with a failing read", [&] {
        ASSERT_TRUE(Api().OpenFile(path.c_str()));
        for (const Plan plan : plans) {
            SCOPED_TRACE("reads of at most " + std::to_string(plan.largestRead) + " bytes, the read after " +
                         std::to_string(plan.readsBeforeTheFailure) + " fails");
            const size_t arrived = plan.largestRead * static_cast<size_t>(plan.readsBeforeTheFailure);
            std::string buffer(samples.size() + 16, 'k');
            CallTrace trace = CallTrace::ShortReads(0, plan.largestRead);
            trace.failAt = 1 + plan.readsBeforeTheFailure;
            const ArmedCalls armed(trace);
            const int32_t got = Api().Decode(buffer.data(), dataSize);
            ASSERT_TRUE(Seen().didFail);
            EXPECT_EQ(Seen().failed, PlatformCall::Read);
            ASSERT_EQ(got, static_cast<int32_t>(arrived));
            EXPECT_EQ(buffer.substr(0, arrived), samples.substr(0, arrived)) << "byte for byte";
            EXPECT_EQ(buffer.substr(arrived), std::string(buffer.size() - arrived, 'k')) << "nothing past them";
            EXPECT_EQ(Seen().Count(PlatformCall::Read), plan.readsBeforeTheFailure + 1) << "none after the failure";
        }
        EXPECT_NE(Api().CloseFile(), 0);
    });
}

}  // namespace
