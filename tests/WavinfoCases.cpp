// SPDX-License-Identifier: MIT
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
    std::string Run(std::vector<std::string> arguments, int* status, const std::string& path = "",
                    bool withErrors = false) const {
        arguments.insert(arguments.begin(), {"--library", testsupport::LibraryUnderTest()});
        std::string output = testsupport::RunWavinfo(arguments, status, withErrors);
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
        // wavinfo asks for the 4,000 the file holds and says so; the stated
        // bytes cannot be read whole.
        {"StreamedSize", WavBuilder().Chunk("fmt ", Fmt(1, 1, 8000, 8)).Chunk("data", Samples(4000), 0xFFFFFFFFu),
         "{path}: PCM WAVE\n  sample rate  8000 Hz\n  bits         8\n  channels     1\n  frames       2147483647\n"
         "  bytes        4000 of 4000\n  crc32        875a29ef\n  warning      the \"data\" chunk states 4294967295 "
         "bytes, but the file holds 4000 after its first sample byte (offset 44)\n  warning      the \"data\" chunk "
         "states 4294967295 bytes, more than the module delivers (at most 2147483647: its lengths are signed "
         "32-bit)\n", 1},
        // A file cut short: what is there is read, and the exit status says
        // the file was not read whole.
        {"Truncated", WavBuilder().Chunk("fmt ", Fmt(1, 1, 8000, 8)).Chunk("data", kEight, 9),
         "{path}: PCM WAVE\n  sample rate  8000 Hz\n  bits         8\n  channels     1\n  frames       9\n"
         "  bytes        8 of 8\n  crc32        e0b58961\n  warning      the \"data\" chunk states 9 bytes, but the "
         "file holds 8 after its first sample byte (offset 44)\n", 1},
        {"OggVorbis", WavBuilder().Chunk("fmt ", Fmt(0x674F, 2, 44100, 16)).Chunk("data", kEight),
         "{path}: not accepted: the format tag at offset 20 is 0x674f (Ogg Vorbis, mode 1): only tag 1 (PCM, "
         "WAVE_FORMAT_PCM) is read\n", 1},
        {"OggVorbis3Plus", WavBuilder().Chunk("fmt ", Fmt(0x6771, 2, 44100, 16)).Chunk("data", kEight),
         "{path}: not accepted: the format tag at offset 20 is 0x6771 (Ogg Vorbis, mode 3+): only tag 1 (PCM, "
         "WAVE_FORMAT_PCM) is read\n", 1},
        {"UnregisteredTag", WavBuilder().Chunk("fmt ", Fmt(0x1234, 2, 44100, 16)).Chunk("data", kEight),
         "{path}: not accepted: the format tag at offset 20 is 0x1234: only tag 1 (PCM, WAVE_FORMAT_PCM) is read\n",
         1},
        // Cut inside "fmt ": after a whole format tag, and before one.
        {"CutInFormat", WavBuilder().Raw("fmt " + U32(16) + Fmt(1, 2, 44100, 16).substr(0, 10)),
         "{path}: PCM WAVE, but it does not open: the file ends at offset 30, inside the \"fmt \" chunk at offset "
         "12, which states 16 bytes and finds 10: no \"data\" chunk can follow\n", 1},
        {"CutInFormatTag", WavBuilder().Raw("fmt " + U32(16) + std::string(1, '\3')),
         "{path}: not accepted: the file ends at offset 21, inside the \"fmt \" chunk at offset 12, which states 16 "
         "bytes and finds 1: its format tag is not there whole\n", 1},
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
              "    24         \"fmt \"           16 bytes  format tag 1 (PCM), 2 channels, 44100 Hz, 16 bits\n"
              "    48         \"data\"            8 bytes\n"
              "    the walk ends at the \"data\" chunk: the first sample byte lies at offset 56\n");
    EXPECT_EQ(status, 0);
}

// Counts take the singular for one.
TEST_F(Wavinfo, ChunksSayOneInTheSingular) {
    const std::string path = PathOf("mono.wav");
    testsupport::WriteFile(path, WavBuilder().Chunk("fmt ", Fmt(1, 1, 8000, 8)).Chunk("data", "x"));
    int status = -1;
    const std::string output = Run({"--chunks", path}, &status, path);
    EXPECT_EQ(output.substr(0, output.find("    the walk ends")),
              "{path}: chunks as the module walks them (offset, id, stated size)\n"
              "    12         \"fmt \"           16 bytes  format tag 1 (PCM), 1 channel, 8000 Hz, 8 bits\n"
              "    36         \"data\"            1 byte\n");
    EXPECT_EQ(status, 0);
}

// Where and why the walk ends, as one sentence after "the walk ends".
struct WalkEnd {
    const char* name;
    WavBuilder wav;
    std::string line;
};

// clang-format off
std::vector<WalkEnd> WalkEnds() {
    return {
        {"NoData", WavBuilder().Chunk("fmt ", Fmt(1, 2, 44100, 16)),
         "the walk ends with no \"data\" chunk after the \"fmt \" chunk: the file ends at offset 36"},
        {"DataBeforeFormat", WavBuilder().Chunk("data", kEight).Chunk("fmt ", Fmt(1, 2, 44100, 16)),
         "the walk ends with no \"data\" chunk after the \"fmt \" chunk (the one at offset 12 lies before it, and "
         "the module never looks back): the file ends at offset 52"},
        {"NoFormat", WavBuilder().Chunk("LIST", "INFO", 400),
         "the walk ends with no \"fmt \" chunk before the end of the file: the chunk \"LIST\" at offset 12 states "
         "400 bytes, running past the end of the file (24 bytes)"},
        {"SizePast4GiB", WavBuilder().Chunk("JUNK", "", 0xFFFFFFF8u).Chunk("fmt ", Fmt(1, 2, 44100, 16)),
         "the walk ends with no \"fmt \" chunk found: the chunk \"JUNK\" at offset 12 states a size of 4294967288 "
         "bytes: skipping it would move to offset 4294967308, beyond the module's 32-bit positions (the last it "
         "reaches is 4294967294)"},
        {"Float", WavBuilder().Chunk("fmt ", Fmt(3, 2, 48000, 32)).Chunk("data", kEight),
         "the walk ends at the \"fmt \" chunk, whose format is not PCM"},
    };
}
// clang-format on

class WavinfoWalkEnd : public Wavinfo, public ::testing::WithParamInterface<WalkEnd> {};

void PrintTo(const WalkEnd& c, std::ostream* os) { *os << c.name; }

TEST_P(WavinfoWalkEnd, ReadsAsOneSentence) {
    const std::string path = PathOf(std::string(GetParam().name) + ".wav");
    testsupport::WriteFile(path, GetParam().wav);
    int status = -1;
    const std::string output = Run({"--chunks", path}, &status, path);
    const size_t at = output.find("    the walk ends");
    ASSERT_NE(at, std::string::npos) << output;
    EXPECT_EQ(output.substr(at + 4, output.find('\n', at) - at - 4), GetParam().line);
    EXPECT_EQ(status, 1);
}

INSTANTIATE_TEST_SUITE_P(Files, WavinfoWalkEnd, ::testing::ValuesIn(WalkEnds()),
                         [](const ::testing::TestParamInfo<WalkEnd>& info) { return info.param.name; });

// More sample bytes than the module delivers (a sparse file of 2.5 GiB),
// reported without reading them: the warning, the JSON fields, exit 1.
TEST_F(Wavinfo, DataBeyondTheModulesLimit) {
    const std::string path = PathOf("long.wav");
    const uint32_t dataSize = 0xA0000000u;
    const std::string header =
        "RIFF" + U32(36 + dataSize) + "WAVE" + "fmt " + U32(16) + Fmt(1, 2, 44100, 16) + "data" + U32(dataSize);
    testsupport::WriteFile(path, {{0, header}}, header.size() + dataSize);
    int status = -1;
    EXPECT_EQ(Run({"--no-samples", path}, &status, path),
              "{path}: PCM WAVE\n  sample rate  44100 Hz\n  bits         16\n  channels     2\n"
              "  frames       536870911\n  bytes        2147483644 (not read)\n  warning      the \"data\" chunk "
              "states 2684354560 bytes, more than the module delivers (at most 2147483647: its lengths are signed "
              "32-bit)\n");
    EXPECT_EQ(status, 1) << "the samples cannot be read whole";
    const std::string json = Run({"--no-samples", "--json", path}, &status);
    EXPECT_NE(json.find("\"data_bytes\": 2684354560, \"over_module_limit\": true, \"read_whole\": false, "
                        "\"warning\": \"the \\\"data\\\" chunk states 2684354560 bytes, more than the module "
                        "delivers (at most 2147483647: its lengths are signed 32-bit)\"}"),
              std::string::npos)
        << json;
    EXPECT_EQ(json.find("\"bytes\""), std::string::npos) << "no samples read, so no bytes";
    EXPECT_EQ(json.find("crc32"), std::string::npos) << "no samples read, so no CRC";
    EXPECT_EQ(status, 1);
}

TEST_F(Wavinfo, NoSamplesReadsOnlyTheHeaders) {
    const std::string path = PathOf("good.wav");
    testsupport::WriteFile(path, Canonical(2, 44100, 16, kEight));
    int status = -1;
    EXPECT_EQ(Run({path, "--no-samples"}, &status, path),
              "{path}: PCM WAVE\n  sample rate  44100 Hz\n  bits         16\n  channels     2\n  frames       2\n"
              "  bytes        8 (not read)\n");
    EXPECT_EQ(status, 0);
    Run({"--no-samples", "--raw", PathOf("out.raw"), path}, &status);
    EXPECT_EQ(status, 2) << "--raw needs the samples";
}

// wavinfo's CRC-32 of 64 MiB of samples, as Python's zlib.crc32 gave it for
// the same bytes (wavinfo.crc32 in CTest checks one against Python on each
// run, on random samples of an odd size).
TEST_F(Wavinfo, Crc32OfALargeFile) {
    const std::string path = PathOf("large.wav");
    std::string samples(64u << 20, '\0');
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<char>((i * 2654435761u) >> 13);
    }
    testsupport::WriteFile(path, Canonical(2, 44100, 16, samples));
    int status = -1;
    const std::string output = Run({path}, &status, path);
    EXPECT_NE(output.find("  crc32        a00dedf0\n"), std::string::npos) << output;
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
              "\"channels\": 2, \"frames\": 2, \"data_bytes\": 8, \"over_module_limit\": false, \"read_whole\": "
              "true, \"bytes\": 8, \"crc32\": \"e0b58961\"}\n"
              "{\"path\": \"{bad}\", \"accepted\": false, \"opened\": false, \"reason\": \"the form type at "
              "offset 8 is \\\"AVI \\\", not \\\"WAVE\\\": an AVI file\"}\n");
    EXPECT_EQ(status, 1);
}

TEST_F(Wavinfo, CommandLineConventions) {
    const std::string good = PathOf("good.wav");
    testsupport::WriteFile(good, Canonical(2, 44100, 16, kEight));
    int status = -1;
    const std::string help = Run({"--help"}, &status);
    EXPECT_EQ(help.rfind("usage: wavinfo", 0), 0u);
    EXPECT_EQ(status, 0) << "--help";
    EXPECT_EQ(Run({"-h"}, &status), help);
    EXPECT_EQ(status, 0) << "-h";
    EXPECT_NE(help.find("1 when any is refused or cannot be read whole"), std::string::npos)
        << "the exit status a truncated file gets (the Truncated golden file)";
    EXPECT_NE(help.find("Memory: the module delivers the samples in one call"), std::string::npos);
    EXPECT_EQ(Run({"-", good}, &status, "", true),
              "wavinfo: \"-\" would be standard input, which wavinfo does not read: it opens each file by its path "
              "(a file named \"-\" is ./-)\n");
    EXPECT_EQ(status, 2) << "-";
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

#ifndef _WIN32
// A name that is not UTF-8 (Latin-1 "café" in an old archive): "path" shows
// it with PEP 383 escapes, which JSON readers turn into U+FFFD, and
// "path_bytes" holds its bytes in hexadecimal, exactly. A UTF-8 name has
// no "path_bytes": "path" holds it exactly.
TEST_F(Wavinfo, JsonRecoversANameThatIsNotUtf8) {
    const std::string path = PathOf("caf\xE9.wav");
    const std::string text = PathOf("caf\xC3\xA9.wav");
    testsupport::WriteFile(path, Canonical(1, 8000, 8, kEight));
    testsupport::WriteFile(text, Canonical(1, 8000, 8, kEight));
    int status = -1;
    const std::string output = Run({"--json", path}, &status);
    const std::string field = "\"path_bytes\": \"";
    const size_t at = output.find(field);
    ASSERT_NE(at, std::string::npos) << output;
    const size_t end = output.find('"', at + field.size());
    const std::string hex = output.substr(at + field.size(), end - at - field.size());
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    EXPECT_EQ(bytes, path);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Run({"--json", text}, &status).find("path_bytes"), std::string::npos);
}
#endif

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
