// SPDX-License-Identifier: MIT
// The module against an independent reader. sox and libsndfile's
// sndfile-convert write files at test time; libsndfile reads each one, and the
// module must agree with it on every property and every sample byte.
#include <sndfile.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "support/DecoderTest.h"

namespace {

using testsupport::DecoderTest;
using testsupport::Wide;

// What libsndfile says of one file. All fields stay zero when it cannot read the file, and `bit`
// is 0 for any encoding other than the four integer ones looked for.
struct Reference {
    bool pcmWave;  // plain WAVE (not WAVE_FORMAT_EXTENSIBLE) with integer PCM
    bool extensible;
    int32_t frequency;
    uint16_t bit;
    uint8_t channel;
    int32_t frames;
    std::string samples;
};

Reference ReadWithLibsndfile(const std::string& path) {
    Reference ref{};
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        ADD_FAILURE() << "libsndfile cannot read " << path << ": " << sf_strerror(nullptr);
        return ref;
    }
    // The format word packs the container type and the sample encoding together, and each mask
    // takes out one of them.
    const int major = info.format & SF_FORMAT_TYPEMASK;
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    const int bits = subtype == SF_FORMAT_PCM_U8   ? 8
                     : subtype == SF_FORMAT_PCM_16 ? 16
                     : subtype == SF_FORMAT_PCM_24 ? 24
                     : subtype == SF_FORMAT_PCM_32 ? 32
                                                   : 0;
    ref.extensible = major == SF_FORMAT_WAVEX;
    ref.pcmWave = major == SF_FORMAT_WAV && bits != 0;
    ref.frequency = info.samplerate;
    ref.bit = static_cast<uint16_t>(bits);
    ref.channel = static_cast<uint8_t>(info.channels);
    ref.frames = static_cast<int32_t>(info.frames);
    // Room for all the sample bytes: 2205 frames of 16-bit stereo take 2205 * 2 * 2 = 8820. The
    // raw read converts nothing, so its bytes can be compared with the module's, and the second
    // resize cuts the string to the count really read.
    ref.samples.resize(static_cast<size_t>(info.frames) * info.channels * (bits / 8));
    ref.samples.resize(
        static_cast<size_t>(sf_read_raw(file, ref.samples.data(), static_cast<sf_count_t>(ref.samples.size()))));
    sf_close(file);
    return ref;
}

// The command goes through the shell and must exit with 0. The tool's own messages are dropped, so
// a failure prints the command instead.
void RunTool(const std::string& command) { ASSERT_EQ(system((command + " 2>/dev/null").c_str()), 0) << command; }

class CrossCheck : public DecoderTest, public ::testing::WithParamInterface<std::tuple<int, int>> {
protected:
    // The module must accept exactly the files that are plain integer PCM. For others the check
    // ends once both calls have refused, since there is no open file to compare.
    void ExpectAgreement(const std::string& path, const Reference& ref) {
        SCOPED_TRACE(path);
        ExpectWalkAgrees(path);
        const std::wstring wide = Wide(path);
        EXPECT_EQ(Api().TestFile(wide.c_str()), ref.pcmWave);
        ASSERT_EQ(Api().OpenFile(wide.c_str()), ref.pcmWave);
        if (!ref.pcmWave) {
            return;
        }
        EXPECT_EQ(Api().GetFrequency(), ref.frequency);
        EXPECT_EQ(Api().GetBit(), ref.bit);
        EXPECT_EQ(Api().GetChannel(), ref.channel);
        EXPECT_EQ(Api().GetSampleLength(), ref.frames);
        // Whole bytes per sample, rounded up: 24 bits give (24 + 7) / 8 = 3, so 2205 frames of 6
        // channels ask for 39690 bytes.
        const int32_t bytes = Api().GetSampleLength() * Api().GetChannel() * ((Api().GetBit() + 7) / 8);
        EXPECT_EQ(DecodeAll(bytes), ref.samples);
        EXPECT_NE(Api().CloseFile(), 0);
    }
};

TEST_P(CrossCheck, AgreesWithLibsndfile) {
    const auto [bits, channels] = GetParam();
    const std::string sox = PathOf("sox.wav");
    const std::string converted = PathOf("sndfile.wav");
    // WAVE stores 8-bit samples unsigned and wider integers signed.
    const std::string encoding = bits == 8 ? "unsigned" : "signed";
    // With no input file, sox synthesizes 0.1 s at 22050 Hz, which is 2205 frames. Different tones
    // make neighbouring channels differ, so samples in the wrong order would show.
    RunTool("sox -n -r 22050 -e " + encoding + " -b " + std::to_string(bits) + " -c " + std::to_string(channels) +
            " '" + sox + "' synth 0.1 sine 440 sine 660 sine 880");
    const std::string pcm = bits == 8 ? "-pcmu8" : "-pcm" + std::to_string(bits);
    RunTool("sndfile-convert " + pcm + " '" + sox + "' '" + converted + "'");

    // sox writes the extensible form for more than 2 channels or 16 bits;
    // the module refuses it, whatever sub-format it names.
    const Reference fromSox = ReadWithLibsndfile(sox);
    EXPECT_EQ(fromSox.extensible, channels > 2 || bits > 16);
    ExpectAgreement(sox, fromSox);

    // The converted file must be plain PCM at every width and channel count, so the getters and
    // samples are compared even where sox's own file is refused.
    const Reference fromSndfile = ReadWithLibsndfile(converted);
    EXPECT_TRUE(fromSndfile.pcmWave);
    // Without this, two empty strings would count as agreement.
    EXPECT_FALSE(fromSndfile.samples.empty());
    ExpectAgreement(converted, fromSndfile);
}

// Four widths by five channel counts make 20 tests, named like "24bit6ch".
INSTANTIATE_TEST_SUITE_P(Writers, CrossCheck,
                         ::testing::Combine(::testing::Values(8, 16, 24, 32), ::testing::Values(1, 2, 3, 6, 8)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return std::to_string(std::get<0>(info.param)) + "bit" +
                                    std::to_string(std::get<1>(info.param)) + "ch";
                         });

}  // namespace
