// SPDX-License-Identifier: MIT
// The table of cases for the eight entry points, run unchanged against the
// native library and, under Wine, against WavDecoder.dll.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Cursor.h"
#include "support/DecoderTest.h"

namespace {

using testsupport::Canonical;
using testsupport::DecoderTest;
using testsupport::Fmt;
using testsupport::FmtExtensible;
using testsupport::Promptly;
using testsupport::Samples;
using testsupport::U16;
using testsupport::U32;
using testsupport::WavBuilder;
using testsupport::Wide;

struct Properties {
    int32_t frequency;
    uint16_t bit;
    uint8_t channel;
};

// One file, and everything a host sees of it on a fresh module.
struct FileCase {
    std::string name;
    WavBuilder wav;
    bool testFile;
    bool openFile;
    Properties properties;  // after ZOLNDecoder_OpenFile, accepted or not
    uint64_t firstSample;   // file position of the first byte delivered
    int32_t delivered;      // bytes a large buffer receives
    int32_t frames;
};

const std::string kEight = Samples(8);
const WavBuilder kPcmStereo16 = Canonical(2, 44100, 16, kEight);
constexpr Properties kNone = {0, 0, 0};
constexpr Properties kStereo16 = {44100, 16, 2};

// A file both calls refuse, leaving a fresh module's properties.
FileCase Refused(const std::string& name, const WavBuilder& wav) { return {name, wav, false, false, kNone, 0, 0, 0}; }

// A file whose format is accepted but that never opens: TestFile passes,
// OpenFile fails and leaves the format's properties.
FileCase NeverOpens(const std::string& name, const WavBuilder& wav, Properties properties) {
    return {name, wav, true, false, properties, 0, 0, 0};
}

WavBuilder WithJunkBeforeFmt(uint32_t size) {
    WavBuilder wav;
    wav.Chunk("JUNK", "", size).Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("data", kEight);
    return wav;
}

WavBuilder WithJunkBeforeData(uint32_t size) {
    WavBuilder wav;
    wav.Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("JUNK", "", size).Chunk("data", kEight);
    return wav;
}

// A format chunk whose header states `size` for its 18 bytes.
WavBuilder WithFormatBody(uint32_t size) {
    WavBuilder wav;
    wav.Chunk("fmt ", Fmt(1, 2, 44100, 16, 18), size).Chunk("data", kEight);
    return wav;
}

// A data chunk whose header states `size` for its 8 bytes.
WavBuilder WithDataSize(uint32_t size) {
    WavBuilder wav;
    wav.Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("data", kEight, size);
    return wav;
}

// The same, with the junk body really there (as a hole): a sparse file.
WavBuilder WithHoleBeforeData(uint32_t size) {
    WavBuilder wav;
    wav.Chunk("fmt ", Fmt(1, 2, 44100, 16)).Hole("JUNK", size).Chunk("data", kEight);
    return wav;
}

// The reader's window, whose edges the boundary rows straddle.
constexpr uint32_t kWindow = wavdecoder::kWindowSize;

// A JUNK chunk right after the file header with a body of `size` bytes, so
// that what follows starts at 20 + size.
WavBuilder WithJunkFirst(uint32_t size) {
    WavBuilder wav;
    wav.Chunk("JUNK", std::string(size, 'j'));
    return wav;
}

// As the reader meets them: `before` bytes of JUNK ahead of "fmt ", then a
// 16-byte format and the data.
WavBuilder JunkThenCanonical(uint32_t before) {
    return WithJunkFirst(before).Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("data", kEight);
}

// A format chunk, `size` bytes of JUNK, then the data: the data header at
// 44 + size.
WavBuilder FmtJunkData(uint32_t size) {
    WavBuilder wav;
    wav.Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("JUNK", std::string(size, 'j')).Chunk("data", kEight);
    return wav;
}

// `id` with the byte at `position` changed in case (bit 0x20: "fmt " ends
// in "\0" then), the one-byte difference a comparison of part of the id, or
// one blind to case, lets through.
std::string OneByteOff(const std::string& id, size_t position) {
    std::string changed = id;
    changed[position] = static_cast<char>(changed[position] ^ 0x20);
    return changed;
}

// For each byte of each identifier, a file whose id differs from it there
// alone. A chunk id that is almost "fmt " or "data" is skipped like any other
// chunk, though it holds a PCM format of another rate or other samples, and
// the right chunk after it is found; a file id almost "RIFF" or a form type
// almost "WAVE" is refused.
std::vector<FileCase> IdentifierCases() {
    std::vector<FileCase> cases;
    const std::string decoySamples(8, 'D');
    for (size_t position = 0; position < 4; ++position) {
        const std::string at = std::to_string(position);
        const std::string fmt = OneByteOff("fmt ", position);
        const std::string data = OneByteOff("data", position);
        cases.push_back(
            {"FmtIdByte" + at + "Differs",
             WavBuilder().Chunk(fmt, Fmt(1, 1, 8000, 8)).Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("data", kEight),
             true, true, kStereo16, 68, 8, 2});
        cases.push_back(
            {"DataIdByte" + at + "Differs",
             WavBuilder().Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk(data, decoySamples).Chunk("data", kEight), true,
             true, kStereo16, 60, 8, 2});
        cases.push_back(Refused("RiffIdByte" + at + "Differs", WavBuilder(OneByteOff("RIFF", position), "WAVE")
                                                                   .Chunk("fmt ", Fmt(1, 2, 44100, 16))
                                                                   .Chunk("data", kEight)));
        cases.push_back(Refused("WaveIdByte" + at + "Differs", WavBuilder("RIFF", OneByteOff("WAVE", position))
                                                                   .Chunk("fmt ", Fmt(1, 2, 44100, 16))
                                                                   .Chunk("data", kEight)));
    }
    return cases;
}

// A table is easier to read laid out by hand.
// clang-format off
std::vector<FileCase> FileCases() {
    std::vector<FileCase> cases = {
        {"Canonical", kPcmStereo16, true, true, kStereo16, 44, 8, 2},
        {"Format18", WavBuilder().Chunk("fmt ", Fmt(1, 2, 44100, 16, 18)).Chunk("data", kEight), true, true,
         kStereo16, 46, 8, 2},
        Refused("ExtensiblePcmRefused", WavBuilder().Chunk("fmt ", FmtExtensible(2, 48000, 24)).Chunk("data", kEight)),
        Refused("FloatRefused", WavBuilder().Chunk("fmt ", Fmt(3, 1, 48000, 32)).Chunk("data", kEight)),
        {"ListAndFactSkipped",
         WavBuilder()
             .Chunk("LIST", std::string(10, 'x'))
             .Chunk("fmt ", Fmt(1, 2, 44100, 16))
             .Chunk("fact", U32(2))
             .Chunk("data", kEight),
         true, true, kStereo16, 74, 8, 2},
        // Bodies are skipped by their exact size: after an odd body the next
        // header starts at the pad byte, so with a pad the walk is lost...
        Refused("OddChunkPadByteNotSkipped",
            WavBuilder().Chunk("LIST", "abc").Raw(std::string(1, '\0')).Chunk("fmt ", Fmt(1, 2, 44100, 16))
                .Chunk("data", kEight)),
        // ...and without one it reads on.
        {"OddChunkWithoutPad",
         WavBuilder().Chunk("LIST", "abc").Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("data", kEight), true, true,
         kStereo16, 55, 8, 2},
        Refused("AviRefused", WavBuilder("RIFF", "AVI ").Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("data", kEight)),
        Refused("LowerCaseRiffRefused",
            WavBuilder("riff", "WAVE").Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("data", kEight)),
        Refused("RifxRefused", WavBuilder("RIFX", "WAVE").Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("data", kEight)),
        Refused("LowerCaseWaveRefused",
            WavBuilder("RIFF", "wave").Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("data", kEight)),
        Refused("EmptyFile", WavBuilder::Bare()),
        Refused("ShorterThanHeader", WavBuilder::Bare().Raw(std::string("RIFF\x04\0\0\0WAV", 11))),
        Refused("EndsInsideChunkHeader", WavBuilder().Raw(std::string("fmt \x10\0", 6))),
        // Files that end inside a header: the header check and the walk look
        // only at bytes a read delivered (the memory check's rows).
        Refused("EightBytes", WavBuilder::Bare().Raw("RIFF" + U32(4))),
        Refused("NineBytes", WavBuilder::Bare().Raw("RIFF" + U32(4) + "W")),
        Refused("TenBytes", WavBuilder::Bare().Raw("RIFF" + U32(4) + "WA")),
        Refused("EndsAfterChunkId", WavBuilder().Raw("fmt ")),
        Refused("EndsInsideHeaderPastWindow", WithJunkFirst(kWindow).Raw("fmt " + U16(16))),
        NeverOpens("EndsInsideDataHeader", WavBuilder().Chunk("fmt ", Fmt(1, 2, 44100, 16)).Raw("data" + U16(8)),
            kStereo16),
        NeverOpens("EndsInsideDataHeaderPastWindow",
            WavBuilder().Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("LIST", std::string(kWindow, 'l')).Raw("dat"),
            kStereo16),
        // The record is read as far as the file goes: tag, channels and the low
        // half of the rate are there, so the format passes and the walk ends.
        NeverOpens("EndsInsideFormatChunk",
            WavBuilder().Raw("fmt " + U32(16) + Fmt(1, 2, 44100, 16).substr(0, 6)), {44100, 0, 2}),
        {"FirstOfTwoFormatsWins",
         WavBuilder().Chunk("fmt ", Fmt(1, 1, 8000, 8)).Chunk("fmt ", Fmt(3, 2, 48000, 32)).Chunk("data", kEight),
         true, true, {8000, 8, 1}, 68, 8, 8},
        Refused("FirstOfTwoFormatsRefused",
            WavBuilder().Chunk("fmt ", Fmt(3, 2, 48000, 32)).Chunk("fmt ", Fmt(1, 1, 8000, 8)).Chunk("data", kEight)),
        // A stated size below 2^31 is kept though the file ends sooner: the
        // frame count follows the header, Decode delivers what is there.
        {"DataRunsPastEnd", WavBuilder().Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("data", kEight, 1000), true,
         true, kStereo16, 44, 8, 250},
        // No data chunk is needed to pass the test, but one is to open; the
        // accepted format's properties are kept all the same.
        NeverOpens("NoDataChunk", WavBuilder().Chunk("fmt ", Fmt(1, 2, 44100, 16)), kStereo16),
        NeverOpens("DataBeforeFormat",
            WavBuilder().Chunk("data", kEight).Chunk("fmt ", Fmt(1, 2, 44100, 16)), kStereo16),
        // Fields past a short body read as 0, never as leftovers.
        {"FormatShorterThan16", WavBuilder().Chunk("fmt ", Fmt(1, 2, 22050, 16, 14)).Chunk("data", kEight), true,
         true, {22050, 0, 2}, 42, 8, 0},
        Refused("EmptyFormatRefused", WavBuilder().Chunk("fmt ", "").Chunk("data", kEight)),
        {"ChannelLowByteOnly", WavBuilder().Chunk("fmt ", Fmt(1, 258, 8000, 8)).Chunk("data", kEight), true, true,
         {8000, 8, 2}, 44, 8, 4},
        // Sizes of 2^31 and more, in every place a size stands, move forward
        // only, in steps, and the walk ends at the end of the file or at the
        // 32-bit limit.
        Refused("JunkFFFFFFF8BeforeFormat", WithJunkBeforeFmt(0xFFFFFFF8u)),
        Refused("JunkFFFFFFFFBeforeFormat", WithJunkBeforeFmt(0xFFFFFFFFu)),
        Refused("Junk80000000BeforeFormat", WithJunkBeforeFmt(0x80000000u)),
        Refused("Junk7FFFFFFFBeforeFormat", WithJunkBeforeFmt(0x7FFFFFFFu)),
        NeverOpens("FormatBodyFFFFFFF8", WithFormatBody(0xFFFFFFF8u), kStereo16),
        NeverOpens("FormatBodyFFFFFFFF", WithFormatBody(0xFFFFFFFFu), kStereo16),
        NeverOpens("FormatBody80000000", WithFormatBody(0x80000000u), kStereo16),
        NeverOpens("FormatBody7FFFFFFF", WithFormatBody(0x7FFFFFFFu), kStereo16),
        NeverOpens("JunkFFFFFFF8BeforeData", WithJunkBeforeData(0xFFFFFFF8u), kStereo16),
        NeverOpens("JunkFFFFFFFFBeforeData", WithJunkBeforeData(0xFFFFFFFFu), kStereo16),
        NeverOpens("Junk80000000BeforeData", WithJunkBeforeData(0x80000000u), kStereo16),
        NeverOpens("Junk7FFFFFFFBeforeData", WithJunkBeforeData(0x7FFFFFFFu), kStereo16),
        // Streaming writers state 0xFFFFFFFF: held at 0x7FFFFFFF, as is every
        // stated data size from 2^31 on.
        {"DataSizeFFFFFFFF", WithDataSize(0xFFFFFFFFu), true, true, kStereo16, 44, 8, 0x7FFFFFFF / 4},
        {"DataSizeFFFFFFF8", WithDataSize(0xFFFFFFF8u), true, true, kStereo16, 44, 8, 0x7FFFFFFF / 4},
        {"DataSize80000000Stereo", WithDataSize(0x80000000u), true, true, kStereo16, 44, 8, 0x7FFFFFFF / 4},
        {"DataSize7FFFFFFF", WithDataSize(0x7FFFFFFFu), true, true, kStereo16, 44, 8, 0x7FFFFFFF / 4},
        {"DataSize80000000", WavBuilder().Chunk("fmt ", Fmt(1, 1, 8000, 8)).Chunk("data", kEight, 0x80000000u),
         true, true, {8000, 8, 1}, 44, 8, 0x7FFFFFFF},
        // Sparse files: the walk crosses 2 GiB, and Decode finds its way to
        // a first sample beyond it.
        {"DataBeyond2GiB", WithHoleBeforeData(0x80000010u), true, true, kStereo16, 0x80000044u, 8, 2},
        {"DataBeyond3GiB", WithHoleBeforeData(0xC0000000u), true, true, kStereo16, 0xC0000034u, 8, 2},
        // Headers, records and skips at the window's edges: what lies across
        // or beyond it is read as if there were no window.
        {"ChunkHeaderStraddlesWindow", JunkThenCanonical(kWindow - 24), true, true, kStereo16, kWindow + 28, 8, 2},
        {"FormatRecordStraddlesWindow", JunkThenCanonical(kWindow - 34), true, true, kStereo16, kWindow + 18, 8, 2},
        {"DataHeaderStraddlesWindow", FmtJunkData(kWindow - 47), true, true, kStereo16, kWindow + 5, 8, 2},
        {"SkipEndsAtWindowEdge", JunkThenCanonical(kWindow - 20), true, true, kStereo16, kWindow + 32, 8, 2},
        {"SkipEndsOnePastWindowEdge", JunkThenCanonical(kWindow - 19), true, true, kStereo16, kWindow + 33, 8, 2},
        {"SkipEndsTwoWindowsOn", JunkThenCanonical(3 * kWindow + 5), true, true, kStereo16, 3 * kWindow + 57, 8, 2},
        {"OddBodyJustBeforeWindowEdge", JunkThenCanonical(kWindow - 21), true, true, kStereo16, kWindow + 31, 8, 2},
        Refused("OddBodyAndPadBeforeWindowEdge",
            WithJunkFirst(kWindow - 23).Raw(std::string(1, '\0')).Chunk("fmt ", Fmt(1, 2, 44100, 16))
                .Chunk("data", kEight)),
        {"FormatBodyLongerThanWindow",
         WavBuilder().Chunk("fmt ", Fmt(1, 2, 44100, 16, 3 * kWindow)).Chunk("data", kEight), true, true, kStereo16,
         3 * kWindow + 28, 8, 2},
        {"DataInSecondWindowRunsPastEnd",
         WavBuilder().Chunk("fmt ", Fmt(1, 1, 8000, 8)).Chunk("LIST", std::string(kWindow, 'l')).Chunk("data", kEight, 100),
         true, true, {8000, 8, 1}, kWindow + 52, 8, 100},
        // Only the data chunk's own bytes are delivered, whatever follows it.
        {"ChunksAfterData",
         WavBuilder()
             .Chunk("fmt ", Fmt(1, 2, 44100, 16))
             .Chunk("data", kEight)
             .Chunk("LIST", "INFOISFT" + U32(4) + "sox")
             .Chunk("id3 ", std::string("ID3\x04\0\0\0\0\0\0", 10)),
         true, true, kStereo16, 44, 8, 2},
        NeverOpens("DataBeyond4GiB",
            WavBuilder().Chunk("fmt ", Fmt(1, 2, 44100, 16)).Hole("JUNK", 0x80000010u).Hole("JUNK", 0xC0000000u)
                .Chunk("data", kEight), kStereo16),
        // A header across 4 GiB: the format record past it still reads, but
        // a first sample byte there has no 32-bit position, so the file
        // never opens (on Windows the platform would report the position's
        // low 32 bits).
        NeverOpens("FormatHeaderStraddles4GiB",
            WavBuilder().Hole("JUNK", 0xFFFFFFE8u).Chunk("fmt ", Fmt(1, 2, 44100, 16))
                .Chunk("data", kEight), kStereo16),
        NeverOpens("DataHeaderStraddles4GiB", WithHoleBeforeData(0xFFFFFFD0u), kStereo16),
        // A skip whose target is 0xFFFFFFFF fails, from afar and from inside
        // the window alike.
        Refused("SkipTo4GiBMinusOne", WithJunkBeforeFmt(0xFFFFFFEBu)),
        Refused("SkipInsideWindowTo4GiBMinusOne",
            WavBuilder().Hole("JUNK", 0xFFFFFFCCu).Chunk("JUNK", std::string(0x17, 'j'))
                .Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("data", kEight)),
        // A chunk of size 0 moves nothing, so the walk steps over it at any
        // position, 0xFFFFFFFF and past it included, and reads the header
        // after it; a sized chunk there ends the walk. A format record
        // beyond 4 GiB still reads; a first sample byte at 0xFFFFFFFF or
        // beyond has no 32-bit position, so such a file never opens, while
        // an empty data chunk whose first byte would be 0xFFFFFFFE opens.
        NeverOpens("FormatPastEmptyChunksAt4GiB",
            WavBuilder().Hole("JUNK", 0xFFFFFFE3u).Chunk("JUNK", "").Chunk("JUNK", "").Chunk("fmt ", Fmt(1, 2, 44100, 16))
                .Chunk("data", kEight), kStereo16),
        NeverOpens("DataPastEmptyChunksAt4GiB",
            WavBuilder().Chunk("fmt ", Fmt(1, 2, 44100, 16)).Hole("JUNK", 0xFFFFFFCBu).Chunk("JUNK", "")
                .Chunk("JUNK", "").Chunk("data", kEight), kStereo16),
        Refused("SizedChunkPast4GiBEndsTheWalk",
            WavBuilder().Hole("JUNK", 0xFFFFFFE3u).Chunk("JUNK", "").Chunk("JUNK", "", 4).Chunk("fmt ", Fmt(1, 2, 44100, 16))
                .Chunk("data", kEight)),
        Refused("EmptyFormatAt4GiB",
            WavBuilder().Hole("JUNK", 0xFFFFFFE3u).Chunk("JUNK", "").Chunk("fmt ", "").Chunk("data", kEight)),
        NeverOpens("EmptyDataAt4GiBMinusOne",
            WavBuilder().Chunk("fmt ", Fmt(1, 2, 44100, 16)).Hole("JUNK", 0xFFFFFFCBu).Chunk("data", ""), kStereo16),
        {"EmptyDataAt4GiBMinusTwo",
         WavBuilder().Chunk("fmt ", Fmt(1, 2, 44100, 16)).Hole("JUNK", 0xFFFFFFCAu).Chunk("data", ""), true, true,
         kStereo16, 0xFFFFFFFEu, 0, 0},
    };
    const std::vector<FileCase> identifiers = IdentifierCases();
    cases.insert(cases.end(), identifiers.begin(), identifiers.end());
    return cases;
}
// clang-format on

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class FileTable : public DecoderTest, public ::testing::WithParamInterface<FileCase> {};

// Under a watchdog, the writing of the (sparse) file included: however the
// sizes are stated, every call must return.
TEST_P(FileTable, HostSeesWhatTheFileHolds) {
    const FileCase& c = GetParam();
    Promptly("the calls on this file", [&] {
        const std::wstring path = Write("case.wav", c.wav);
        EXPECT_EQ(Api().TestFile(path.c_str()), c.testFile);
        ASSERT_EQ(Api().OpenFile(path.c_str()), c.openFile);
        EXPECT_EQ(Api().GetFrequency(), c.properties.frequency);
        EXPECT_EQ(Api().GetBit(), c.properties.bit);
        EXPECT_EQ(Api().GetChannel(), c.properties.channel);
        if (!c.openFile) {
            EXPECT_EQ(Api().Decode(std::string(64, '\0').data(), 64), 0);
            return;
        }
        EXPECT_EQ(Api().GetSampleLength(), c.frames);
        // A length below the stated size stops the read there.
        EXPECT_EQ(DecodeAll(3), c.wav.Slice(c.firstSample, std::min(3, c.delivered)));
        const std::string samples = DecodeAll(4096);
        EXPECT_EQ(static_cast<int32_t>(samples.size()), c.delivered);
        EXPECT_EQ(samples, c.wav.Slice(c.firstSample, samples.size()));
        EXPECT_NE(Api().CloseFile(), 0);
    });
}

TEST_P(FileTable, WavinfoNamesAReasonWhereTheModuleRefuses) {
    Promptly("the walk of this file", [&] {
        WriteFile(PathOf("case.wav"), GetParam().wav);
        ExpectWalkAgrees(PathOf("case.wav"));
    });
}

INSTANTIATE_TEST_SUITE_P(Files, FileTable, ::testing::ValuesIn(FileCases()),
                         [](const ::testing::TestParamInfo<FileCase>& info) { return info.param.name; });

// Frame counts: frame size = channel x whole bytes per sample, the data size
// divided by it and truncated; 0 for a frame of no bytes.
struct FrameCase {
    uint16_t bits;
    uint16_t channels;
    uint32_t dataSize;
    int32_t frames;
};

void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.bits << " bits x " << c.channels << " channels, " << c.dataSize << " bytes";
}

class FrameTable : public DecoderTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameTable, SampleLengthCountsWholeFrames) {
    const FrameCase& c = GetParam();
    const std::wstring path =
        Write("frames.wav", WavBuilder().Chunk("fmt ", Fmt(1, c.channels, 8000, c.bits)).Chunk("data", "", c.dataSize));
    ASSERT_TRUE(Api().OpenFile(path.c_str()));
    EXPECT_EQ(Api().GetSampleLength(), c.frames);
    EXPECT_NE(Api().CloseFile(), 0);
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameTable,
                         ::testing::Values(FrameCase{16, 2, 10, 2}, FrameCase{12, 1, 10, 5}, FrameCase{24, 2, 600, 100},
                                           FrameCase{20, 1, 10, 3}, FrameCase{32, 1, 11, 2}, FrameCase{8, 0, 10, 0},
                                           FrameCase{0, 2, 10, 0}, FrameCase{65535, 1, 16384, 2},
                                           FrameCase{65535, 255, 0x7FFFFFFF, 1028}, FrameCase{8, 1, 0, 0}));

TEST_F(DecoderTest, FreshModuleReportsNothing) {
    EXPECT_EQ(Api().GetFrequency(), 0);
    EXPECT_EQ(Api().GetBit(), 0);
    EXPECT_EQ(Api().GetChannel(), 0);
    EXPECT_EQ(Api().GetSampleLength(), 0);
    std::string buffer(16, 'k');
    EXPECT_EQ(Api().Decode(buffer.data(), 16), 0);
    EXPECT_EQ(buffer, std::string(16, 'k'));
    EXPECT_EQ(Api().CloseFile(), 0);
}

TEST_F(DecoderTest, ShortFormatReportsZerosNotLeftovers) {
    const std::wstring full = Write("full.wav", kPcmStereo16);
    const std::wstring shortFormat =
        Write("short.wav", WavBuilder().Chunk("fmt ", Fmt(1, 1, 8000, 16, 8)).Chunk("data", kEight));
    ASSERT_TRUE(Api().OpenFile(full.c_str()));
    EXPECT_NE(Api().CloseFile(), 0);
    ASSERT_TRUE(Api().OpenFile(shortFormat.c_str()));
    EXPECT_EQ(Api().GetFrequency(), 8000);
    EXPECT_EQ(Api().GetBit(), 0);
    EXPECT_EQ(Api().GetSampleLength(), 0);
    EXPECT_EQ(DecodeAll(64), kEight);
    EXPECT_NE(Api().CloseFile(), 0);
}

TEST_F(DecoderTest, DecodeDeliversFromTheFirstSampleUpToLength) {
    const std::string samples = Samples(100);
    const std::wstring path = Write("a.wav", Canonical(1, 8000, 8, samples));
    ASSERT_TRUE(Api().OpenFile(path.c_str()));

    EXPECT_EQ(DecodeAll(0), "");
    EXPECT_EQ(DecodeAll(1), samples.substr(0, 1));
    EXPECT_EQ(DecodeAll(37), samples.substr(0, 37));
    EXPECT_EQ(DecodeAll(100), samples);
    EXPECT_EQ(DecodeAll(1000), samples) << "never more than the data chunk holds";
    EXPECT_EQ(DecodeAll(37), samples.substr(0, 37)) << "every call starts again at the first sample";

    // Bytes past the count delivered are never written.
    std::string buffer(150, 'k');
    EXPECT_EQ(Api().Decode(buffer.data(), 150), 100);
    EXPECT_EQ(buffer.substr(100), std::string(50, 'k'));
    EXPECT_NE(Api().CloseFile(), 0);
}

TEST_F(DecoderTest, DecodeRefusesBadArgumentsAndClosedFiles) {
    const std::wstring path = Write("a.wav", kPcmStereo16);
    ASSERT_TRUE(Api().OpenFile(path.c_str()));
    std::string buffer(16, 'k');
    EXPECT_EQ(Api().Decode(nullptr, 16), 0);
    EXPECT_EQ(Api().Decode(buffer.data(), -1), 0);
    EXPECT_EQ(Api().Decode(buffer.data(), INT32_MIN), 0);
    EXPECT_EQ(buffer, std::string(16, 'k'));

    EXPECT_NE(Api().CloseFile(), 0);
    EXPECT_EQ(Api().Decode(buffer.data(), 16), 0);
    EXPECT_EQ(buffer, std::string(16, 'k'));
    EXPECT_EQ(Api().CloseFile(), 0) << "nothing left to close";
    // The last file's properties outlive it.
    EXPECT_EQ(Api().GetFrequency(), 44100);
    EXPECT_EQ(Api().GetBit(), 16);
    EXPECT_EQ(Api().GetChannel(), 2);
    EXPECT_EQ(Api().GetSampleLength(), 2);
}

// Calls that leave a current file current: it still delivers its samples,
// and the getters report what the call leaves. Only an OpenFile refused
// after its format was accepted changes them: to that file's format, whose
// frame size then divides the current file's data size.
using NamePath = std::function<std::string(const std::string&)>;

struct WhileCurrentCase {
    const char* name;
    // Writes what the calls need into the case's folder (`pathOf` gives a
    // name's path there) and makes them, checking their answers.
    void (*calls)(const testsupport::DecoderApi& api, const NamePath& pathOf);
    Properties properties;
    int32_t frames;
};

void PrintTo(const WhileCurrentCase& c, std::ostream* os) { *os << c.name; }

const std::string kSixty = Samples(60);
constexpr Properties kCurrent = {11025, 8, 1};

std::wstring WriteIn(const NamePath& pathOf, const std::string& name, const WavBuilder& wav) {
    testsupport::WriteFile(pathOf(name), wav);
    return Wide(pathOf(name));
}

std::vector<WhileCurrentCase> WhileCurrentCases() {
    return {
        // Paths that name no readable file fail both calls and create nothing.
        {"UnopenablePaths",
         [](const testsupport::DecoderApi& api, const NamePath& pathOf) {
             const std::wstring missing = Wide(pathOf("missing.wav"));
             const std::wstring directory = Wide(pathOf(""));
             for (const wchar_t* path :
                  {missing.c_str(), directory.c_str(), L"", static_cast<const wchar_t*>(nullptr)}) {
                 EXPECT_FALSE(api.TestFile(path));
                 EXPECT_FALSE(api.OpenFile(path));
             }
             EXPECT_FALSE(testsupport::FileExists(pathOf("missing.wav")));
         },
         kCurrent, 60},
        {"TestFileOnAnotherAndOnItself",
         [](const testsupport::DecoderApi& api, const NamePath& pathOf) {
             EXPECT_TRUE(api.TestFile(WriteIn(pathOf, "other.wav", kPcmStereo16).c_str()));
             EXPECT_TRUE(api.TestFile(Wide(pathOf("current.wav")).c_str()));
         },
         kCurrent, 60},
        {"OpenRefusedForItsFormat",
         [](const testsupport::DecoderApi& api, const NamePath& pathOf) {
             const WavBuilder wav = WavBuilder().Chunk("fmt ", Fmt(3, 2, 96000, 32)).Chunk("data", kEight);
             EXPECT_FALSE(api.OpenFile(WriteIn(pathOf, "float.wav", wav).c_str()));
         },
         kCurrent, 60},
        {"OpenRefusedAfterItsFormat",
         [](const testsupport::DecoderApi& api, const NamePath& pathOf) {
             const WavBuilder wav = WavBuilder().Chunk("fmt ", Fmt(1, 2, 96000, 24));
             EXPECT_FALSE(api.OpenFile(WriteIn(pathOf, "nodata.wav", wav).c_str()));
         },
         {96000, 24, 2},
         60 / 6},
    };
}

class WhileCurrent : public DecoderTest, public ::testing::WithParamInterface<WhileCurrentCase> {};

TEST_P(WhileCurrent, CurrentFileStaysCurrent) {
    const WhileCurrentCase& c = GetParam();
    const std::wstring current = Write("current.wav", Canonical(1, 11025, 8, kSixty));
    ASSERT_TRUE(Api().OpenFile(current.c_str()));
    EXPECT_EQ(DecodeAll(2), kSixty.substr(0, 2));

    c.calls(Api(), [this](const std::string& name) { return PathOf(name); });
    EXPECT_EQ(Api().GetFrequency(), c.properties.frequency);
    EXPECT_EQ(Api().GetBit(), c.properties.bit);
    EXPECT_EQ(Api().GetChannel(), c.properties.channel);
    EXPECT_EQ(Api().GetSampleLength(), c.frames);
    EXPECT_EQ(DecodeAll(64), kSixty);
    EXPECT_NE(Api().CloseFile(), 0);
}

INSTANTIATE_TEST_SUITE_P(Calls, WhileCurrent, ::testing::ValuesIn(WhileCurrentCases()),
                         [](const ::testing::TestParamInfo<WhileCurrentCase>& info) { return info.param.name; });

// Opening anew without closing first is the host's mistake: the earlier
// file stays open, and only the new one is the module's to close.
TEST_F(DecoderTest, OpenFileNeverClosesTheCurrentFile) {
    const std::wstring first = Write("first.wav", Canonical(1, 11025, 8, Samples(5)));
    const std::wstring second = Write("second.wav", kPcmStereo16);
    const int before = testsupport::OpenHandleCount();
    ASSERT_TRUE(Api().OpenFile(first.c_str()));
    ASSERT_TRUE(Api().OpenFile(second.c_str()));
    EXPECT_EQ(testsupport::OpenHandleCount(), before + 2);
    EXPECT_EQ(DecodeAll(64), kEight);
    EXPECT_NE(Api().CloseFile(), 0);
    EXPECT_EQ(Api().CloseFile(), 0);
    EXPECT_EQ(testsupport::OpenHandleCount(), before + 1);
    handlesLeftToHost_ = 1;
}

// Characters of every UTF-8 width, three-byte ones from below and above
// the surrogates.
TEST_F(DecoderTest, NamesBeyondAsciiOpen) {
    for (const char* name : {"Kl\xC3\xA4nge \xC3\xBC.wav", "\xE9\x9F\xB3\xE6\xA5\xBD.wav",
                             "\xEF\xBC\xA1\xEF\xBF\xBD.wav", "\xF0\x9F\x8E\xB5 \xF0\x9D\x84\x9E.wav"}) {
        SCOPED_TRACE(name);
        const std::wstring path = Write(name, kPcmStereo16);
        EXPECT_TRUE(Api().TestFile(path.c_str()));
        ASSERT_TRUE(Api().OpenFile(path.c_str()));
        EXPECT_EQ(DecodeAll(64), kEight);
        EXPECT_NE(Api().CloseFile(), 0);
    }
}

}  // namespace
