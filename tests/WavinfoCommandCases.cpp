// SPDX-License-Identifier: MIT
// wavinfo's commands given the wrong arguments: names the wrong way round,
// --force where it must not reach, values that are options or "-",
// options given twice. Each row fills a folder of the case's own with
// files, runs wavinfo in it (so that a name wavinfo must never write, such
// as "--force" or "-", would land there, where the row sees it), and holds
// every file of the folder, FILE and OUT among them, to its bytes after the
// run, with the exit status and the gist of what wavinfo says.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "support/DecoderTest.h"

namespace {

using testsupport::Canonical;
using testsupport::Fmt;
using testsupport::FmtExtensible;
using testsupport::Samples;
using testsupport::U32;
using testsupport::WavBuilder;

// A folder's files by name, each with its bytes, or what it is where it is
// no regular file.
using Files = std::map<std::string, std::string>;
const std::string kFolder = "[folder]";
const std::string kFifo = "[fifo]";  // the case makes one (POSIX), and nothing reads it

const std::string kSamples = Samples(600);
// Integer samples the module refuses for their layout alone: --rewrite's
// FILE, and what it writes of it.
const std::string kRefused = WavBuilder().Chunk("fmt ", FmtExtensible(2, 48000, 24)).Chunk("data", kSamples).Bytes();
const std::string kRewritten = Canonical(2, 48000, 24, kSamples).Bytes();
// Another such file, as a second original.
const std::string kOtherRefused =
    WavBuilder().Chunk("fmt ", FmtExtensible(1, 8000, 16)).Chunk("data", Samples(40)).Bytes();
// A file the module opens and reads whole (an earlier rewrite is one), and
// its samples.
const std::string kOpensSamples = Samples(30);
const std::string kOpens = Canonical(1, 8000, 8, kOpensSamples).Bytes();
// A file the module opens whose "data" chunk states more than it holds.
const std::string kCutShort = WavBuilder().Chunk("fmt ", Fmt(1, 1, 8000, 8)).Chunk("data", Samples(8), 9).Bytes();
const std::string kFloat = WavBuilder().Chunk("fmt ", Fmt(3, 2, 48000, 32)).Chunk("data", Samples(8)).Bytes();
const std::string kNotes = "not a sound file\n";

// What --rewrite says of an original at OUT, and of one beside a FILE that
// opens whole; what --raw says of a sound file at OUT.
const std::string kOriginalAtRewrite =
    ": not written: it is a sound file that the module does not read whole, so no earlier rewrite, and --rewrite "
    "never replaces one, --force or not: were the arguments meant the other way round? --rewrite takes OUT "
    "first, then FILE\n";
const std::string kOriginalBeside =
    ": a sound file that the module does not read whole: were the arguments meant the other way round? --rewrite "
    "takes OUT first, then FILE\n";
const std::string kSoundAtRaw =
    ": not written: it is a sound file, and --raw never puts raw samples in its place, --force or not: were the "
    "arguments meant the other way round? --raw takes OUT first, then FILE\n";
const std::string kOpensAlready = ": not rewritten: it opens already: nothing to rewrite\n";
const std::string kForceOffered = "--force replaces";

struct CommandCase {
    std::string name;
    Files before;                        // the folder's files before the run
    std::vector<std::string> arguments;  // after --library, names in the folder
    Files changed;                       // the files the run adds or replaces, with their bytes
    int status;
    std::vector<std::string> says;   // pieces of standard output and error
    std::vector<std::string> never;  // pieces neither holds
};

// Sound files of other kinds and of the RIFF family, by their first bytes,
// each a whole small file of its kind's header.
struct Kind {
    const char* name;
    std::string bytes;
};

std::vector<Kind> SoundKinds() {
    const std::string pcm = Fmt(1, 2, 44100, 16);
    return {
        {"Ogg", "OggS" + std::string(40, '\0')},
        {"Flac", "fLaC" + std::string(40, '\0')},
        {"Aiff", "FORM" + U32(0) + "AIFF" + std::string(32, '\0')},
        {"Mp3", "ID3" + std::string(40, '\0')},
        // Sony's Wave64: its first GUID spells "riff", then 12 bytes tell it
        // from a RIFF id in lower case.
        {"Wave64", std::string("riff\x2e\x91\xcf\x11\xa5\xd6\x28\xdb", 12) + std::string(40, '\0')},
        {"Aifc", "FORM" + U32(0) + "AIFC" + std::string(32, '\0')},
        {"Rifx", WavBuilder("RIFX").Chunk("fmt ", pcm).Chunk("data", Samples(8)).Bytes()},
        {"Rf64", WavBuilder("RF64").Chunk("fmt ", pcm).Chunk("data", Samples(8)).Bytes()},
        {"Bw64", WavBuilder("BW64").Chunk("fmt ", pcm).Chunk("data", Samples(8)).Bytes()},
        {"Float", kFloat},
        {"Opens", kOpens},
    };
}

// clang-format off
std::vector<CommandCase> CommandCases() {
    std::vector<CommandCase> cases = {
        // ---- --rewrite: FILE that opens whole, originals at OUT ----------
        // The swapped arguments of `--rewrite other.wav rec.wav`: FILE opens
        // whole, so there is nothing to rewrite, and OUT, an original, is
        // named as the likely mistake. --force changes nothing of it.
        {"RewriteSwapped", {{"rec.wav", kRefused}, {"other.wav", kOpens}},
         {"--rewrite", "rec.wav", "other.wav"}, {}, 1,
         {"other.wav" + kOpensAlready, "rec.wav" + kOriginalBeside}, {"--force"}},
        {"RewriteSwappedWithForce", {{"rec.wav", kRefused}, {"other.wav", kOpens}},
         {"--force", "--rewrite", "rec.wav", "other.wav"}, {}, 1,
         {"other.wav" + kOpensAlready, "rec.wav" + kOriginalBeside}, {kForceOffered}},
        {"RewriteOfAFileThatOpens", {{"other.wav", kOpens}},
         {"--rewrite", "new.wav", "other.wav"}, {}, 1, {"other.wav" + kOpensAlready}, {"other way round"}},
        {"RewriteOfAFileThatOpensWithNoSamples", {{"empty.wav", Canonical(1, 8000, 8, "").Bytes()}},
         {"--rewrite", "new.wav", "empty.wav"}, {}, 1, {"empty.wav" + kOpensAlready}, {}},
        // A file the module opens but that holds less than it states: the
        // rewrite states what it holds, as its fix line says.
        {"RewriteOfACutShortFile", {{"cut.wav", kCutShort}},
         {"--rewrite", "cut-pcm.wav", "cut.wav"}, {{"cut-pcm.wav", Canonical(1, 8000, 8, Samples(8)).Bytes()}}, 0,
         {"cut.wav: rewritten as cut-pcm.wav"}, {}},
        // Two originals: the one at OUT stays, --force or not.
        {"RewriteOverAnOriginal", {{"rec.wav", kRefused}, {"take2.wav", kOtherRefused}},
         {"--rewrite", "take2.wav", "rec.wav"}, {}, 2, {"take2.wav" + kOriginalAtRewrite}, {kForceOffered}},
        {"RewriteOverAnOriginalWithForce", {{"rec.wav", kRefused}, {"take2.wav", kOtherRefused}},
         {"--force", "--rewrite", "take2.wav", "rec.wav"}, {}, 2, {"take2.wav" + kOriginalAtRewrite}, {}},
        {"RewriteOverACutShortOriginal", {{"rec.wav", kRefused}, {"cut.wav", kCutShort}},
         {"--force", "--rewrite", "cut.wav", "rec.wav"}, {}, 2, {"cut.wav" + kOriginalAtRewrite}, {}},
        // An earlier rewrite at OUT opens whole: only --force replaces it
        // (RewriteOverOpens, below, with --force).
        {"RewriteOverAnEarlierRewrite", {{"rec.wav", kRefused}, {"rec-pcm.wav", kOpens}},
         {"--rewrite", "rec-pcm.wav", "rec.wav"}, {}, 2,
         {"rec-pcm.wav: not written: the file exists, and --force replaces it\n"}, {"other way round"}},

        // A FILE that cannot be rewritten is said first: --force, which
        // would change nothing, is not offered for the OUT that exists.
        {"RewriteOfFloatOverAFileThatExists", {{"float.wav", kFloat}, {"notes.txt", kNotes}},
         {"--rewrite", "notes.txt", "float.wav"}, {}, 1, {"float.wav: not rewritten: its samples are floating-point"},
         {kForceOffered}},

        // ---- --raw: one FILE, never over a sound file --------------------
        // `--force --raw rec.wav other.wav`: OUT is a WAVE file, and FILE
        // is not even read (no report).
        {"RawSwapped", {{"rec.wav", kRefused}, {"other.wav", kOpens}},
         {"--force", "--raw", "rec.wav", "other.wav"}, {}, 2, {"rec.wav" + kSoundAtRaw}, {kForceOffered, "PCM WAVE"}},
        {"RawOverASoundFileWithoutForce", {{"rec.wav", kRefused}, {"other.wav", kOpens}},
         {"--raw", "rec.wav", "other.wav"}, {}, 2, {"rec.wav" + kSoundAtRaw}, {kForceOffered}},
        // A file of no sound kind --force replaces, with FILE's samples.
        {"RawOverNotesWithForce", {{"notes.txt", kNotes}, {"other.wav", kOpens}},
         {"--force", "--raw", "notes.txt", "other.wav"}, {{"notes.txt", kOpensSamples}}, 0, {"other.wav: PCM WAVE"},
         {}},
        {"RawOfSeveralFiles", {{"other.wav", kOpens}, {"also.wav", kOpens}},
         {"--raw", "out.raw", "other.wav", "also.wav"}, {}, 2, {"wavinfo: --raw takes one FILE\n"}, {"PCM WAVE"}},
        {"RawOfARefusedFile", {{"rec.wav", kRefused}},
         {"--raw", "out.raw", "rec.wav"}, {}, 1, {"rec.wav: not accepted", "out.raw: not written: no samples were read\n"},
         {}},
        // OUT holds what the module delivers of a file cut short.
        {"RawOfACutShortFile", {{"cut.wav", kCutShort}},
         {"--raw", "out.raw", "cut.wav"}, {{"out.raw", Samples(8)}}, 1, {"  bytes        8 of 9\n"}, {}},
        // OUT's folder is tried before FILE is read: no report, and the
        // line names OUT.
        {"RawIntoAMissingFolder", {{"other.wav", kOpens}},
         {"--raw", "missing/out.raw", "other.wav"}, {}, 2, {"wavinfo: missing/out.raw: cannot be written: "},
         {"PCM WAVE", "other.wav:"}},

        // A FIFO at OUT is no file to replace, --force or not, and is not
        // opened (which would wait for a writer).
        {"RawToAFifo", {{"pipe", kFifo}, {"other.wav", kOpens}},
         {"--force", "--raw", "pipe", "other.wav"}, {}, 2,
         {"pipe: not written: it is not a file (a folder, a device or a pipe), which wavinfo does not replace\n"}, {}},
        {"RewriteToAFifo", {{"pipe", kFifo}, {"rec.wav", kRefused}},
         {"--force", "--rewrite", "pipe", "rec.wav"}, {}, 2,
         {"pipe: not written: it is not a file (a folder, a device or a pipe), which wavinfo does not replace\n"}, {}},

        // ---- Option values, "-" and "--" --------------------------------
        {"OptionAsRewriteOut", {{"rec.wav", kRefused}},
         {"--rewrite", "--force", "rec.wav"}, {}, 2,
         {"wavinfo: --rewrite needs a name, and \"--force\" looks like an option (a file whose name begins with "
          "\"-\" is ./--force)\n"}, {}},
        {"OptionAsRawOut", {{"other.wav", kOpens}},
         {"--raw", "--json", "other.wav"}, {}, 2, {"wavinfo: --raw needs a name, and \"--json\" looks like an option"},
         {}},
        {"DoubleDashAsRewriteOut", {{"rec.wav", kRefused}},
         {"--rewrite", "--", "rec.wav"}, {}, 2, {"wavinfo: --rewrite needs a name, and \"--\" looks like an option"},
         {}},
        {"DashAsRewriteOut", {{"rec.wav", kRefused}},
         {"--rewrite", "-", "rec.wav"}, {}, 2,
         {"wavinfo: --rewrite needs a name, and \"-\" would be a standard stream, which wavinfo does not use (a file "
          "named \"-\" is ./-)\n"}, {}},
        {"DashAsRawOut", {{"other.wav", kOpens}},
         {"--raw", "-", "other.wav"}, {}, 2, {"wavinfo: --raw needs a name, and \"-\" would be a standard stream"}, {}},
        {"EmptyRewriteOut", {{"rec.wav", kRefused}},
         {"--rewrite", "", "rec.wav"}, {}, 2, {"wavinfo: --rewrite needs a name, and \"\" names nothing\n"}, {}},
        // The name the usage error offers works as printed.
        {"DashNamedOutAsTheErrorSays", {{"rec.wav", kRefused}},
         {"--rewrite", "./-x.wav", "rec.wav"}, {{"-x.wav", kRewritten}}, 0, {"rec.wav: rewritten as ./-x.wav"}, {}},
        // After "--" every argument is a file, "-" too.
        {"DashAfterDoubleDash", {{"-", kOpens}},
         {"--", "-"}, {}, 0, {"-: PCM WAVE\n"}, {}},
        {"DashRewrittenAfterDoubleDash", {{"-", kRefused}},
         {"--rewrite", "out.wav", "--", "-"}, {{"out.wav", kRewritten}}, 0, {"-: rewritten as out.wav"}, {}},
        {"DashBeforeDoubleDash", {{"-", kOpens}},
         {"-"}, {}, 2, {"wavinfo: \"-\" would be standard input"}, {"PCM WAVE"}},
        // An option with a value given twice: neither is taken.
        {"RewriteTwice", {{"rec.wav", kRefused}},
         {"--rewrite", "a.wav", "--rewrite", "b.wav", "rec.wav"}, {}, 2,
         {"wavinfo: --rewrite is given twice: it takes one name\n"}, {}},
        {"RawTwice", {{"other.wav", kOpens}},
         {"--raw", "a.raw", "other.wav", "--raw", "b.raw"}, {}, 2, {"wavinfo: --raw is given twice: it takes one name\n"},
         {}},
        {"LibraryTwice", {{"other.wav", kOpens}},
         {"--library", "elsewhere", "other.wav"}, {}, 2, {"wavinfo: --library is given twice: it takes one name\n"}, {}},

        // ---- Words -------------------------------------------------------
        // "exists" only of a name that does.
        {"RewriteIntoAMissingFolder", {{"rec.wav", kRefused}},
         {"--rewrite", "missing/out.wav", "rec.wav"}, {}, 2, {"wavinfo: missing/out.wav: cannot be written: "},
         {"exists"}},
    };
    // --raw never puts raw samples in place of a sound file of any kind,
    // --force or not; --rewrite keeps those the module does not read whole,
    // and replaces with --force one that it does.
    for (const Kind& kind : SoundKinds()) {
        cases.push_back({std::string("RawOver") + kind.name, {{"sound", kind.bytes}, {"other.wav", kOpens}},
                         {"--force", "--raw", "sound", "other.wav"}, {}, 2, {"sound" + kSoundAtRaw}, {"PCM WAVE"}});
        const bool whole = kind.bytes == kOpens;
        cases.push_back({std::string("RewriteOver") + kind.name, {{"sound", kind.bytes}, {"rec.wav", kRefused}},
                         {"--force", "--rewrite", "sound", "rec.wav"}, whole ? Files{{"sound", kRewritten}} : Files{},
                         whole ? 0 : 2, {whole ? "rec.wav: rewritten as sound" : "sound" + kOriginalAtRewrite}, {}});
    }
    return cases;
}
// clang-format on

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

// The current folder set to `dir` while it lives, and the one before it
// again after: wavinfo runs in the case's folder.
class InFolder {
public:
    explicit InFolder(const std::string& dir) : was_(std::filesystem::current_path()) {
        std::filesystem::current_path(std::filesystem::u8path(dir));
    }
    ~InFolder() {
        std::error_code ignored;
        std::filesystem::current_path(was_, ignored);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path was_;
};

Files FolderFiles(const std::string& dir) {
    Files files;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(dir))) {
        const std::string name = entry.path().filename().u8string();
        files[name] = entry.is_regular_file() ? testsupport::ReadBytes(testsupport::Join(dir, name)).value_or("")
                      : entry.is_directory()  ? kFolder
                                              : kFifo;
    }
    return files;
}

class WavinfoCommand : public testsupport::DecoderTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(WavinfoCommand, KeepsWhatItMustNotWrite) {
    const CommandCase& c = GetParam();
    const std::string dir = PathOf("case");
    std::filesystem::create_directory(std::filesystem::u8path(dir));
    for (const auto& [name, bytes] : c.before) {
        const std::string path = testsupport::Join(dir, name);
        if (bytes != kFifo) {
            testsupport::WriteFile(path, WavBuilder::Bare().Raw(bytes));
            continue;
        }
#ifdef _WIN32
        GTEST_SKIP() << "Windows has no FIFO in a folder";
#else
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
#endif
    }
    std::vector<std::string> arguments = {"--library", testsupport::LibraryUnderTest()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    int status = -1;
    std::string output;
    testsupport::Promptly("wavinfo in the case's folder", [&] {
        const InFolder in(dir);
        output = testsupport::RunWavinfo(arguments, &status, true);
    });
    // A Windows program's text ends its lines with CR LF.
    for (size_t at; (at = output.find("\r\n")) != std::string::npos;) {
        output.erase(at, 1);
    }
    Files after = c.before;
    for (const auto& [name, bytes] : c.changed) {
        after[name] = bytes;
    }
    EXPECT_EQ(FolderFiles(dir), after) << output;
    EXPECT_EQ(status, c.status) << output;
    for (const std::string& piece : c.says) {
        EXPECT_NE(output.find(piece), std::string::npos) << "says: " << piece << "\n" << output;
    }
    for (const std::string& piece : c.never) {
        EXPECT_EQ(output.find(piece), std::string::npos) << "never says: " << piece << "\n" << output;
    }
}

INSTANTIATE_TEST_SUITE_P(Arguments, WavinfoCommand, ::testing::ValuesIn(CommandCases()),
                         [](const ::testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

}  // namespace
