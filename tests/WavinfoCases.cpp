// SPDX-License-Identifier: MIT
// The host program as a host developer meets it: a few files, each breaking
// one rule, and what wavinfo says of them, natively and under Wine; --json,
// --chunks and the command-line conventions. (That wavinfo names a reason
// for every file the module refuses, and none for a file it opens, is a
// case of the decoder table.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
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

// ---- The RIFF family's other members, byte by byte ------------------------

std::string Be32(uint32_t value) {
    const std::string le = U32(value);
    return std::string(le.rbegin(), le.rend());
}

std::string U64(uint64_t value) { return U32(static_cast<uint32_t>(value)) + U32(static_cast<uint32_t>(value >> 32)); }

// A little-endian record as RIFX states it: each field of `widths` bytes
// turned round, the rest as it is.
std::string BigEndianFields(std::string record, const std::vector<size_t>& widths) {
    size_t at = 0;
    for (const size_t width : widths) {
        std::reverse(record.begin() + static_cast<std::ptrdiff_t>(at),
                     record.begin() + static_cast<std::ptrdiff_t>(at + width));
        at += width;
    }
    return record;
}

// WAVEFORMATEX's fields, and WAVEFORMATEXTENSIBLE's up to its GUID.
const std::vector<size_t> kFormatFields = {2, 2, 4, 4, 2, 2};
const std::vector<size_t> kExtensibleFields = {2, 2, 4, 4, 2, 2, 2, 2, 4};

// A RIFX "fmt " body for integer PCM: WAVEFORMATEX, or extensible with the
// GUID as sox writes it (the tag big-endian, the rest as RIFF's), or with
// each of the GUID's fields big-endian, as other writers state it.
enum class RifxGuid { None, Sox, BigEndian };
std::string RifxFmt(uint16_t channels, uint32_t rate, uint16_t bits, RifxGuid guid = RifxGuid::None) {
    if (guid == RifxGuid::None) {
        return BigEndianFields(Fmt(1, channels, rate, bits), kFormatFields);
    }
    std::vector<size_t> fields = kExtensibleFields;
    const std::vector<size_t> guidFields =
        guid == RifxGuid::Sox ? std::vector<size_t>{2} : std::vector<size_t>{4, 2, 2};
    fields.insert(fields.end(), guidFields.begin(), guidFields.end());
    return BigEndianFields(FmtExtensible(channels, rate, bits), fields);
}

// A RIFX file of these chunks, each padded to an even size.
WavBuilder Rifx(const std::vector<std::pair<std::string, std::string>>& chunks) {
    std::string body = "WAVE";
    for (const auto& [id, bytes] : chunks) {
        body += id + Be32(static_cast<uint32_t>(bytes.size())) + bytes + std::string(bytes.size() & 1, '\0');
    }
    return WavBuilder::Bare().Raw("RIFX" + Be32(static_cast<uint32_t>(body.size())) + body);
}

// Samples of `width` bytes each turned round: RIFX's order to RIFF's.
std::string TurnedRound(std::string samples, size_t width) {
    for (size_t at = 0; at + width <= samples.size(); at += width) {
        std::reverse(samples.begin() + static_cast<std::ptrdiff_t>(at),
                     samples.begin() + static_cast<std::ptrdiff_t>(at + width));
    }
    return samples;
}

// An RF64 (or BW64) file: 0xFFFFFFFF for the RIFF and "data" sizes, the
// real ones in "ds64", which comes first.
WavBuilder Rf64(const std::string& id, const std::string& format, const std::string& samples,
                const std::string& after = "") {
    const uint64_t riffSize = 4 + (8 + 28) + 8 + format.size() + 8 + samples.size() + after.size();
    const std::string ds64 = U64(riffSize) + U64(samples.size()) + U64(samples.size() / 4) + U32(0);
    return WavBuilder::Bare().Raw(id + U32(0xFFFFFFFFu) + "WAVE" + "ds64" + U32(28) + ds64 + "fmt " +
                                  U32(static_cast<uint32_t>(format.size())) + format + "data" + U32(0xFFFFFFFFu) +
                                  samples + after);
}

// A name as JSON writes it: a Windows path's backslashes escaped.
std::string JsonBody(const std::string& name) {
    std::string escaped;
    for (const char c : name) {
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    return escaped;
}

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
        {"Extensible", WavBuilder().Chunk("fmt ", FmtExtensible(6, 48000, 24)).Chunk("data", Samples(36)),
         "{path}: not accepted: the format tag at offset 20 is 0xFFFE (WAVE_FORMAT_EXTENSIBLE, whose sub-format is "
         "PCM, tag 0x0001): only tag 1 (PCM, WAVE_FORMAT_PCM) is read\n"
         "  fix          wavinfo --rewrite {stem}-pcm.wav {path}\n", 1},
        {"Ogg", WavBuilder::Bare().Raw("OggS" + std::string(40, '\0')),
         "{path}: not accepted: the first four bytes are \"OggS\", not \"RIFF\": an Ogg file\n"
         "  fix          sox {path} -e signed-integer -t wavpcm {stem}-pcm.wav\n  loss         none for integer "
         "samples where sox reads the kind of file (FLAC, AIFF, Wave64; Ogg Vorbis and MP3 are lossy already)\n", 1},
        // Sony's Wave64, whose GUID starts "riff": sox reads it when told
        // its kind, which a name ending in .wav does not tell it.
        {"Wave64", WavBuilder::Bare().Raw(std::string("riff\x2e\x91\xcf\x11\xa5\xd6\x28\xdb\x04\xc1\0\0", 16) +
                                          U64(120) + "wave" + std::string(36, '\0')),
         "{path}: not accepted: the first four bytes are \"riff\", not \"RIFF\": a Sony Wave64 file\n"
         "  fix          sox -t w64 {path} -e signed-integer -t wavpcm {stem}-pcm.wav\n  loss         none for "
         "integer samples where sox reads the kind of file (FLAC, AIFF, Wave64; Ogg Vorbis and MP3 are lossy "
         "already)\n", 1},
        {"LowerCaseRiff", WavBuilder::Bare().Raw("riff" + U32(36) + "WAVE" + std::string(32, '\0')),
         "{path}: not accepted: the first four bytes are \"riff\", not \"RIFF\": a RIFF id in lower case\n"
         "  fix          none (it is not a RIFF WAVE file)\n", 1},
        // An extensible record cut to WAVEFORMATEX's 18 bytes: no sub-format
        // to rewrite by, and sox reads no such file either.
        {"ExtensibleCutTo18", WavBuilder().Chunk("fmt ", FmtExtensible(2, 48000, 24).substr(0, 18))
                                  .Chunk("data", kSamples600),
         "{path}: not accepted: the format tag at offset 20 is 0xfffe (WAVE_FORMAT_EXTENSIBLE): only tag 1 (PCM, "
         "WAVE_FORMAT_PCM) is read\n  fix          none (its \"fmt \" chunk is extensible but holds 18 of the "
         "record's 40 bytes, and sox, which would convert the samples, reads no such file)\n", 1},
        // The RIFF family's other members: rewritten where the samples are
        // integer PCM, and where they are not, a sox line only where sox
        // reads the file.
        {"Rifx", Rifx({{"fmt ", RifxFmt(2, 48000, 24, RifxGuid::BigEndian)}, {"data", kEight}}),
         "{path}: not accepted: the first four bytes are \"RIFX\", not \"RIFF\": a big-endian RIFF file\n"
         "  fix          wavinfo --rewrite {stem}-pcm.wav {path}\n", 1},
        {"Rf64", Rf64("RF64", Fmt(1, 2, 44100, 16), kEight),
         "{path}: not accepted: the first four bytes are \"RF64\", not \"RIFF\": an RF64 file, WAVE with 64-bit "
         "sizes\n  fix          wavinfo --rewrite {stem}-pcm.wav {path}\n", 1},
        {"Bw64Float", Rf64("BW64", Fmt(3, 2, 44100, 32), kEight),
         "{path}: not accepted: the first four bytes are \"BW64\", not \"RIFF\": a BW64 file, WAVE with 64-bit "
         "sizes\n  fix          none (sox, which would convert the samples, reads no BW64 file)\n", 1},
        {"RifxBigEndianGuidFloat", Rifx({{"fmt ", BigEndianFields(FmtExtensible(2, 48000, 32, 32, 0, 3),
                                                                  {2, 2, 4, 4, 2, 2, 2, 2, 4, 4, 2, 2})},
                                          {"data", kEight}}),
         "{path}: not accepted: the first four bytes are \"RIFX\", not \"RIFF\": a big-endian RIFF file\n"
         "  fix          none (sox, which would convert the samples, reads no RIFX file whose extensible sub-format "
         "is stated big-endian)\n", 1},
        {"PadByte", WavBuilder().Chunk("LIST", "abc").Raw(std::string(1, '\0')).Chunk("fmt ", Fmt(1, 2, 44100, 16))
                        .Chunk("data", kEight),
         "{path}: not accepted: the chunk \"LIST\" at offset 12 has an odd size (3) and a pad byte after it: the "
         "module reads no pad byte, so it reads the next header at offset 23 and finds \"\\x00fmt\" there; one byte "
         "later is \"fmt \"\n  fix          wavinfo --rewrite {stem}-pcm.wav {path}\n", 1},
        // A pad byte that is a blank: the four bytes at it make an id too,
        // but one byte later is the "fmt " the walk looks for.
        {"PadByteBlank", WavBuilder().Chunk("LIST", "abc").Raw(" ").Chunk("fmt ", Fmt(1, 2, 44100, 16))
                             .Chunk("data", kEight),
         "{path}: not accepted: the chunk \"LIST\" at offset 12 has an odd size (3) and a pad byte after it: the "
         "module reads no pad byte, so it reads the next header at offset 23 and finds \" fmt\" there; one byte "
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
// With --json the walk's chunks are members of the file's object, after
// its path: each header's offset, id (its bytes as U+0000 to U+00FF) and
// stated size, the format record the walk reads, and why the walk ended.
TEST_F(Wavinfo, ChunksInJson) {
    const std::string path = PathOf("list.wav");
    testsupport::WriteFile(path, WavBuilder()
                                     .Chunk(std::string("\xe9"
                                                        "a\"\x01",
                                                        4),
                                            "")
                                     .Chunk("fmt ", FmtExtensible(2, 48000, 24))
                                     .Chunk("data", kEight));
    int status = -1;
    const std::string output = Run({"--chunks", "--json", path}, &status);
    EXPECT_EQ(
        output.substr(output.find("\", \"chunks\"")),
        "\", \"chunks\": [{\"offset\": 12, \"id\": \"\xc3\xa9"
        "a\\\"\\u0001\", \"size\": 0}, {\"offset\": 20, "
        "\"id\": \"fmt \", \"size\": 40, \"format\": {\"format_tag\": 65534, \"channels\": 2, \"sample_rate\": "
        "48000, \"bits\": 24, \"sub_format_tag\": 1}}], \"walk_end\": \"at the \\\"fmt \\\" chunk, whose format "
        "is not PCM\", \"accepted\": false, \"opened\": false, \"reason\": \"the format tag at offset 28 is 0xFFFE "
        "(WAVE_FORMAT_EXTENSIBLE, whose sub-format is PCM, tag 0x0001): only tag 1 (PCM, WAVE_FORMAT_PCM) is "
        "read\", \"fix\": \"wavinfo --rewrite " +
            JsonBody(PathOf("list-pcm.wav")) + " " + JsonBody(path) + "\"}\n");
    EXPECT_EQ(status, 1);
}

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
    // Two steps, each with its bound afresh: the making of the file, and
    // wavinfo's run; 0.6 s here natively for both, while other builds ran.
    testsupport::Promptly(
        "the CRC-32 of 64 MiB",
        [&] {
            std::string samples(64u << 20, '\0');
            for (size_t i = 0; i < samples.size(); ++i) {
                samples[i] = static_cast<char>((i * 2654435761u) >> 13);
            }
            testsupport::WriteFile(path, Canonical(2, 44100, 16, samples));
            testsupport::StillGoing();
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
              "offset 8 is \\\"AVI \\\", not \\\"WAVE\\\": an AVI file\", \"fix\": null, \"fix_none\": \"it is not a "
              "RIFF WAVE file\"}\n");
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
              "(a file named \"-\" is ./-, or - after --)\n");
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
                                               {"--force", good},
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
    const std::string text = PathOf("notes.txt");
    testsupport::WriteFile(text, WavBuilder::Bare().Raw("not a sound file"));
    EXPECT_NE(Run({"--json", text}, &status).find(", \"fix\": null, \"fix_none\": \"it is not a RIFF WAVE file\"}\n"),
              std::string::npos)
        << "a refused file with no fix";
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
std::string Contents(const std::string& path) { return testsupport::ReadBytes(path).value_or(""); }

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
    std::string samples;            // the rewritten "data" chunk's bytes: the file's, little-endian
    std::string notes;              // the lines after the first one
    std::vector<std::string> kept;  // the bodies of the "LIST" chunks it keeps, in order
};

// ffmpeg's tag list: "INFO", then "ISFT" with its version, 14 bytes.
const std::string kFfmpegList = "INFO" + std::string("ISFT") + U32(14) + std::string("Lavf59.27.100\0", 14);
// An odd-sized tag list, as a RIFF writer pads it.
const std::string kOddList = "INFOINAM" + U32(5) + "Tone!";
// The notes of a rewritten extensible file.
const std::string kWasExtensible =
    "  note         the format tag was 0xFFFE (WAVE_FORMAT_EXTENSIBLE, whose sub-format is 1 (PCM))\n";
const std::string kWasRifx =
    "  note         the file was RIFX, big-endian: each sample's bytes are now in little-endian order, with the "
    "same values\n";
std::string MaskNote(const std::string& mask) {
    return "  note         the speaker mask 0x" + mask + " is not kept: a file with format tag 1 has none\n";
}
std::string ListNote(const char* role, uint64_t offset, size_t size) {
    return std::string("  ") + role + std::string(13 - std::string(role).size(), ' ') + "\"LIST\" at offset " +
           std::to_string(offset) + ", " + std::to_string(size) + " bytes\n";
}

// ---- What another reader finds --------------------------------------------

// The rewritten file as a RIFF reader other than the module reads it: the
// header's fields held to what a canonical file of those samples states,
// and what follows "data".
struct CanonicalRead {
    std::string fault;  // the first field that is not as a canonical file states it; "" for none
    std::string samples;
    std::vector<std::string> lists;  // the bodies of the "LIST" chunks after "data"
};

uint32_t Le32At(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    }
    return value;
}

uint16_t Le16At(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1])
                                                                             << 8);
}

// Notes the first field that states other than it should.
void Expect(std::string* fault, const std::string& what, uint64_t stated, uint64_t wanted) {
    if (fault->empty() && stated != wanted) {
        *fault = what + " states " + std::to_string(stated) + ", not " + std::to_string(wanted);
    }
}

// The first field of a canonical header (a file's first 44 bytes, of a
// file of `fileSize` bytes) that is not as it should be; "" for none.
std::string HeaderFault(const std::string& head, uint64_t fileSize, uint32_t rate, uint16_t bits, uint16_t channels) {
    if (head.size() < 44 || head.compare(0, 4, "RIFF") != 0 || head.compare(8, 8, "WAVEfmt ") != 0 ||
        head.compare(36, 4, "data") != 0) {
        return "not a canonical header";
    }
    std::string fault;
    const uint32_t align = channels * ((bits + 7u) / 8u);
    Expect(&fault, "the RIFF size (the file's size less 8)", Le32At(head, 4),
           std::min<uint64_t>(fileSize - 8, 0xFFFFFFFFu));
    Expect(&fault, "the \"fmt \" size", Le32At(head, 16), 16);
    Expect(&fault, "the format tag", Le16At(head, 20), 1);
    Expect(&fault, "the channel count", Le16At(head, 22), channels);
    Expect(&fault, "the sample rate", Le32At(head, 24), rate);
    Expect(&fault, "the byte rate", Le32At(head, 28), uint64_t{rate} * align);
    Expect(&fault, "the block align", Le16At(head, 32), align);
    Expect(&fault, "the bits per sample", Le16At(head, 34), bits);
    const uint32_t dataSize = Le32At(head, 40);
    Expect(&fault, "the \"data\" size (the bytes it holds)", dataSize, std::min<uint64_t>(dataSize, fileSize - 44));
    return fault;
}

CanonicalRead ReadCanonical(const std::string& file, uint32_t rate, uint16_t bits, uint16_t channels) {
    CanonicalRead read;
    read.fault = HeaderFault(file.substr(0, 44), file.size(), rate, bits, channels);
    if (!read.fault.empty()) {
        return read;
    }
    const auto fault = [&read](const std::string& what, uint64_t stated, uint64_t wanted) {
        Expect(&read.fault, what, stated, wanted);
    };
    const uint32_t dataSize = Le32At(file, 40);
    read.samples = file.substr(44, dataSize);
    // RIFF's chunks after "data", each padded with a 0 to an even size.
    for (size_t at = 44 + dataSize + (dataSize & 1); read.fault.empty() && at < file.size();) {
        const uint32_t size = at + 8 <= file.size() ? Le32At(file, at + 4) : 0;
        fault("the chunk after \"data\" at offset " + std::to_string(at) + " (its end)",
              std::min<uint64_t>(file.size(), at + 8 + uint64_t{size} + (size & 1)),
              at + 8 + uint64_t{size} + (size & 1));
        if (read.fault.empty() && (size & 1) != 0) {
            fault("the pad byte of the chunk at offset " + std::to_string(at),
                  static_cast<unsigned char>(file[at + 8 + size]), 0);
        }
        if (file.compare(at, 4, "LIST") == 0) {
            read.lists.push_back(file.substr(at + 8, size));
        }
        at += 8 + uint64_t{size} + (size & 1);
    }
    return read;
}

// 31 empty "JUNK" chunks (or more) ahead of the rest: every "LIST" is kept
// however many chunks come first, the dropped ones are listed up to 32 and
// counted all.
Rewritable AfterJunk(const char* name, int junk) {
    WavBuilder wav;
    std::string notes = kWasExtensible;
    for (int i = 0; i < junk; ++i) {
        wav.Chunk("JUNK", "");
        if (i < 32) {
            notes += "  dropped      \"JUNK\" at offset " + std::to_string(12 + 8 * i) + ", 0 bytes\n";
        }
    }
    const uint64_t list = 12 + 8 * junk + 48 + 8 + 600;
    wav.Chunk("fmt ", FmtExtensible(2, 48000, 16)).Chunk("data", kSamples600).Chunk("LIST", kFfmpegList);
    notes += junk < 32 ? ListNote("kept", list, kFfmpegList.size())
                       : "  kept         1 more chunk\n  dropped      " + std::to_string(junk - 32) + " more chunk" +
                             (junk - 32 == 1 ? "" : "s") + "\n";
    return {name, wav, 48000, 16, 2, kSamples600, notes, {kFfmpegList}};
}

// An odd "LIST" after "data" padded with a blank, a whole "LIST" after it,
// and `stray` bytes at the end, fewer than a header: both are kept. (With
// no pad byte, the blank and "LIS" would make an id whose chunk the end of
// the file cuts short; stray bytes end the padded reading no worse.)
Rewritable StrayBytesAfterLists(const char* name, const std::string& stray) {
    return {name,
            WavBuilder()
                .Chunk("fmt ", FmtExtensible(1, 8000, 8))
                .Chunk("data", Samples(8))
                .Chunk("LIST", kOddList)
                .Raw(" ")
                .Chunk("LIST", kFfmpegList)
                .Raw(stray),
            8000,
            8,
            1,
            Samples(8),
            kWasExtensible + ListNote("kept", 76, 17) + ListNote("kept", 102, 26),
            {kOddList, kFfmpegList}};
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
         kWasExtensible + MaskNote("00000003") + ListNote("kept", 60, 26), {kFfmpegList}},
        // 20 valid bits in 24-bit samples: the bytes stay, and it is said.
        {"ValidBits", WavBuilder().Chunk("fmt ", FmtExtensible(2, 96000, 24, 20)).Chunk("data", kSamples600),
         96000, 24, 2, kSamples600,
         kWasExtensible + "  note         the file states 20 valid bits in each 24-bit sample: the rewritten one "
         "states 24 bits, with the same bytes (the lowest 4 bits of each sample are padding)\n"},
        // 32 valid bits said of 24-bit samples: the bytes stay, and it is said.
        {"ValidBitsPastContainer", WavBuilder().Chunk("fmt ", FmtExtensible(2, 96000, 24, 32))
                                       .Chunk("data", kSamples600),
         96000, 24, 2, kSamples600,
         kWasExtensible + "  note         the file states 32 valid bits in each 24-bit sample, more than the sample "
         "holds: the rewritten one states 24 bits, with the same bytes\n"},
        StrayBytesAfterLists("StrayByteAfterLists", "a"),
        StrayBytesAfterLists("SevenStrayBytesAfterLists", "abcdefg"),
        // A padded odd-sized "LIST" ahead of "fmt ", and an odd "data" chunk
        // padded too.
        {"PaddedOddList", WavBuilder().Chunk("LIST", kOddList).Raw(std::string(1, '\0'))
                              .Chunk("fmt ", Fmt(1, 1, 8000, 8)).Chunk("data", Samples(7)).Raw(std::string(1, '\0')),
         8000, 8, 1, Samples(7), ListNote("kept", 12, 17), {kOddList}},
        // The same "LIST" with no pad byte, as some writers leave it: the
        // next header follows its last byte.
        {"UnpaddedOddList", WavBuilder().Chunk("LIST", kOddList).Chunk("fmt ", FmtExtensible(1, 8000, 8))
                                .Chunk("data", Samples(7)),
         8000, 8, 1, Samples(7), kWasExtensible + ListNote("kept", 12, 17), {kOddList}},
        // ... and unpadded before a "data" chunk whose size's first byte is
        // printable: one byte on, "ata" and that byte make an id too, whose
        // chunk the end of the file cuts short, where the reading with no
        // pad byte comes to "data".
        {"UnpaddedOddListBeforeData", WavBuilder().Chunk("fmt ", FmtExtensible(1, 8000, 8)).Chunk("LIST", kOddList)
                                          .Chunk("data", Samples(0x41)),
         8000, 8, 1, Samples(0x41), kWasExtensible + ListNote("kept", 60, 17), {kOddList}},
        // Writers that pad with a byte other than 0 (0xFF, a blank, 0x55):
        // the pad byte is passed over where the reading goes on from it,
        // whatever its value.
        {"OddListPaddedWithFF", WavBuilder().Chunk("LIST", kOddList).Raw(std::string(1, '\xFF'))
                                    .Chunk("fmt ", FmtExtensible(1, 8000, 8)).Chunk("data", Samples(7)),
         8000, 8, 1, Samples(7), kWasExtensible + ListNote("kept", 12, 17), {kOddList}},
        {"OddListPaddedWithBlank", WavBuilder().Chunk("LIST", kOddList).Raw(" ")
                                       .Chunk("fmt ", FmtExtensible(1, 8000, 8)).Chunk("data", Samples(7)),
         8000, 8, 1, Samples(7), kWasExtensible + ListNote("kept", 12, 17), {kOddList}},
        {"OddListPaddedWith55", WavBuilder().Chunk("LIST", kOddList).Raw("\x55")
                                    .Chunk("fmt ", Fmt(1, 1, 8000, 8)).Chunk("data", Samples(7)),
         8000, 8, 1, Samples(7), ListNote("kept", 12, 17), {kOddList}},
        {"DataBeforeFormat", WavBuilder().Chunk("data", kSamples600).Chunk("fmt ", Fmt(1, 2, 44100, 16)),
         44100, 16, 2, kSamples600, ""},
        // The first "fmt " is the one: the second is dropped.
        {"SecondFormat", WavBuilder().Chunk("fmt ", FmtExtensible(1, 22050, 16)).Chunk("fmt ", Fmt(3, 2, 8000, 32))
                             .Chunk("data", kSamples600),
         22050, 16, 1, kSamples600,
         kWasExtensible + "  dropped      \"fmt \" at offset 60, 16 bytes\n"},
        // The first "data" is the one, as the module, sox and every RIFF
        // reader take it: the second is dropped.
        {"SecondData", WavBuilder().Chunk("fmt ", FmtExtensible(2, 44100, 16)).Chunk("data", kSamples600)
                           .Chunk("data", Samples(4)),
         44100, 16, 2, kSamples600, kWasExtensible + "  dropped      \"data\" at offset 668, 4 bytes\n"},
        // Cut short: the rewritten "data" chunk states what the file holds.
        {"CutShortExtensible", WavBuilder().Chunk("fmt ", FmtExtensible(2, 44100, 16))
                                   .Chunk("data", Samples(956), 176400),
         44100, 16, 2, Samples(956),
         kWasExtensible + "  warning      the \"data\" chunk states 176400 bytes, but the file holds 956 of them: the "
         "rewritten one states and holds those 956\n"},
        // Cut short inside a frame: the frame's first bytes are left out, and
        // said so.
        {"CutShortInAFrame", WavBuilder().Chunk("fmt ", FmtExtensible(2, 44100, 16))
                                 .Chunk("data", Samples(958), 176400),
         44100, 16, 2, Samples(958).substr(0, 956),
         kWasExtensible + "  note         the last 2 bytes of the samples, a frame of 4 bytes cut short, are left out: "
         "the rewritten file holds whole frames only\n  warning      the \"data\" chunk states 176400 bytes, but the "
         "file holds 958 of them: the rewritten one states and holds the whole frames' 956\n"},
        // A "LIST" after "data" that the file's end cuts short: dropped, and
        // said so; the rest is rewritten.
        {"TrailingListCutShort", WavBuilder().Chunk("fmt ", FmtExtensible(2, 44100, 16)).Chunk("data", kSamples600)
                                     .Chunk("LIST", kFfmpegList, 100),
         44100, 16, 2, kSamples600,
         kWasExtensible + "  dropped      \"LIST\" at offset 668, 100 bytes, cut short by the end of the file\n"},
        // An odd "LIST" after "data": kept, with its pad byte, which the
        // RIFF size counts.
        {"OddListAfterData", WavBuilder().Chunk("fmt ", FmtExtensible(1, 8000, 8)).Chunk("data", Samples(9))
                                 .Raw(std::string(1, '\0')).Chunk("LIST", kOddList),
         8000, 8, 1, Samples(9), kWasExtensible + ListNote("kept", 78, 17), {kOddList}},
        AfterJunk("ListAfter31Chunks", 31),
        AfterJunk("ListAfter40Chunks", 40),
        // RIFX, as sox -B writes it: every number big-endian, the samples
        // too, plain and extensible (the GUID's tag big-endian), and as
        // other writers state the GUID (each field big-endian), which sox
        // itself does not read. 8-bit samples have no byte order.
        {"Rifx16Bit", Rifx({{"fmt ", RifxFmt(2, 44100, 16)}, {"data", kSamples600}}),
         44100, 16, 2, TurnedRound(kSamples600, 2), kWasRifx},
        {"RifxExtensible24Bit", Rifx({{"fmt ", RifxFmt(2, 48000, 24, RifxGuid::Sox)}, {"fact", Be32(100)},
                                      {"data", kSamples600}}),
         48000, 24, 2, TurnedRound(kSamples600, 3),
         kWasExtensible + kWasRifx + "  dropped      \"fact\" at offset 60, 4 bytes\n"},
        {"RifxBigEndianGuid", Rifx({{"fmt ", RifxFmt(2, 48000, 32, RifxGuid::BigEndian)}, {"data", kSamples600}}),
         48000, 32, 2, TurnedRound(kSamples600, 4), kWasExtensible + kWasRifx},
        {"Rifx8Bit", Rifx({{"fmt ", RifxFmt(1, 8000, 8)}, {"data", Samples(7)}}),
         8000, 8, 1, Samples(7),
         "  note         the file was RIFX, big-endian: its 8-bit samples are as they were, its headers now "
         "little-endian\n"},
        // A RIFX tag list: kept, its entries' sizes restated little-endian.
        {"RifxList", Rifx({{"fmt ", RifxFmt(1, 8000, 16)}, {"LIST", "INFOINAM" + Be32(5) + "Tone!"},
                           {"data", Samples(8)}}),
         8000, 16, 1, TurnedRound(Samples(8), 2), kWasRifx + ListNote("kept", 36, 17), {kOddList}},
        // A RIFX "LIST" whose body is not entries: kept as it is, since only
        // its writer knows its numbers.
        {"RifxListNotEntries", Rifx({{"fmt ", RifxFmt(1, 8000, 16)}, {"LIST", "INFOabc"}, {"data", Samples(8)}}),
         8000, 16, 1, TurnedRound(Samples(8), 2), kWasRifx + ListNote("kept", 36, 7), {"INFOabc"}},
        // RF64, as ffmpeg -rf64 always writes it, and BW64: the sizes in
        // "ds64".
        {"Rf64", Rf64("RF64", Fmt(1, 2, 44100, 16), kSamples600, "LIST" + U32(26) + kFfmpegList),
         44100, 16, 2, kSamples600,
         "  note         the file was RF64, its sizes in a \"ds64\" chunk: the rewritten one is RIFF\n" +
             ListNote("kept", 680, 26), {kFfmpegList}},
        {"Bw64Extensible", Rf64("BW64", FmtExtensible(2, 48000, 24), kSamples600),
         48000, 24, 2, kSamples600,
         kWasExtensible + "  note         the file was BW64, its sizes in a \"ds64\" chunk: the rewritten one is "
         "RIFF\n"},
    };
}
// clang-format on

class WavinfoRewrite : public Wavinfo, public ::testing::WithParamInterface<Rewritable> {};

void PrintTo(const Rewritable& c, std::ostream* os) { *os << c.name; }

// The module refuses the file; wavinfo names --rewrite; the rewritten file
// opens with the file's rate, bits and channels, and Decode delivers the
// file's sample values exactly. Another reader finds what a canonical file
// of those samples states, and the kept "LIST" chunks after "data".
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
    const int32_t frames = Api().GetSampleLength();
    EXPECT_EQ(DecodeAll(static_cast<int32_t>(c.samples.size()) + 100), c.samples);
    EXPECT_NE(Api().CloseFile(), 0);
    EXPECT_EQ(Contents(in), c.wav.Bytes()) << "the original is untouched";

    const CanonicalRead read = ReadCanonical(Contents(out), c.rate, c.bits, c.channels);
    EXPECT_EQ(read.fault, "") << "another reader of the rewritten file";
    EXPECT_EQ(read.samples, c.samples) << "the samples another reader finds";
    EXPECT_EQ(read.lists, c.kept) << "the \"LIST\" chunks after \"data\"";
    const size_t frameSize = c.channels * ((c.bits + 7u) / 8u);
    EXPECT_EQ(frames, static_cast<int32_t>(read.samples.size() / frameSize)) << "the module's frames";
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
        // Refused for its layout, so that it is the rewrite that finds no
        // samples (a file the module opens has nothing to rewrite).
        {"NoSamples", WavBuilder().Chunk("fmt ", FmtExtensible(2, 44100, 16)).Chunk("data", ""),
         "{path}: not rewritten: its \"data\" chunk holds no sample bytes\n  fix          none (its \"data\" chunk "
         "holds no sample bytes)\n", 1},
        // Integer samples whose header no reader takes, and would not take
        // behind a canonical one: no rewrite, and no fix.
        {"NoChannels", WavBuilder().Chunk("fmt ", FmtExtensible(0, 48000, 16)).Chunk("data", kEight),
         "{path}: not rewritten: its \"fmt \" chunk states 0 channels, which no reader takes\n  fix          none "
         "(its \"fmt \" chunk states 0 channels, which no reader takes)\n", 1},
        {"NoBits", WavBuilder().Chunk("fmt ", FmtExtensible(2, 48000, 0)).Chunk("data", kEight),
         "{path}: not rewritten: its \"fmt \" chunk states 0 bits per sample, which no reader takes\n  fix          "
         "none (its \"fmt \" chunk states 0 bits per sample, which no reader takes)\n", 1},
        {"FramePast65535", WavBuilder().Chunk("fmt ", FmtExtensible(65535, 48000, 16)).Chunk("data", Samples(131070)),
         "{path}: not rewritten: a frame of its 65535 channels of 2 bytes is 131070 bytes, more than the 65535 that a "
         "\"fmt \" chunk's block align states\n  fix          none (a frame of its 65535 channels of 2 bytes is "
         "131070 bytes, more than the 65535 that a \"fmt \" chunk's block align states)\n", 1},
        {"ByteRatePast32Bits", WavBuilder().Chunk("fmt ", FmtExtensible(2, 0xFFFFFFFFu, 16)).Chunk("data", kEight),
         "{path}: not rewritten: its byte rate (4294967295 frames of 4 bytes a second) is 17179869180, more than the "
         "4294967295 that a \"fmt \" chunk states\n  fix          none (its byte rate (4294967295 frames of 4 bytes a "
         "second) is 17179869180, more than the 4294967295 that a \"fmt \" chunk states)\n", 1},
        // Float samples of no channels: no sox line either, as sox refuses them.
        {"FloatNoChannels", WavBuilder().Chunk("fmt ", Fmt(3, 0, 48000, 32)).Chunk("data", kEight),
         "{path}: not rewritten: its samples are floating-point (format tag 3 (IEEE float)), not integer PCM\n"
         "  fix          none (its \"fmt \" chunk states 0 channels, which no reader takes)\n", 1},
        {"LessThanAFrame", WavBuilder().Chunk("fmt ", FmtExtensible(6, 48000, 24)).Chunk("data", kEight),
         "{path}: not rewritten: its \"data\" chunk holds 8 bytes, less than one frame of 18\n  fix          none "
         "(its \"data\" chunk holds 8 bytes, less than one frame of 18)\n", 1},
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
    const std::string output = Run({"--rewrite", out, in}, &status, in);
    EXPECT_EQ(output, GetParam().output);
    EXPECT_EQ(status, GetParam().status);
    EXPECT_EQ(Listing(PathOf("")), before) << "nothing written";
    // The report of a file the module refuses names the same fix.
    const std::wstring wideIn = testsupport::Wide(in);
    if (!Api().TestFile(wideIn.c_str())) {
        const std::string report = Run({in}, &status, in);
        const size_t at = report.find("  fix ");
        EXPECT_EQ(at == std::string::npos ? report : report.substr(at), output.substr(output.find("  fix ")));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, WavinfoRewriteRefuses, ::testing::ValuesIn(NotRewritableFiles()),
                         [](const ::testing::TestParamInfo<Golden>& info) { return info.param.name; });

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
    // 33 ms here natively; on Windows, which writes the holes out, as long
    // as 2.5 GiB of zeros take to write (under Wine 3 s on an idle machine,
    // 8 s on a loaded one).
    testsupport::Promptly(
        "the rewrite of 2.5 GiB",
        [&] {
            output = Run({"--rewrite", out, in}, &status, in);
        },
        testsupport::Seconds(2));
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
    std::string head(44, '\0');
    written.seekg(0);
    written.read(head.data(), static_cast<std::streamsize>(head.size()));
    EXPECT_EQ(HeaderFault(head, 44u + dataSize, 44100, 16, 2), "") << "another reader of the rewritten file";
    std::string there(late.size(), '\0');
    written.seekg(static_cast<std::streamoff>(44 + lateOffset));
    written.read(there.data(), static_cast<std::streamsize>(there.size()));
    EXPECT_EQ(there, late);
}

// RF64 samples past what a RIFF "data" chunk states (a sparse file of
// 5 GiB): not rewritten, and the reason, in the report's fix line too.
TEST_F(Wavinfo, RewriteRefusesRf64PastRiffSizes) {
    const std::string in = PathOf("long.wav");
    const uint64_t dataSize = 5ull << 30;
    const std::string header = Rf64("RF64", Fmt(1, 2, 48000, 16), "").Bytes();
    std::string stated = header;
    stated.replace(28, 8, U64(dataSize));  // the "data" size in "ds64"
    testsupport::WriteFile(in, {{0, stated}}, stated.size() + dataSize);
    const std::string why =
        "its 5368709120 sample bytes do not fit a RIFF file, whose \"data\" chunk states at most "
        "4294967295";
    const std::set<std::string> before = Listing(PathOf(""));
    int status = -1;
    EXPECT_EQ(Run({"--rewrite", PathOf("out.wav"), in}, &status, in),
              "{path}: not rewritten: " + why + "\n  fix          none (" + why + ")\n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Listing(PathOf("")), before) << "nothing written";
    EXPECT_NE(Run({in}, &status, in).find("  fix          none (" + why + ")\n"), std::string::npos);
}

// ---- Writing OUT -------------------------------------------------------------

// Each option that writes a file, with a FILE it writes from: --raw the
// samples of a file that opens, --rewrite those of one it rewrites.
struct Writer {
    const char* name;
    const char* option;
    WavBuilder file;
    std::string written;  // what OUT then holds
};

std::vector<Writer> Writers() {
    return {{"Raw", "--raw", Canonical(2, 48000, 24, kSamples600), kSamples600},
            {"Rewrite", "--rewrite", WavBuilder().Chunk("fmt ", FmtExtensible(2, 48000, 24)).Chunk("data", kSamples600),
             Canonical(2, 48000, 24, kSamples600).Bytes()}};
}

class WavinfoWrites : public Wavinfo, public ::testing::WithParamInterface<Writer> {
protected:
    // wavinfo OPTION OUT FILE, with `more` arguments after them.
    std::string Write(const std::string& out, const std::string& in, int* status,
                      const std::vector<std::string>& more = {}) const {
        std::vector<std::string> arguments = {GetParam().option, out, in};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return Run(arguments, status, "", true);
    }
};

void PrintTo(const Writer& c, std::ostream* os) { *os << c.name; }

// A link the test made, or why not. Windows lets only a privileged process
// make a symbolic link, so there a link that cannot be made is left out.
bool LinkMade(const std::error_code& error, const char* what) {
#ifdef _WIN32
    if (error) {
        std::cout << "[   NOTE   ] " << what << " cannot be made here: " << error.message() << "\n";
    }
#else
    EXPECT_FALSE(error) << what << ": " << error.message();
#endif
    return !error;
}

// OUT that is FILE, by its own name or another (a hard link, a symbolic
// link, a path that goes round): exit 2, the reason, FILE unchanged and
// nothing beside it, --force or not. `wavinfo --raw x.wav x.wav` is the
// first of them.
TEST_P(WavinfoWrites, NeverOverTheFileItReads) {
    const std::string in = PathOf("in.wav");
    testsupport::WriteFile(in, GetParam().file);
    std::vector<std::string> names = {in, PathOf(".") + "/in.wav"};
    std::error_code error;
    std::filesystem::create_hard_link(std::filesystem::u8path(in), std::filesystem::u8path(PathOf("hard.wav")), error);
    if (LinkMade(error, "a hard link")) {
        names.push_back(PathOf("hard.wav"));
    }
#ifdef _WIN32
    // libstdc++ has no create_symlink on Windows; Wine's CreateSymbolicLinkW
    // reports success and makes nothing, so the link is looked for.
    const std::wstring link = testsupport::Wide(PathOf("symbolic.wav"));
    if (CreateSymbolicLinkW(link.c_str(), testsupport::Wide(in).c_str(),
                            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) == 0) {
        error = std::error_code(static_cast<int>(GetLastError()), std::system_category());
    } else if (GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) {
        error = std::make_error_code(std::errc::function_not_supported);
    }
#else
    std::filesystem::create_symlink(std::filesystem::u8path(in), std::filesystem::u8path(PathOf("symbolic.wav")),
                                    error);
#endif
    if (LinkMade(error, "a symbolic link")) {
        names.push_back(PathOf("symbolic.wav"));
    }
    const std::set<std::string> before = Listing(PathOf(""));
    for (const std::string& out : names) {
        for (const bool force : {false, true}) {
            SCOPED_TRACE(out + (force ? " --force" : ""));
            int status = -1;
            const std::string output =
                Write(out, in, &status, force ? std::vector<std::string>{"--force"} : std::vector<std::string>{});
            const std::string reason =
                out == in
                    ? ": not written: it is a file that " + std::string(GetParam().option) + " reads"
                    : ": not written: it is " + in + " under another name, a file that " + GetParam().option + " reads";
            EXPECT_NE(output.find(reason + ", and wavinfo never writes over a file it reads\n"), std::string::npos)
                << output;
            EXPECT_EQ(status, 2);
            EXPECT_EQ(Contents(in), GetParam().file.Bytes());
            EXPECT_EQ(Listing(PathOf("")), before);
        }
    }
}

// An existing OUT: without --force exit 2, the reason, OUT and FILE as they
// were; with --force OUT replaced whole, and nothing left beside it.
TEST_P(WavinfoWrites, OverAnExistingFileOnlyWithForce) {
    const std::string in = PathOf("in.wav");
    const std::string out = PathOf("out.wav");
    testsupport::WriteFile(in, GetParam().file);
    testsupport::WriteFile(out, WavBuilder::Bare().Raw(std::string(5000, 'x')));
    const std::set<std::string> before = Listing(PathOf(""));
    int status = -1;
    EXPECT_NE(Write(out, in, &status).find("out.wav: not written: the file exists, and --force replaces it\n"),
              std::string::npos);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(Contents(out), std::string(5000, 'x'));
    EXPECT_EQ(Contents(in), GetParam().file.Bytes());
    const std::string output = Write(out, in, &status, {"--force"});
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(Contents(out), GetParam().written);
    EXPECT_EQ(Listing(PathOf("")), before);
}

// A new OUT is written whole, and only OUT is added to its folder.
TEST_P(WavinfoWrites, ANewFile) {
    const std::string in = PathOf("in.wav");
    testsupport::WriteFile(in, GetParam().file);
    std::set<std::string> after = Listing(PathOf(""));
    after.insert("out.wav");
    int status = -1;
    const std::string output = Write(PathOf("out.wav"), in, &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(Contents(PathOf("out.wav")), GetParam().written);
    EXPECT_EQ(Listing(PathOf("")), after);
}

// OUT that is not a file (a folder) is not replaced, even with --force;
// OUT in a folder that does not exist gets the system's words, naming OUT,
// before FILE is read. Nothing is written either way.
TEST_P(WavinfoWrites, NothingWhereOutCannotBe) {
    const std::string in = PathOf("in.wav");
    testsupport::WriteFile(in, GetParam().file);
    std::filesystem::create_directory(std::filesystem::u8path(PathOf("folder")));
    const std::set<std::string> before = Listing(PathOf(""));
    int status = -1;
    std::string output = Write(PathOf("folder"), in, &status, {"--force"});
    EXPECT_NE(output.find("folder: not written: it is not a file (a folder, a device or a pipe), which wavinfo does "
                          "not replace\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(status, 2);
    output = Write(PathOf("missing") + "/out.wav", in, &status);
    EXPECT_NE(output.find("out.wav: cannot be written: "), std::string::npos) << output;
    EXPECT_EQ(output.find("in.wav"), std::string::npos) << "refused before FILE is read: " << output;
    EXPECT_EQ(status, 2);
    EXPECT_EQ(Listing(PathOf("")), before);
    EXPECT_TRUE(Listing(PathOf("folder")).empty());
}

#ifndef _WIN32
// A write that fails (the file-size limit stands in for a full disk) and a
// run that a signal ends while it writes: neither leaves a partial OUT nor
// its unfinished file, and an OUT that was there stays as it was.
TEST_P(WavinfoWrites, ThatFailsLeavesNoPartialOut) {
    const std::string in = PathOf("in.wav");
    const std::string out = PathOf("out.wav");
    const std::string samples = Samples(200000);
    testsupport::WriteFile(in, std::string(GetParam().option) == "--raw"
                                   ? Canonical(2, 48000, 24, samples)
                                   : WavBuilder().Chunk("fmt ", FmtExtensible(2, 48000, 24)).Chunk("data", samples));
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
        const std::string output = Write(out, in, &status, {"--force"});
        setrlimit(RLIMIT_FSIZE, &was);
        signal(SIGXFSZ, SIG_DFL);
        if (ignored) {
            EXPECT_NE(output.find("out.wav: cannot be written: File too large\n"), std::string::npos) << output;
            EXPECT_EQ(status, 2);
        } else {
            EXPECT_NE(status, 0) << output;
            EXPECT_NE(status, 1) << "ended by the signal, not by a refusal: " << output;
            EXPECT_NE(status, 2) << "ended by the signal, not by a failed write: " << output;
        }
        EXPECT_EQ(Contents(out), "an earlier OUT");
        EXPECT_EQ(Listing(PathOf("")), before);
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(Outputs, WavinfoWrites, ::testing::ValuesIn(Writers()),
                         [](const ::testing::TestParamInfo<Writer>& info) { return info.param.name; });

// `wavinfo --rewrite in.wav out.wav`, meant as "in.wav to out.wav", with
// both there: FILE (out.wav, an earlier rewrite) opens whole, so nothing is
// written, exit 1, and the likely mistake is named, since OUT is a sound
// file the module refuses; --force is not offered. The right way round,
// the earlier rewrite at OUT gets the reason alone.
TEST_F(Wavinfo, RewriteWithSwappedArgumentsRefuses) {
    const std::string in = PathOf("in.wav");
    const std::string out = PathOf("out.wav");
    const WavBuilder extensible = WavBuilder().Chunk("fmt ", FmtExtensible(2, 48000, 24)).Chunk("data", kSamples600);
    const WavBuilder earlier = Canonical(1, 8000, 8, kEight);
    testsupport::WriteFile(in, extensible);
    testsupport::WriteFile(out, earlier);
    const std::string hint =
        "in.wav: a sound file that the module does not read whole: were the arguments meant the other way "
        "round? --rewrite takes OUT first, then FILE\n";
    int status = -1;
    std::string output = Run({"--rewrite", in, out}, &status, "", true);
    EXPECT_NE(output.find("out.wav: not rewritten: it opens already: nothing to rewrite\n"), std::string::npos)
        << output;
    EXPECT_NE(output.find(hint), std::string::npos) << output;
    EXPECT_EQ(output.find("--force"), std::string::npos) << output;
    EXPECT_EQ(status, 1);
    output = Run({"--rewrite", out, in}, &status, "", true);
    EXPECT_NE(output.find("out.wav: not written: the file exists, and --force replaces it\n"), std::string::npos)
        << output;
    EXPECT_EQ(output.find("the other way round"), std::string::npos) << output;
    EXPECT_EQ(status, 2);
    EXPECT_EQ(Contents(in), extensible.Bytes());
    EXPECT_EQ(Contents(out), earlier.Bytes());
}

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
