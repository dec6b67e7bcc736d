// SPDX-License-Identifier: MIT
// The host program as a host developer meets it: a few files, each breaking
// one rule, and what wavinfo says of them, natively and under Wine; --json,
// --chunks and the command-line conventions. (That wavinfo names a reason
// for every file the module refuses, and none for a file it opens, is a
// case of the decoder table.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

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
const std::string kSamples600 = Samples(600);
// What sox's decoding of another encoding loses, as wavinfo says it.
const std::string kDecodeLoss =
    "none where sox decodes the encoding (IMA and MS ADPCM, GSM 6.10, A-law, mu-law: 16 bits hold every sample they "
    "decode to); sox refuses others";

class Wavinfo : public DecoderTest {
protected:
    // wavinfo on the given arguments, the library under test named, with
    // "{path}" in what it printed standing for `path`, and "{stem}" for
    // `path` without its ".wav".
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
        const std::string stem = path.size() > 4 ? path.substr(0, path.size() - 4) : "";
        for (size_t at; !stem.empty() && (at = output.find(stem)) != std::string::npos;) {
            output.replace(at, stem.size(), "{stem}");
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
         "read\n  fix          sox {path} -e signed-integer -b 24 -t wavpcm {stem}-pcm.wav\n  loss         rounds "
         "each sample to a 24-bit integer (a 32-bit float's precision at full scale) and clips any beyond full "
         "scale\n", 1},
        {"Extensible", WavBuilder().Chunk("fmt ", FmtExtensible(6, 48000, 24)).Chunk("data", kEight),
         "{path}: not accepted: the format tag at offset 20 is 0xFFFE (WAVE_FORMAT_EXTENSIBLE, whose sub-format is "
         "PCM, tag 0x0001): only tag 1 (PCM, WAVE_FORMAT_PCM) is read\n"
         "  fix          wavinfo --rewrite {stem}-pcm.wav {path}\n", 1},
        {"Ogg", WavBuilder::Bare().Raw("OggS" + std::string(40, '\0')),
         "{path}: not accepted: the first four bytes are \"OggS\", not \"RIFF\": an Ogg file\n"
         "  fix          sox {path} -e signed-integer -t wavpcm {stem}-pcm.wav\n  loss         none for integer "
         "samples where sox reads the kind of file (FLAC, AIFF, big-endian RIFF; Ogg Vorbis and MP3 are lossy "
         "already)\n", 1},
        {"PadByte", WavBuilder().Chunk("LIST", "abc").Raw(std::string(1, '\0')).Chunk("fmt ", Fmt(1, 2, 44100, 16))
                        .Chunk("data", kEight),
         "{path}: not accepted: the chunk \"LIST\" at offset 12 has an odd size (3) and a pad byte after it: the "
         "module reads no pad byte, so it reads the next header at offset 23 and finds \"\\x00fmt\" there; one byte "
         "later is \"fmt \"\n  fix          wavinfo --rewrite {stem}-pcm.wav {path}\n", 1},
        {"DataBeforeFormat", WavBuilder().Chunk("data", kEight).Chunk("fmt ", Fmt(1, 2, 44100, 16)),
         "{path}: PCM WAVE, but it does not open: no \"data\" chunk after the \"fmt \" chunk (the one at offset 12 "
         "lies before it, and the module never looks back): the file ends at offset 52\n"
         "  fix          wavinfo --rewrite {stem}-pcm.wav {path}\n", 1},
        {"SizePast4GiB", WavBuilder().Chunk("JUNK", "", 0xFFFFFFF8u).Chunk("fmt ", Fmt(1, 2, 44100, 16)),
         "{path}: not accepted: the chunk \"JUNK\" at offset 12 states a size of 4294967288 bytes: skipping it would "
         "move to offset 4294967308, beyond the module's 32-bit positions (the last it reaches is 4294967294)\n"
         "  fix          none (it has no \"fmt \" chunk)\n", 1},
        // What streaming writers leave: the module reports 0x7FFFFFFF bytes,
        // wavinfo asks for the 4,000 the file holds and says so; the stated
        // bytes cannot be read whole.
        {"StreamedSize", WavBuilder().Chunk("fmt ", Fmt(1, 1, 8000, 8)).Chunk("data", Samples(4000), 0xFFFFFFFFu),
         "{path}: PCM WAVE\n  sample rate  8000 Hz\n  bits         8\n  channels     1\n  frames       2147483647\n"
         "  bytes        4000 of 4294967295\n  crc32        875a29ef\n  warning      the \"data\" chunk states "
         "4294967295 bytes, but the file holds 4000 after its first sample byte (offset 44)\n  warning      the "
         "\"data\" chunk states 4294967295 bytes, more than the module delivers (at most 2147483647: its lengths are "
         "signed 32-bit)\n  fix          wavinfo --rewrite {stem}-pcm.wav {path}\n", 1},
        // A file cut short: what is there is read, and the exit status says
        // the file was not read whole.
        {"Truncated", WavBuilder().Chunk("fmt ", Fmt(1, 1, 8000, 8)).Chunk("data", kEight, 9),
         "{path}: PCM WAVE\n  sample rate  8000 Hz\n  bits         8\n  channels     1\n  frames       9\n"
         "  bytes        8 of 9\n  crc32        e0b58961\n  warning      the \"data\" chunk states 9 bytes, but the "
         "file holds 8 after its first sample byte (offset 44)\n  fix          wavinfo --rewrite {stem}-pcm.wav "
         "{path}\n", 1},
        {"OggVorbis", WavBuilder().Chunk("fmt ", Fmt(0x674F, 2, 44100, 16)).Chunk("data", kEight),
         "{path}: not accepted: the format tag at offset 20 is 0x674f (Ogg Vorbis, mode 1): only tag 1 (PCM, "
         "WAVE_FORMAT_PCM) is read\n  fix          sox {path} -e signed-integer -b 16 -t wavpcm {stem}-pcm.wav\n"
         "  loss         " + kDecodeLoss + "\n", 1},
        {"OggVorbis3Plus", WavBuilder().Chunk("fmt ", Fmt(0x6771, 2, 44100, 16)).Chunk("data", kEight),
         "{path}: not accepted: the format tag at offset 20 is 0x6771 (Ogg Vorbis, mode 3+): only tag 1 (PCM, "
         "WAVE_FORMAT_PCM) is read\n  fix          sox {path} -e signed-integer -b 16 -t wavpcm {stem}-pcm.wav\n"
         "  loss         " + kDecodeLoss + "\n", 1},
        {"UnregisteredTag", WavBuilder().Chunk("fmt ", Fmt(0x1234, 2, 44100, 16)).Chunk("data", kEight),
         "{path}: not accepted: the format tag at offset 20 is 0x1234: only tag 1 (PCM, WAVE_FORMAT_PCM) is read\n"
         "  fix          sox {path} -e signed-integer -b 16 -t wavpcm {stem}-pcm.wav\n  loss         " + kDecodeLoss +
         "\n", 1},
        // Cut inside "fmt ": after a whole format tag, and before one.
        {"CutInFormat", WavBuilder().Raw("fmt " + U32(16) + Fmt(1, 2, 44100, 16).substr(0, 10)),
         "{path}: PCM WAVE, but it does not open: the file ends at offset 30, inside the \"fmt \" chunk at offset "
         "12, which states 16 bytes and finds 10: no \"data\" chunk can follow\n"
         "  fix          none (it has no \"data\" chunk)\n", 1},
        {"CutInFormatTag", WavBuilder().Raw("fmt " + U32(16) + std::string(1, '\3')),
         "{path}: not accepted: the file ends at offset 21, inside the \"fmt \" chunk at offset 12, which states 16 "
         "bytes and finds 1: its format tag is not there whole\n  fix          none (it has no \"data\" chunk)\n", 1},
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
              "  frames       536870911\n  bytes        2147483644 of 2684354560 (not read)\n  warning      the "
              "\"data\" chunk "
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
              "  bytes        8 of 8 (not read)\n");
    EXPECT_EQ(status, 0);
    Run({"--no-samples", "--raw", PathOf("out.raw"), path}, &status);
    EXPECT_EQ(status, 2) << "--raw needs the samples";
}

// wavinfo's CRC-32 of 64 MiB of samples, as Python's zlib.crc32 gave it for
// the same bytes (wavinfo.crc32 in CTest checks one against Python on each
// run, on random samples of an odd size).
TEST_F(Wavinfo, Crc32OfALargeFile) {
    const std::string path = PathOf("large.wav");
    int status = -1;
    std::string output;
    // 0.6 s here natively, the making of the file included.
    testsupport::Promptly(
        "the CRC-32 of 64 MiB",
        [&] {
            std::string samples(64u << 20, '\0');
            for (size_t i = 0; i < samples.size(); ++i) {
                samples[i] = static_cast<char>((i * 2654435761u) >> 13);
            }
            testsupport::WriteFile(path, Canonical(2, 44100, 16, samples));
            output = Run({path}, &status, path);
        },
        testsupport::Seconds(1.5));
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
    EXPECT_NE(help.find("  --rewrite OUT   write FILE's samples to OUT as a file the module opens\n"),
              std::string::npos);
    const std::string out = PathOf("out.wav");
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--rewrite", out, good, good},
                                               {"--rewrite", out, "--json", good},
                                               {"--raw", out, "--rewrite", out, good},
                                               {good, "--rewrite"}}) {
        Run(arguments, &status);
        EXPECT_EQ(status, 2) << arguments[0] << " " << arguments[1] << " " << arguments[2];
        EXPECT_FALSE(testsupport::FileExists(out));
    }
}

// A name a shell would split is quoted in the fix, as the shell takes it.
TEST_F(Wavinfo, FixQuotesTheName) {
#ifdef _WIN32
    const std::string quoted = "\"{path}\"";
    const std::string out = "\"{stem}-pcm.wav\"";
#else
    const std::string quoted = "'{path}'";
    const std::string out = "'{stem}-pcm.wav'";
#endif
    const std::string path = PathOf("my song.wav");
    testsupport::WriteFile(path, WavBuilder().Chunk("fmt ", FmtExtensible(2, 48000, 24)).Chunk("data", kSamples600));
    int status = -1;
    const std::string output = Run({path}, &status, path);
    EXPECT_NE(output.find("  fix          wavinfo --rewrite " + out + " " + quoted + "\n"), std::string::npos)
        << output;
#ifndef _WIN32
    const std::string apostrophe = PathOf("it's.wav");
    testsupport::WriteFile(apostrophe, WavBuilder().Chunk("fmt ", Fmt(3, 1, 8000, 32)).Chunk("data", kEight));
    EXPECT_NE(Run({apostrophe}, &status).find("  fix          sox '" + PathOf("it") + "'\\''s.wav' -e signed-integer"),
              std::string::npos);
#endif
}

// --json has the fix as "fix", what it loses as "fix_loss", and neither
// where there is no fix.
TEST_F(Wavinfo, JsonNamesTheFix) {
    const std::string path = PathOf("float.wav");
    const std::string cut = PathOf("cut.wav");
    const std::string good = PathOf("good.wav");
    testsupport::WriteFile(path, WavBuilder().Chunk("fmt ", Fmt(3, 2, 48000, 32)).Chunk("data", kEight));
    testsupport::WriteFile(cut, WavBuilder().Chunk("fmt ", Fmt(1, 1, 8000, 8)).Chunk("data", kEight, 9));
    testsupport::WriteFile(good, Canonical(1, 8000, 8, kEight));
    // The names as JSON writes them: a Windows path's backslashes escaped.
    const auto json = [](const std::string& name) {
        std::string escaped;
        for (const char c : name.substr(0, name.size() - 4)) {
            escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
        }
        return escaped;
    };
    int status = -1;
    EXPECT_NE(Run({"--json", path}, &status)
                  .find(", \"fix\": \"sox " + json(path) + ".wav -e signed-integer -b 24 -t wavpcm " + json(path) +
                        "-pcm.wav\", \"fix_loss\": \"rounds each sample to a 24-bit integer (a 32-bit float's "
                        "precision at full scale) and clips any beyond full scale\"}\n"),
              std::string::npos);
    EXPECT_NE(Run({"--json", cut}, &status)
                  .find(", \"fix\": \"wavinfo --rewrite " + json(cut) + "-pcm.wav " + json(cut) + ".wav\"}\n"),
              std::string::npos);
    EXPECT_EQ(Run({"--json", good}, &status).find("fix"), std::string::npos);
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

// ---- --rewrite ------------------------------------------------------------

// A file's bytes, or "" where there is none.
std::string Contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The names a folder holds.
std::set<std::string> Listing(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(dir))) {
        names.insert(entry.path().filename().u8string());
    }
    return names;
}

// A refused file whose samples are integer PCM, laid out as its writer
// lays it out, and what the module must then find in the rewritten one.
struct Rewritable {
    const char* name;
    WavBuilder wav;
    uint32_t rate;
    uint16_t bits;
    uint16_t channels;
    std::string samples;  // the "data" chunk's bytes, as the file holds them
    std::string notes;    // the lines after the first one, with {offset} for nothing
};

// ffmpeg's tag list: "INFO", then "ISFT" with its version, 14 bytes.
const std::string kFfmpegList = "INFO" + std::string("ISFT") + U32(14) + std::string("Lavf59.27.100\0", 14);
// An odd-sized tag list, as a RIFF writer pads it.
const std::string kOddList = "INFOINAM" + U32(5) + "Tone!";
// The notes of a rewritten extensible file.
const std::string kWasExtensible =
    "  note         the format tag was 0xFFFE (WAVE_FORMAT_EXTENSIBLE, whose sub-format is 1 (PCM))\n";
std::string MaskNote(const std::string& mask) {
    return "  note         the speaker mask 0x" + mask + " is not kept: a file with format tag 1 has none\n";
}

// clang-format off
std::vector<Rewritable> RewritableFiles() {
    return {
        // sox -b 24: extensible, 24-bit stereo, a speaker mask, a "fact" chunk.
        {"Sox24Bit", WavBuilder().Chunk("fmt ", FmtExtensible(2, 48000, 24, 24, 0x3)).Chunk("fact", U32(100))
                         .Chunk("data", kSamples600),
         48000, 24, 2, kSamples600,
         kWasExtensible + MaskNote("00000003") + "  dropped      \"fact\" at offset 60, 4 bytes\n"},
        // sox -c 6: extensible, 16-bit, six channels.
        {"Sox6Channels", WavBuilder().Chunk("fmt ", FmtExtensible(6, 48000, 16, 16, 0x3F)).Chunk("fact", U32(50))
                             .Chunk("data", kSamples600),
         48000, 16, 6, kSamples600,
         kWasExtensible + MaskNote("0000003f") + "  dropped      \"fact\" at offset 60, 4 bytes\n"},
        // ffmpeg -c:a pcm_s24le: extensible, its tag list before "data".
        {"Ffmpeg24Bit", WavBuilder().Chunk("fmt ", FmtExtensible(2, 44100, 24, 24, 0x3)).Chunk("LIST", kFfmpegList)
                            .Chunk("data", kSamples600),
         44100, 24, 2, kSamples600,
         kWasExtensible + MaskNote("00000003") + "  kept         \"LIST\" at offset 60, 26 bytes\n"},
        // 20 valid bits in 24-bit samples: the bytes stay, and it is said.
        {"ValidBits", WavBuilder().Chunk("fmt ", FmtExtensible(2, 96000, 24, 20)).Chunk("data", kSamples600),
         96000, 24, 2, kSamples600,
         kWasExtensible + "  note         the file states 20 valid bits in each 24-bit sample: the rewritten one "
         "states 24 bits, with the same bytes (the lowest 4 bits of each sample are padding)\n"},
        // A padded odd-sized "LIST" ahead of "fmt ", and an odd "data" chunk
        // padded too.
        {"PaddedOddList", WavBuilder().Chunk("LIST", kOddList).Raw(std::string(1, '\0'))
                              .Chunk("fmt ", Fmt(1, 1, 8000, 8)).Chunk("data", Samples(7)).Raw(std::string(1, '\0')),
         8000, 8, 1, Samples(7),
         "  kept         \"LIST\" at offset 12, 17 bytes\n"},
        // The same "LIST" with no pad byte, as some writers leave it: the
        // next header follows its last byte.
        {"UnpaddedOddList", WavBuilder().Chunk("LIST", kOddList).Chunk("fmt ", FmtExtensible(1, 8000, 8))
                                .Chunk("data", Samples(7)),
         8000, 8, 1, Samples(7),
         kWasExtensible + "  kept         \"LIST\" at offset 12, 17 bytes\n"},
        // A writer that pads with a byte other than 0: the pad byte is
        // passed over where the next header starts one byte after it.
        {"OddListPaddedWithFF", WavBuilder().Chunk("LIST", kOddList).Raw(std::string(1, '\xFF'))
                                    .Chunk("fmt ", FmtExtensible(1, 8000, 8)).Chunk("data", Samples(7)),
         8000, 8, 1, Samples(7),
         kWasExtensible + "  kept         \"LIST\" at offset 12, 17 bytes\n"},
        {"DataBeforeFormat", WavBuilder().Chunk("data", kSamples600).Chunk("fmt ", Fmt(1, 2, 44100, 16)),
         44100, 16, 2, kSamples600, ""},
        // The first "fmt " is the one: the second is dropped.
        {"SecondFormat", WavBuilder().Chunk("fmt ", FmtExtensible(1, 22050, 16)).Chunk("fmt ", Fmt(3, 2, 8000, 32))
                             .Chunk("data", kSamples600),
         22050, 16, 1, kSamples600,
         kWasExtensible + "  dropped      \"fmt \" at offset 60, 16 bytes\n"},
        // Cut short: the rewritten "data" chunk states what the file holds.
        {"CutShortExtensible", WavBuilder().Chunk("fmt ", FmtExtensible(2, 44100, 16))
                                   .Chunk("data", Samples(956), 176400),
         44100, 16, 2, Samples(956),
         kWasExtensible + "  warning      the \"data\" chunk states 176400 bytes, but the file holds 956 of them: the "
         "rewritten one states and holds those 956\n"},
    };
}
// clang-format on

class WavinfoRewrite : public Wavinfo, public ::testing::WithParamInterface<Rewritable> {};

void PrintTo(const Rewritable& c, std::ostream* os) { *os << c.name; }

// The module refuses the file; wavinfo names --rewrite; the rewritten file
// opens with the file's rate, bits and channels, and Decode delivers the
// file's sample bytes exactly.
TEST_P(WavinfoRewrite, TheModuleOpensWhatItWrites) {
    const Rewritable& c = GetParam();
    const std::string in = PathOf(std::string(c.name) + ".wav");
    const std::string out = PathOf(std::string(c.name) + "-pcm.wav");
    testsupport::WriteFile(in, c.wav);
    const std::wstring wideIn = testsupport::Wide(in);
    ASSERT_FALSE(Api().OpenFile(wideIn.c_str())) << "the module must refuse the original";
    int status = -1;
    EXPECT_NE(Run({in}, &status, in).find("  fix          wavinfo --rewrite {stem}-pcm.wav {path}\n"),
              std::string::npos);
    const std::string output = Run({"--rewrite", out, in}, &status, in);
    EXPECT_EQ(status, 0) << output;
    const std::string first = output.substr(0, output.find('\n') + 1);
    EXPECT_EQ(first, "{path}: rewritten as {stem}-pcm.wav: format tag 1 (PCM), " + std::to_string(c.rate) + " Hz, " +
                         std::to_string(c.bits) + " bits, " + std::to_string(c.channels) + " channel" +
                         (c.channels == 1 ? "" : "s") + ", " + std::to_string(c.samples.size()) + " sample bytes\n");
    EXPECT_EQ(output.substr(first.size()), c.notes);

    const std::wstring wideOut = testsupport::Wide(out);
    ASSERT_TRUE(Api().OpenFile(wideOut.c_str())) << output;
    EXPECT_EQ(Api().GetFrequency(), static_cast<int32_t>(c.rate));
    EXPECT_EQ(Api().GetBit(), c.bits);
    EXPECT_EQ(Api().GetChannel(), c.channels);
    EXPECT_EQ(DecodeAll(static_cast<int32_t>(c.samples.size()) + 100), c.samples);
    EXPECT_NE(Api().CloseFile(), 0);
    EXPECT_EQ(Contents(in), c.wav.Bytes()) << "the original is untouched";
    // A kept "LIST" follows "data" whole, padded to an even size as RIFF wants.
    const std::string written = Contents(out);
    for (const std::string& list : {kFfmpegList, kOddList}) {
        if (c.notes.find("kept") != std::string::npos && c.wav.Bytes().find(list) != std::string::npos) {
            const size_t data = 44 + c.samples.size() + (c.samples.size() & 1);
            EXPECT_EQ(written.substr(data),
                      "LIST" + U32(static_cast<uint32_t>(list.size())) + list + std::string(list.size() & 1, '\0'));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, WavinfoRewrite, ::testing::ValuesIn(RewritableFiles()),
                         [](const ::testing::TestParamInfo<Rewritable>& info) { return info.param.name; });

// Files whose samples are not integer PCM: nothing is written, exit 1, and
// the command that converts them where there is one.
// clang-format off
std::vector<Golden> NotRewritableFiles() {
    return {
        {"Float32", WavBuilder().Chunk("fmt ", Fmt(3, 2, 48000, 32)).Chunk("data", kEight),
         "{path}: not rewritten: its samples are floating-point (format tag 3 (IEEE float)), not integer PCM\n"
         "  fix          sox {path} -e signed-integer -b 24 -t wavpcm {stem}-pcm.wav\n  loss         rounds each "
         "sample to a 24-bit integer (a 32-bit float's precision at full scale) and clips any beyond full scale\n", 1},
        {"Float64", WavBuilder().Chunk("fmt ", Fmt(3, 1, 48000, 64)).Chunk("data", kEight),
         "{path}: not rewritten: its samples are floating-point (format tag 3 (IEEE float)), not integer PCM\n"
         "  fix          sox {path} -e signed-integer -b 32 -t wavpcm {stem}-pcm.wav\n  loss         rounds each "
         "sample to a 32-bit integer and clips any beyond full scale\n", 1},
        {"ExtensibleFloat", WavBuilder().Chunk("fmt ", FmtExtensible(2, 48000, 32, 32, 0x3, 3)).Chunk("data", kEight),
         "{path}: not rewritten: its samples are floating-point (format tag 3 (IEEE float), under "
         "WAVE_FORMAT_EXTENSIBLE), not integer PCM\n"
         "  fix          sox {path} -e signed-integer -b 24 -t wavpcm {stem}-pcm.wav\n  loss         rounds each "
         "sample to a 24-bit integer (a 32-bit float's precision at full scale) and clips any beyond full scale\n", 1},
        {"Adpcm", WavBuilder().Chunk("fmt ", Fmt(2, 1, 8000, 4)).Chunk("data", kEight),
         "{path}: not rewritten: its samples are encoded (format tag 2 (Microsoft ADPCM)), not integer PCM\n"
         "  fix          sox {path} -e signed-integer -b 16 -t wavpcm {stem}-pcm.wav\n  loss         " +
             kDecodeLoss + "\n", 1},
        // The PCM tag in the sub-format's first bytes, but not the registered
        // GUID: a format of some writer's own.
        {"UnknownSubFormat", WavBuilder().Chunk("fmt ", FmtExtensible(2, 48000, 24).replace(39, 1, "\x72"))
                                 .Chunk("data", kEight),
         "{path}: not rewritten: its samples are encoded (format tag 0xfffe (WAVE_FORMAT_EXTENSIBLE), a sub-format of "
         "its own), not integer PCM\n  fix          sox {path} -e signed-integer -b 16 -t wavpcm {stem}-pcm.wav\n"
         "  loss         " + kDecodeLoss + "\n", 1},
        {"NoSamples", WavBuilder().Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("data", ""),
         "{path}: not rewritten: its \"data\" chunk holds no sample bytes\n  fix          none (its \"data\" chunk "
         "holds no sample bytes)\n", 1},
    };
}
// clang-format on

class WavinfoRewriteRefuses : public Wavinfo, public ::testing::WithParamInterface<Golden> {};

TEST_P(WavinfoRewriteRefuses, WritesNothing) {
    const std::string in = PathOf(std::string(GetParam().name) + ".wav");
    const std::string out = PathOf("out.wav");
    testsupport::WriteFile(in, GetParam().wav);
    const std::set<std::string> before = Listing(PathOf(""));
    int status = -1;
    EXPECT_EQ(Run({"--rewrite", out, in}, &status, in), GetParam().output);
    EXPECT_EQ(status, GetParam().status);
    EXPECT_EQ(Listing(PathOf("")), before) << "nothing written";
}

INSTANTIATE_TEST_SUITE_P(Files, WavinfoRewriteRefuses, ::testing::ValuesIn(NotRewritableFiles()),
                         [](const ::testing::TestParamInfo<Golden>& info) { return info.param.name; });

// OUT that is FILE, by its own name or another: exit 2, FILE unchanged,
// nothing beside it.
TEST_F(Wavinfo, RewriteNeverWritesOverTheFile) {
    const WavBuilder wav = WavBuilder().Chunk("fmt ", FmtExtensible(2, 48000, 24)).Chunk("data", kSamples600);
    const std::string in = PathOf("in.wav");
    testsupport::WriteFile(in, wav);
    std::vector<std::string> names = {in, PathOf(".") + "/in.wav"};
#ifndef _WIN32
    ASSERT_EQ(link(in.c_str(), PathOf("link.wav").c_str()), 0);
    names.push_back(PathOf("link.wav"));
#endif
    const std::set<std::string> before = Listing(PathOf(""));
    for (const std::string& out : names) {
        int status = -1;
        const std::string output = Run({"--rewrite", out, in}, &status, in, true);
        EXPECT_NE(output.find(" is the file it would rewrite: --rewrite never writes over the file it reads\n"),
                  std::string::npos)
            << output;
        EXPECT_EQ(status, 2) << out;
        EXPECT_EQ(Contents(in), wav.Bytes()) << out;
        EXPECT_EQ(Listing(PathOf("")), before) << out;
    }
}

// OUT in a folder that does not exist: exit 2, the system's words, nothing
// written.
TEST_F(Wavinfo, RewriteIntoAMissingFolder) {
    const std::string in = PathOf("in.wav");
    testsupport::WriteFile(in, WavBuilder().Chunk("fmt ", FmtExtensible(2, 48000, 24)).Chunk("data", kSamples600));
    const std::set<std::string> before = Listing(PathOf(""));
    int status = -1;
    const std::string output = Run({"--rewrite", PathOf("missing") + "/out.wav", in}, &status, in, true);
    EXPECT_NE(output.find("out.wav: cannot be written: "), std::string::npos) << output;
    EXPECT_EQ(status, 2);
    EXPECT_EQ(Listing(PathOf("")), before);
}

// An existing OUT is replaced whole.
TEST_F(Wavinfo, RewriteReplacesAnExistingOut) {
    const std::string in = PathOf("in.wav");
    const std::string out = PathOf("out.wav");
    testsupport::WriteFile(in, WavBuilder().Chunk("data", kEight).Chunk("fmt ", Fmt(1, 1, 8000, 8)));
    testsupport::WriteFile(out, WavBuilder::Bare().Raw(std::string(5000, 'x')));
    int status = -1;
    Run({"--rewrite", out, in}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Contents(out), Canonical(1, 8000, 8, kEight).Bytes());
}

// Samples past 2 GiB (a sparse file of 2.5 GiB, with a few runs of bytes
// set, one after 3 MiB of zeros written out, and a hole at the end): all
// of them are rewritten where they were, and the output says the module
// still delivers only the first 2 GiB.
TEST_F(Wavinfo, RewriteKeepsSamplesPast2GiB) {
    const std::string in = PathOf("long.wav");
    const std::string out = PathOf("long-pcm.wav");
    const uint32_t dataSize = 0xA0000000u;
    const std::string header =
        "RIFF" + U32(60 + dataSize) + "WAVE" + "fmt " + U32(40) + FmtExtensible(2, 44100, 16) + "data" + U32(dataSize);
    const std::string first = Samples(4096) + std::string(3u << 20, '\0') + Samples(1000);
    const std::string late = Samples(1000).substr(500);
    const uint64_t lateOffset = dataSize - (3u << 20);  // in the samples
    testsupport::WriteFile(in, {{0, header + first}, {header.size() + lateOffset, late}}, header.size() + dataSize);
    int status = -1;
    std::string output;
    // 33 ms here natively, but 8 s under Wine, which writes the holes out.
    testsupport::Promptly(
        "the rewrite of 2.5 GiB",
        [&] {
            output = Run({"--rewrite", out, in}, &status, in);
        },
        testsupport::Seconds(1));
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("2684354560 sample bytes\n"), std::string::npos) << output;
    EXPECT_NE(output.find("  warning      the \"data\" chunk states 2684354560 bytes, more than the module delivers "
                          "(at most 2147483647: its lengths are signed 32-bit)\n"),
              std::string::npos)
        << output;
    const std::wstring wideOut = testsupport::Wide(out);
    ASSERT_TRUE(Api().OpenFile(wideOut.c_str()));
    EXPECT_EQ(Api().GetSampleLength(), 0x7FFFFFFF / 4);
    EXPECT_EQ(DecodeAll(static_cast<int32_t>(first.size())), first);
    EXPECT_NE(Api().CloseFile(), 0);
    std::ifstream written(out, std::ios::binary | std::ios::ate);
    ASSERT_EQ(static_cast<uint64_t>(written.tellg()), 44u + dataSize);
    std::string there(late.size(), '\0');
    written.seekg(static_cast<std::streamoff>(44 + lateOffset));
    written.read(there.data(), static_cast<std::streamsize>(there.size()));
    EXPECT_EQ(there, late);
}

#ifndef _WIN32
// A write that fails (the file-size limit stands in for a full disk) and a
// run that a signal ends while it writes: neither leaves a partial OUT nor
// its unfinished file, and an OUT that was there stays as it was.
TEST_F(Wavinfo, RewriteThatFailsLeavesNoPartialOut) {
    const std::string in = PathOf("in.wav");
    const std::string out = PathOf("out.wav");
    testsupport::WriteFile(in, WavBuilder().Chunk("fmt ", FmtExtensible(2, 48000, 24)).Chunk("data", Samples(200000)));
    testsupport::WriteFile(out, WavBuilder::Bare().Raw("an earlier OUT"));
    const std::set<std::string> before = Listing(PathOf(""));
    struct rlimit was;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    for (const bool ignored : {true, false}) {
        SCOPED_TRACE(ignored ? "SIGXFSZ ignored: the write fails" : "SIGXFSZ ends the run");
        struct rlimit limit = was;
        limit.rlim_cur = 65536;
        signal(SIGXFSZ, ignored ? SIG_IGN : SIG_DFL);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        int status = -1;
        const std::string output = Run({"--rewrite", out, in}, &status, "", true);
        setrlimit(RLIMIT_FSIZE, &was);
        signal(SIGXFSZ, SIG_DFL);
        if (ignored) {
            EXPECT_NE(output.find("out.wav: cannot be written: File too large\n"), std::string::npos) << output;
            EXPECT_EQ(status, 2);
        } else {
            EXPECT_NE(status, 0) << output;
        }
        EXPECT_EQ(Contents(out), "an earlier OUT");
        EXPECT_EQ(Listing(PathOf("")), before);
    }
}
#endif

// The report names each file on standard error, after its own report.
TEST_F(Wavinfo, ErrorsNameTheirFile) {
    const std::string cut = PathOf("cut.wav");
    testsupport::WriteFile(cut, WavBuilder().Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("data", Samples(956), 176400));
    int status = -1;
    const std::string output = Run({cut}, &status, cut, true);
    EXPECT_NE(output.find("  bytes        956 of 176400\n"), std::string::npos) << output;
    EXPECT_NE(output.find("  fix          wavinfo --rewrite {stem}-pcm.wav {path}\nwavinfo: {path}: the file ends "
                          "before its samples do\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(status, 1);
}

// The count line after several files: those that open, of them those cut
// short, and those refused, each number with its own plural.
TEST_F(Wavinfo, CountLineSaysWhatOpens) {
    const std::string cut = PathOf("cut.wav");
    const std::string whole = PathOf("whole.wav");
    const std::string refused = PathOf("refused.wav");
    testsupport::WriteFile(cut, WavBuilder().Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("data", Samples(956), 176400));
    testsupport::WriteFile(whole, Canonical(2, 44100, 16, kEight));
    testsupport::WriteFile(refused, WavBuilder().Chunk("fmt ", Fmt(3, 2, 48000, 32)).Chunk("data", kEight));
    struct CountRun {
        std::vector<std::string> files;
        std::string line;
        int status;
    };
    const std::vector<CountRun> runs = {
        {{cut, whole, refused}, "wavinfo: 2 files open (1 of them cut short), 1 file is refused\n", 1},
        {{cut, refused}, "wavinfo: 1 file opens (cut short), 1 file is refused\n", 1},
        {{whole, cut}, "wavinfo: 2 files open (1 of them cut short), 0 files are refused\n", 1},
        {{whole, whole}, "wavinfo: 2 files open, 0 files are refused\n", 0},
    };
    for (const CountRun& run : runs) {
        int status = -1;
        const std::string output = Run(run.files, &status, "", true);
        ASSERT_GT(output.size(), run.line.size()) << output;
        EXPECT_EQ(output.substr(output.size() - run.line.size()), run.line) << output;
        EXPECT_EQ(status, run.status) << run.line;
    }
}

// Values the module reports otherwise than the file states them: the low
// byte of a channel count past 255, and 0 for a field a short "fmt "
// chunk does not reach.
struct ValueCase {
    const char* name;
    std::string format;
    std::string warnings;
};

// clang-format off
std::vector<ValueCase> ValueCases() {
    return {
        {"Channels258", Fmt(1, 258, 8000, 8),
         "  warning      the \"fmt \" chunk states 258 channels; the module reports only the low byte of the count, "
         "2\n"},
        {"Channels256", Fmt(1, 256, 8000, 8),
         "  warning      the \"fmt \" chunk states 256 channels; the module reports only the low byte of the count, 0, "
         "so 0 frames\n"},
        {"ShortFormat", Fmt(1, 1, 8000, 8, 14),
         "  warning      the \"fmt \" chunk holds 14 bytes, which end before its bits per sample (at offset 14 of its "
         "body): the module reports 0, so 0 frames\n"},
        {"Channels0", Fmt(1, 0, 8000, 8),
         "  warning      the \"fmt \" chunk states 0 channels, so 0 frames\n"},
        {"ZeroRate", Fmt(1, 1, 0, 8),
         "  warning      the \"fmt \" chunk states a sample rate of 0\n"},
    };
}
// clang-format on

class WavinfoValues : public Wavinfo, public ::testing::WithParamInterface<ValueCase> {};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

TEST_P(WavinfoValues, AreWarnedOf) {
    const std::string path = PathOf(std::string(GetParam().name) + ".wav");
    testsupport::WriteFile(path, WavBuilder().Chunk("fmt ", GetParam().format).Chunk("data", kEight));
    int status = -1;
    const std::string output = Run({"--no-samples", path}, &status, path);
    const size_t at = output.find("  warning");
    EXPECT_EQ(at == std::string::npos ? output : output.substr(at), GetParam().warnings);
}

INSTANTIATE_TEST_SUITE_P(Files, WavinfoValues, ::testing::ValuesIn(ValueCases()),
                         [](const ::testing::TestParamInfo<ValueCase>& info) { return info.param.name; });

}  // namespace
