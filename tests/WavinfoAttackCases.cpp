// SPDX-License-Identifier: MIT
// wavinfo attacked: each row a setup, a command (--raw or --rewrite, with
// or without --force) and what must hold afterwards: FILE's and OUT's
// bytes, the exit status, the gist of the message, and nothing left beside
// OUT. The races are steps of the row: the tests' own build of wavinfo,
// wavinfo-seam, takes one step of another program at a point of the run
// (between the reading of FILE and the copy, or between the check of OUT
// and the placing), as WAVINFO_SEAM tells it (host/WavSeam.c).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include "support/DecoderTest.h"

namespace {

using testsupport::Canonical;
using testsupport::DecoderTest;
using testsupport::FmtExtensible;
using testsupport::Samples;
using testsupport::WavBuilder;

// What a run left in the folder beside OUT: its new files, which a run
// that ends, however it ends, removes.
std::vector<std::string> LeftBeside(const std::string& dir) {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(dir))) {
        const std::string name = entry.path().filename().u8string();
        if (name.rfind(".wavinfo-", 0) == 0) {
            left.push_back(name);
        }
    }
    return left;
}

// WAVINFO_SEAM for the runs of one row, and gone after it.
class SeamStep {
public:
    explicit SeamStep(const std::string& step) { Set(step.empty() ? nullptr : step.c_str()); }
    ~SeamStep() { Set(nullptr); }
    SeamStep(const SeamStep&) = delete;
    SeamStep& operator=(const SeamStep&) = delete;

private:
    static void Set(const char* step) {
#ifdef _WIN32
        // The child's C runtime reads the environment block it inherits.
        SetEnvironmentVariableW(L"WAVINFO_SEAM", step != nullptr ? testsupport::Wide(step).c_str() : nullptr);
#else
        if (step != nullptr) {
            setenv("WAVINFO_SEAM", step, 1);
        } else {
            unsetenv("WAVINFO_SEAM");
        }
#endif
    }
};

const std::string kSamples = Samples(600);
const WavBuilder kExtensible = WavBuilder().Chunk("fmt ", FmtExtensible(2, 48000, 24)).Chunk("data", kSamples);
const WavBuilder kOther = WavBuilder().Chunk("fmt ", FmtExtensible(1, 8000, 16)).Chunk("data", Samples(40));
const std::string kEarlier = "an earlier OUT";

// What OUT must hold after the run.
enum class Out {
    Absent,   // nothing at its name
    Before,   // what it held before the run
    Written,  // what the option writes of FILE as it was when the run began
    Theirs,   // what the seam's step put there ("theirs")
    Other,    // other.wav's bytes, which the seam's step moved there
    File,     // FILE's own bytes: it is FILE
};

// What FILE must hold after the run.
enum class In { Before, Grown, Other };

struct Attack {
    const char* name;
    const char* option;
    bool force;
    bool outBefore;    // OUT holds kEarlier before the run
    const char* out;   // OUT's name in the case's folder
    const char* seam;  // the seam's step, "{in}", "{out}", "{other}" standing for those paths; "" for none
    int status;        // -1: ended by a signal (any status but 0 and 1)
    const char* gist;  // in what the run printed
    Out outAfter;
    In inAfter;
    bool posixOnly;
    // Windows: FILE is held shared with readers alone while wavinfo reads
    // it, so the step itself is refused (the seam's exit status 99), and
    // FILE and OUT are as they were.
    bool heldOnWindows = false;
};

void PrintTo(const Attack& attack, std::ostream* os) { *os << attack.name; }

#ifdef _WIN32
constexpr bool kPosix = false;
#else
constexpr bool kPosix = true;
#endif

// clang-format off
std::vector<Attack> Attacks() {
    const char* appeared = "out.wav: not written: a file appeared at its name while wavinfo wrote, and it is kept";
    const char* grew = "in.wav: it changed while wavinfo read it (its size is not what it was)";
    std::vector<Attack> rows = {
        // A file another program writes at OUT while the run writes: kept.
        {"RewriteOutAppears", "--rewrite", false, false, "out.wav", "placing|write|{out}|theirs", 2, appeared,
         Out::Theirs, In::Before, false},
        {"RawOutAppears", "--raw", false, false, "out.wav", "placing|write|{out}|theirs", 2, appeared,
         Out::Theirs, In::Before, false},
        // The same with --force where OUT was free when it was checked: the
        // name is taken only where it is still free.
        {"ForceOutAppears", "--rewrite", true, false, "out.wav", "placing|write|{out}|theirs", 2, appeared,
         Out::Theirs, In::Before, false},
        // With --force, another file put at OUT's name since the check:
        // --force replaces the file it was given, not that one.
        {"ForceOutReplacedMeanwhile", "--rewrite", true, true, "out.wav", "placing|rename|{other}|{out}", 2, appeared,
         Out::Other, In::Before, false},
        // With --force, OUT becomes FILE (a hard link) before the placing:
        // looked at again then, and kept.
        {"ForceOutBecomesFile", "--rewrite", true, false, "out.wav", "placing|link|{in}|{out}", 2,
         "out.wav: not written: it is now", Out::File, In::Before, false},
        {"RawForceOutBecomesFile", "--raw", true, false, "out.wav", "placing|link|{in}|{out}", 2,
         "out.wav: not written: it is now", Out::File, In::Before, false},
        // With --force, OUT becomes a symbolic link to FILE: never replaced.
        {"ForceOutBecomesLink", "--rewrite", true, false, "out.wav", "placing|symlink|{in}|{out}", 2,
         "out.wav: not written: it is a symbolic link", Out::File, In::Before, true},
        // With --force, the file at OUT written meanwhile is still the one
        // --force was given: replaced.
        {"ForceReplacesAnotherFile", "--rewrite", true, true, "out.wav", "placing|write|{out}|theirs", 0,
         "in.wav: rewritten as", Out::Written, In::Before, false},
        // With --force, a sound file put at OUT's name after OUT was judged
        // no original and before OUT's check: kept, as any file that
        // appeared there.
        {"RawForceOriginalMovedToOut", "--raw", true, true, "out.wav", "judged|rename|{other}|{out}", 2, appeared,
         Out::Other, In::Before, false},
        {"RewriteForceOriginalMovedToOut", "--rewrite", true, true, "out.wav", "judged|rename|{other}|{out}", 2,
         appeared, Out::Other, In::Before, false},
        // FILE grows between the scan and the copy: nothing is written.
        {"RewriteFileGrows", "--rewrite", false, false, "out.wav", "scanned|append|{in}|more", 2, grew,
         Out::Absent, In::Grown, false, true},
        {"RawFileGrows", "--raw", false, false, "out.wav", "scanned|append|{in}|more", 1, grew,
         Out::Absent, In::Grown, false, true},
        // FILE's name given to another file between the scan and the copy:
        // the run reads the file it opened, whole and alone.
        {"RewriteFileReplaced", "--rewrite", false, false, "out.wav", "scanned|rename|{other}|{in}", 0,
         "in.wav: rewritten as", Out::Written, In::Other, false, true},
        {"RawFileReplaced", "--raw", false, false, "out.wav", "scanned|rename|{other}|{in}", 0, "",
         Out::Written, In::Other, false, true},
        // The longest name a folder takes: the new file's own name is short.
        {"LongestOutName", "--rewrite", false, false, nullptr, "", 0, "in.wav: rewritten as", Out::Written,
         In::Before, false},
        // OUT in a folder that is FILE, or in a link that loops: the
        // system's words, and never "exists".
        {"OutUnderAFile", "--rewrite", true, false, "in.wav/out.wav", "", 2, "cannot be written: Not a directory",
         Out::Absent, In::Before, false},
        {"RawOutUnderAFile", "--raw", true, false, "in.wav/out.wav", "", 2, "cannot be written: Not a directory",
         Out::Absent, In::Before, false},
        {"OutInALoop", "--rewrite", false, false, "loop/out.wav", "", 2,
         "cannot be written: Too many levels of symbolic links", Out::Absent, In::Before, true},
    };
    // A signal whose default action ends the program, as it places the
    // file: OUT as it was and nothing beside it. SIGPIPE wavinfo ignores
    // (a closed pipe is a write error), so that run goes on and writes.
#ifndef _WIN32
    static std::vector<std::string> names;
    static std::vector<std::string> steps;
    const std::vector<std::pair<const char*, int>> signals = {
        {"Hup", SIGHUP}, {"Int", SIGINT}, {"Quit", SIGQUIT}, {"Usr1", SIGUSR1}, {"Usr2", SIGUSR2},
        {"Alrm", SIGALRM}, {"Term", SIGTERM}, {"Vtalrm", SIGVTALRM}, {"Prof", SIGPROF}, {"Xcpu", SIGXCPU},
        {"Xfsz", SIGXFSZ}, {"Trap", SIGTRAP}, {"Abrt", SIGABRT}, {"Segv", SIGSEGV}, {"Rtmin", SIGRTMIN}};
    names.reserve(signals.size() + 1);
    steps.reserve(signals.size() + 1);
    for (const auto& [name, number] : signals) {
        names.push_back(std::string("Signal") + name);
        steps.push_back("placing|signal|" + std::to_string(number));
        rows.push_back({names.back().c_str(), "--rewrite", true, true, "out.wav", steps.back().c_str(), -1, "",
                        Out::Before, In::Before, true});
    }
    names.push_back("SignalPipeIgnored");
    steps.push_back("placing|signal|" + std::to_string(SIGPIPE));
    rows.push_back({names.back().c_str(), "--rewrite", true, true, "out.wav", steps.back().c_str(), 0,
                    "in.wav: rewritten as", Out::Written, In::Before, true});
#endif
    return rows;
}
// clang-format on

class WavinfoAttacks : public DecoderTest, public ::testing::WithParamInterface<Attack> {
protected:
    std::string Replace(std::string text, const std::string& what, const std::string& with) const {
        for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size()) {
            text.replace(at, what.size(), with);
        }
        return text;
    }
};

TEST_P(WavinfoAttacks, KeepWhatItWasNotAskedToWrite) {
    const Attack& attack = GetParam();
    if (attack.posixOnly && !kPosix) {
        GTEST_SKIP() << "no such step on this system";
    }
    const bool raw = std::string(attack.option) == "--raw";
    const WavBuilder file = raw ? Canonical(2, 48000, 24, kSamples) : kExtensible;
    const std::string written = raw ? kSamples : Canonical(2, 48000, 24, kSamples).Bytes();
    const std::string in = PathOf("in.wav");
    const std::string other = PathOf("other.wav");
    const std::string out = PathOf(attack.out != nullptr ? attack.out : std::string(251, 'o') + ".wav");
    testsupport::WriteFile(in, file);
    testsupport::WriteFile(other, kOther);
    if (attack.outBefore) {
        testsupport::WriteFile(out, WavBuilder::Bare().Raw(kEarlier));
    }
#ifndef _WIN32
    ASSERT_EQ(symlink("loop", PathOf("loop").c_str()), 0);
#endif
    std::string step = Replace(Replace(Replace(attack.seam, "{in}", in), "{out}", out), "{other}", other);
    const SeamStep seam(step);
    std::vector<std::string> arguments = {"--library", testsupport::LibraryUnderTest(), attack.option, out, in};
    if (attack.force) {
        arguments.push_back("--force");
    }
    int status = -1;
    const std::string output = testsupport::RunWavinfo(arguments, &status, true, testsupport::WavinfoBuild::Seam);
    SCOPED_TRACE(output);
    if (attack.heldOnWindows && !kPosix) {
        EXPECT_EQ(status, 99) << "the step on FILE was not refused";
        EXPECT_FALSE(testsupport::ReadBytes(out).has_value());
        EXPECT_EQ(testsupport::ReadBytes(in), file.Bytes());
        EXPECT_EQ(LeftBeside(PathOf("")), std::vector<std::string>{});
        return;
    }
    ASSERT_NE(status, 99) << "the seam's step failed";
    if (attack.status < 0) {
        EXPECT_NE(status, 0);
        EXPECT_NE(status, 1);
    } else {
        EXPECT_EQ(status, attack.status);
    }
    EXPECT_NE(output.find(attack.gist), std::string::npos) << "expected: " << attack.gist;
    const std::string inBefore = file.Bytes();
    const std::optional<std::string> outNow = testsupport::ReadBytes(out);
    switch (attack.outAfter) {
        case Out::Absent:
            EXPECT_FALSE(outNow.has_value());
            break;
        case Out::Before:
            EXPECT_EQ(outNow, kEarlier);
            break;
        case Out::Written:
            EXPECT_EQ(outNow, written);
            break;
        case Out::Theirs:
            EXPECT_EQ(outNow, "theirs");
            break;
        case Out::Other:
            EXPECT_EQ(outNow, kOther.Bytes());
            break;
        case Out::File:
            EXPECT_EQ(outNow, inBefore);
            break;
    }
    EXPECT_EQ(testsupport::ReadBytes(in), attack.inAfter == In::Before  ? inBefore
                                          : attack.inAfter == In::Grown ? inBefore + "more"
                                                                        : kOther.Bytes());
    EXPECT_EQ(LeftBeside(PathOf("")), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Attacks, WavinfoAttacks, ::testing::ValuesIn(Attacks()),
                         [](const ::testing::TestParamInfo<Attack>& info) { return std::string(info.param.name); });

// The report alone of a FILE that grows while it is read (POSIX: on
// Windows no program may write FILE while wavinfo holds it): said on
// standard error, exit status 1.
TEST_F(DecoderTest, WavinfoSaysAFileChangedWhileItWasRead) {
    if (!kPosix) {
        GTEST_SKIP() << "FILE is held shared with readers alone here";
    }
    const std::string in = PathOf("in.wav");
    testsupport::WriteFile(in, Canonical(2, 48000, 24, kSamples));
    const SeamStep seam("scanned|append|" + in + "|more");
    int status = -1;
    const std::string output = testsupport::RunWavinfo({"--library", testsupport::LibraryUnderTest(), in}, &status,
                                                       true, testsupport::WavinfoBuild::Seam);
    EXPECT_NE(output.find("in.wav: it changed while wavinfo read it (its size is not what it was): the report may mix "
                          "what it held before and after\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(status, 1);
}

#ifdef _WIN32
// A DOS device name (NUL, CON, COM1...) names the device in every folder
// and with any extension: never OUT, even with --force. Only devices that
// a write cannot harm are named, should the check fail: the null device and
// the console, never a port (COM1 is the machine's serial line under Wine).
TEST_F(DecoderTest, WavinfoWritesNoDeviceName) {
    const std::string in = PathOf("in.wav");
    testsupport::WriteFile(in, kExtensible);
    for (const char* name : {"NUL", "nul.wav", "CON"}) {
        for (const char* option : {"--raw", "--rewrite"}) {
            SCOPED_TRACE(std::string(name) + " " + option);
            int status = -1;
            const std::string output = testsupport::RunWavinfo(
                {"--library", testsupport::LibraryUnderTest(), option, PathOf(name), "--force", in}, &status, true);
            EXPECT_NE(output.find(std::string(name) + ": not written: it is in the system's own files"),
                      std::string::npos)
                << output;
            EXPECT_EQ(status, 2);
        }
    }
    EXPECT_EQ(LeftBeside(PathOf("")), std::vector<std::string>{});
}

// A replaced OUT keeps its attributes (hidden, here), as ReplaceFileW
// gives them to the file that takes its place.
TEST_F(DecoderTest, WavinfoKeepsAReplacedOutsAttributes) {
    const std::string in = PathOf("in.wav");
    const std::string out = PathOf("out.wav");
    testsupport::WriteFile(in, kExtensible);
    testsupport::WriteFile(out, WavBuilder::Bare().Raw(kEarlier));
    ASSERT_NE(SetFileAttributesW(testsupport::Wide(out).c_str(), FILE_ATTRIBUTE_HIDDEN), 0);
    int status = -1;
    const std::string output = testsupport::RunWavinfo(
        {"--library", testsupport::LibraryUnderTest(), "--rewrite", out, in, "--force"}, &status, true);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(testsupport::ReadBytes(out), Canonical(2, 48000, 24, kSamples).Bytes());
    const DWORD attributes = GetFileAttributesW(testsupport::Wide(out).c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
}
#else
// A replaced OUT keeps its permissions, and (where the run may set it, as
// root) its owner and group, as cp over an existing file does.
TEST_F(DecoderTest, WavinfoKeepsAReplacedOutsModeAndOwner) {
    const std::string in = PathOf("in.wav");
    const std::string out = PathOf("out.wav");
    testsupport::WriteFile(in, kExtensible);
    testsupport::WriteFile(out, WavBuilder::Bare().Raw(kEarlier));
    ASSERT_EQ(chmod(out.c_str(), 0604), 0);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(out.c_str(), 65534, 65534), 0);
    }
    int status = -1;
    const std::string output = testsupport::RunWavinfo(
        {"--library", testsupport::LibraryUnderTest(), "--rewrite", out, in, "--force"}, &status, true);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(testsupport::ReadBytes(out), Canonical(2, 48000, 24, kSamples).Bytes());
    struct stat info;
    ASSERT_EQ(stat(out.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    if (root) {
        EXPECT_EQ(info.st_uid, 65534u);
        EXPECT_EQ(info.st_gid, 65534u);
    }
}

// OUT a symbolic link, to a file or to nothing: neither the link nor what
// it names is written, --force or not.
TEST_F(DecoderTest, WavinfoWritesNoSymbolicLink) {
    const std::string in = PathOf("in.wav");
    testsupport::WriteFile(in, kExtensible);
    testsupport::WriteFile(PathOf("target.wav"), WavBuilder::Bare().Raw(kEarlier));
    ASSERT_EQ(symlink("target.wav", PathOf("link.wav").c_str()), 0);
    ASSERT_EQ(symlink("nothing.wav", PathOf("dangling.wav").c_str()), 0);
    for (const char* link : {"link.wav", "dangling.wav"}) {
        for (const bool force : {false, true}) {
            SCOPED_TRACE(std::string(link) + (force ? " --force" : ""));
            std::vector<std::string> arguments = {"--library", testsupport::LibraryUnderTest(), "--rewrite",
                                                  PathOf(link), in};
            if (force) {
                arguments.push_back("--force");
            }
            int status = -1;
            const std::string output = testsupport::RunWavinfo(arguments, &status, true);
            EXPECT_NE(output.find(std::string(link) + ": not written: it is a symbolic link"), std::string::npos)
                << output;
            EXPECT_EQ(status, 2);
            std::error_code error;
            EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::u8path(PathOf(link)), error));
        }
    }
    EXPECT_EQ(testsupport::ReadBytes(PathOf("target.wav")), kEarlier);
    EXPECT_FALSE(testsupport::ReadBytes(PathOf("nothing.wav")).has_value());
    EXPECT_EQ(LeftBeside(PathOf("")), std::vector<std::string>{});
}
// A device or a FIFO is no OUT, even with --force: wavinfo writes a file
// beside OUT and places it at OUT's name, which would put a file where the
// device was. Both are made in the case's own folder (the device node, a
// null device's numbers, only as root), so that a run that gets this wrong
// replaces nothing of the machine's. Nothing is read. Each option is given
// a FILE it would write (--rewrite one the module refuses, since it writes
// nothing for a file that opens), so that OUT alone stands in the way.
TEST_F(DecoderTest, WavinfoWritesNoDeviceOrFifo) {
    const std::string opens = PathOf("in.wav");
    const std::string refused = PathOf("extensible.wav");
    testsupport::WriteFile(opens, Canonical(2, 48000, 24, kSamples));
    testsupport::WriteFile(refused, kExtensible);
    std::vector<std::string> outs = {PathOf("fifo")};
    ASSERT_EQ(mkfifo(outs[0].c_str(), 0600), 0);
    if (geteuid() == 0) {
        outs.push_back(PathOf("device"));
        ASSERT_EQ(mknod(outs[1].c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
    } else {
        std::cout << "[   NOTE   ] a device node is made only as root: the FIFO alone\n";
    }
    for (const std::string& out : outs) {
        for (const char* option : {"--raw", "--rewrite"}) {
            SCOPED_TRACE(out + " " + option);
            const std::string& in = std::string(option) == "--rewrite" ? refused : opens;
            int status = -1;
            const std::string output = testsupport::RunWavinfo(
                {"--library", testsupport::LibraryUnderTest(), option, out, "--force", in}, &status, true);
            EXPECT_EQ(output, "wavinfo: " + out +
                                  ": not written: it is not a file (a folder, a device or a pipe), which wavinfo does "
                                  "not replace\n");
            EXPECT_EQ(status, 2);
            struct stat info;
            ASSERT_EQ(lstat(out.c_str(), &info), 0);
            EXPECT_TRUE(out == outs[0] ? S_ISFIFO(info.st_mode) : S_ISCHR(info.st_mode)) << "still what it was";
        }
    }
    EXPECT_EQ(LeftBeside(PathOf("")), std::vector<std::string>{});
}
#endif

}  // namespace
