// The host program as a host developer meets it: a few files, each breaking
// one rule, and what wavinfo says of them, natively and under Wine; --json,
// --chunks and the command-line conventions. (That wavinfo names a reason
// for every file the module refuses, and none for a file it opens, is a
// case of the decoder table.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/DecoderTest.h"

namespace {

using testsupport::Canonical;
using testsupport::DecoderTest;
using testsupport::Fmt;
using testsupport::FmtExtensible;
using testsupport::Samples;
using testsupport::U32;
using testsupport::WavBuilder;

const std::string kEight = Samples(8);

class Wavinfo : public DecoderTest {
protected:
    // wavinfo on the given arguments, the library under test named, with
    // "{path}" in what it printed standing for `path`.
    std::string Run(std::vector<std::string> arguments, int* status, const std::string& path = "") const {
        arguments.insert(arguments.begin(), {"--library", testsupport::LibraryUnderTest()});
        std::string output = testsupport::RunWavinfo(arguments, status);
        // A Windows program's text ends its lines with CR LF.
        for (size_t at; (at = output.find("\r\n")) != std::string::npos;) {
            output.erase(at, 1);
        }
        for (size_t at; !path.empty() && (at = output.find(path)) != std::string::npos;) {
            output.replace(at, path.size(), "{path}");
        }
        return output;
    }
};

struct Golden {
    const char* name;
    WavBuilder wav;
    std::string output;
    int status;
};

// clang-format off
std::vector<Golden> GoldenFiles() {
    return {
        {"Float", WavBuilder().Chunk("fmt ", Fmt(3, 2, 48000, 32)).Chunk("data", kEight),
         "{path}: not accepted: the format tag at offset 20 is 3 (IEEE float): only tag 1 (PCM, WAVE_FORMAT_PCM) is "
         "read\n", 1},
        {"Extensible", WavBuilder().Chunk("fmt ", FmtExtensible(6, 48000, 24)).Chunk("data", kEight),
         "{path}: not accepted: the format tag at offset 20 is 0xFFFE (WAVE_FORMAT_EXTENSIBLE, whose sub-format is "
         "PCM, tag 0x0001): only tag 1 (PCM, WAVE_FORMAT_PCM) is read\n", 1},
        {"Ogg", WavBuilder::Bare().Raw("OggS" + std::string(40, '\0')),
         "{path}: not accepted: the first four bytes are \"OggS\", not \"RIFF\": an Ogg file\n", 1},
        {"PadByte", WavBuilder().Chunk("LIST", "abc").Raw(std::string(1, '\0')).Chunk("fmt ", Fmt(1, 2, 44100, 16))
                        .Chunk("data", kEight),
         "{path}: not accepted: the chunk \"LIST\" at offset 12 has an odd size (3) and a pad byte after it: the "
         "module reads no pad byte, so it reads the next header at offset 23 and finds \"\\x00fmt\" there; one byte "
         "later is \"fmt \"\n", 1},
        {"DataBeforeFormat", WavBuilder().Chunk("data", kEight).Chunk("fmt ", Fmt(1, 2, 44100, 16)),
         "{path}: PCM WAVE, but it does not open: no \"data\" chunk after the \"fmt \" chunk (the one at offset 12 "
         "lies before it, and the module never looks back): the file ends at offset 52\n", 1},
        {"SizePast4GiB", WavBuilder().Chunk("JUNK", "", 0xFFFFFFF8u).Chunk("fmt ", Fmt(1, 2, 44100, 16)),
         "{path}: not accepted: the chunk \"JUNK\" at offset 12 states a size of 4294967288 bytes: skipping it would "
         "move to offset 4294967308, beyond the module's 32-bit positions (the last it reaches is 4294967294)\n", 1},
        // What streaming writers leave: the module reports 0x7FFFFFFF bytes,
        // wavinfo asks for the 4,000 the file holds and says so.
        {"StreamedSize", WavBuilder().Chunk("fmt ", Fmt(1, 1, 8000, 8)).Chunk("data", Samples(4000), 0xFFFFFFFFu),
         "{path}: PCM WAVE\n  sample rate  8000 Hz\n  bits         8\n  channels     1\n  frames       2147483647\n"
         "  bytes        4000 of 4000\n  crc32        875a29ef\n  warning      the \"data\" chunk states 4294967295 "
         "bytes, but the file holds 4000 after its first sample byte (offset 44)\n", 0},
    };
}
// clang-format on

class WavinfoGolden : public Wavinfo, public ::testing::WithParamInterface<Golden> {};

void PrintTo(const Golden& c, std::ostream* os) { *os << c.name; }

TEST_P(WavinfoGolden, SaysWhatTheFileIs) {
    const std::string path = PathOf(std::string(GetParam().name) + ".wav");
    testsupport::WriteFile(path, GetParam().wav);
    int status = -1;
    EXPECT_EQ(Run({path}, &status, path), GetParam().output);
    EXPECT_EQ(status, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Files, WavinfoGolden, ::testing::ValuesIn(GoldenFiles()),
                         [](const ::testing::TestParamInfo<Golden>& info) { return info.param.name; });

TEST_F(Wavinfo, ChunksListTheWalk) {
    const std::string path = PathOf("list.wav");
    testsupport::WriteFile(
        path, WavBuilder().Chunk("LIST", "INFO").Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("data", kEight));
    int status = -1;
    const std::string output = Run({"--chunks", path}, &status, path);
    EXPECT_EQ(output.substr(0, output.find("{path}: PCM WAVE")),
              "{path}: chunks as the module walks them (offset, id, stated size)\n"
              "    12         \"LIST\"            4 bytes\n"
              "    24         \"fmt \"           16 bytes  format tag 1, 2 channels, 44100 Hz, 16 bits\n"
              "    48         \"data\"            8 bytes\n"
              "    the walk ends at the \"data\" chunk: the first sample byte lies at offset 56\n");
    EXPECT_EQ(status, 0);
}

TEST_F(Wavinfo, JsonIsOneObjectPerFile) {
    const std::string good = PathOf("good.wav");
    const std::string bad = PathOf("bad.wav");
    testsupport::WriteFile(good, Canonical(2, 44100, 16, kEight));
    testsupport::WriteFile(bad, WavBuilder("RIFF", "AVI ").Chunk("fmt ", Fmt(1, 2, 44100, 16)));
    int status = -1;
    std::string output = Run({good, "--json", bad}, &status);
    for (const auto& [from, to] : {std::pair<std::string, std::string>{good, "{good}"}, {bad, "{bad}"}}) {
        std::string escaped;
        for (const char c : from) {
            escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);  // as JSON writes a Windows path
        }
        output.replace(output.find(escaped), escaped.size(), to);
    }
    EXPECT_EQ(output,
              "{\"path\": \"{good}\", \"accepted\": true, \"opened\": true, \"frequency\": 44100, \"bits\": 16, "
              "\"channels\": 2, \"frames\": 2, \"bytes\": 8, \"crc32\": \"e0b58961\"}\n"
              "{\"path\": \"{bad}\", \"accepted\": false, \"opened\": false, \"reason\": \"the form type at "
              "offset 8 is \\\"AVI \\\", not \\\"WAVE\\\": an AVI file\"}\n");
    EXPECT_EQ(status, 1);
}

TEST_F(Wavinfo, CommandLineConventions) {
    const std::string good = PathOf("good.wav");
    testsupport::WriteFile(good, Canonical(2, 44100, 16, kEight));
    int status = -1;
    EXPECT_EQ(Run({"--help"}, &status).rfind("usage: wavinfo", 0), 0u);
    EXPECT_EQ(status, 0) << "--help";
    EXPECT_EQ(Run({good, "--frobnicate"}, &status), "");
    EXPECT_EQ(status, 2) << "an unknown option, after a name";
    EXPECT_EQ(Run({}, &status), "");
    EXPECT_EQ(status, 2) << "no file";
    Run({"--", "--json"}, &status);
    EXPECT_EQ(status, 1) << "after --, --json names a file (which does not exist)";
    EXPECT_NE(Run({good, "--chunks"}, &status).find("the walk ends"), std::string::npos) << "options after names";
    EXPECT_EQ(status, 0);
    Run({good, PathOf("missing.wav")}, &status);
    EXPECT_EQ(status, 1) << "one file refused";
}

// Names outside Latin-1 reach the module whole and are written as UTF-8.
TEST_F(Wavinfo, NamesBeyondLatin1AreWrittenAsUtf8) {
    const std::string path = PathOf("\xE9\x9F\xB3\xE6\xA5\xBD \xF0\x9F\x8E\xB5.wav");
    testsupport::WriteFile(path, Canonical(1, 8000, 8, kEight));
    int status = -1;
    const std::string output = Run({path}, &status);
    EXPECT_EQ(output.substr(0, path.size() + 10), path + ": PCM WAVE");
    EXPECT_EQ(status, 0);
}

}  // namespace
