// SPDX-License-Identifier: MIT
// ZOLNDecoder_TestFile may be called from any thread at any time: it uses
// only its own handle and records. Several threads, started together, test
// files of every answer over and over while the main thread has a file
// current and decodes it. Each answer must be the one the file gets alone,
// and each decode must deliver the current file's bytes, so that shared
// state fails here natively and under Wine; under ThreadSanitizer any
// shared write also shows up as a race.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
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
using testsupport::WavBuilder;

constexpr uint32_t kWindow = wavdecoder::kWindowSize;

// Files whose answers differ while their bytes differ little, so that a
// walk that read another thread's bytes, or stood at its position, answers
// wrongly: the same layouts with a PCM tag and with others, format chunks
// inside the first window and past it, files that end early.
std::vector<WavBuilder> Files() {
    std::vector<WavBuilder> files;
    for (const uint32_t junk : {0u, 100u, kWindow - 30, 2 * kWindow + 3}) {
        for (const uint16_t tag : {1, 3}) {
            WavBuilder wav;
            if (junk != 0) {
                wav.Chunk("JUNK", std::string(junk, 'j'));
            }
            files.push_back(wav.Chunk("fmt ", Fmt(tag, 2, 44100, 16)).Chunk("data", Samples(64)));
        }
    }
    files.push_back(WavBuilder().Chunk("fmt ", FmtExtensible(2, 48000, 24)).Chunk("data", Samples(8)));
    files.push_back(WavBuilder("RIFX", "WAVE").Chunk("fmt ", Fmt(1, 2, 44100, 16)).Chunk("data", Samples(8)));
    files.push_back(WavBuilder().Chunk("fmt ", Fmt(1, 1, 8000, 8)));  // no data: accepted all the same
    files.push_back(WavBuilder().Chunk("data", Samples(8)));          // no format
    return files;
}

TEST_F(DecoderTest, TestFileRunsBesideTheCurrentFile) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    const std::string samples = Samples(4000);
    const std::wstring current = Write("current.wav", Canonical(2, 44100, 16, samples));
    std::vector<std::wstring> paths = {current};
    for (const WavBuilder& wav : Files()) {
        paths.push_back(Write("file" + std::to_string(paths.size()) + ".wav", wav));
    }
    // The answers alone, before any other thread runs.
    std::vector<bool> alone;
    int accepted = 0;
    for (const std::wstring& path : paths) {
        alone.push_back(Api().TestFile(path.c_str()));
        accepted += alone.back();
    }
    ASSERT_GT(accepted, 1);
    ASSERT_LT(accepted, static_cast<int>(paths.size())) << "files of both answers";

    ASSERT_TRUE(Api().OpenFile(current.c_str()));
    std::vector<std::atomic<int>> wrongAnswers(paths.size());
    std::atomic<int> wrongDecodes{0};
    std::atomic<int> started{0};
    Promptly("the threads", [&] {
        std::vector<std::thread> testers;
        for (int t = 0; t < kThreads; ++t) {
            testers.emplace_back([&, t] {
                ++started;
                while (started.load() <= kThreads) {
                }
                // Each thread takes the files in an order of its own.
                for (size_t i = 0; i < kRounds * paths.size(); ++i) {
                    const size_t file = (i + static_cast<size_t>(t) * 3) % paths.size();
                    wrongAnswers[file] += Api().TestFile(paths[file].c_str()) != alone[file];
                }
            });
        }
        ++started;
        while (started.load() <= kThreads) {
        }
        std::string buffer(samples.size() + 16, 'k');
        for (int i = 0; i < kRounds; ++i) {
            // Lengths of every size up to past the data, so each decode
            // moves a different count.
            const auto length = static_cast<int32_t>(1 + (i * 97) % (samples.size() + 16));
            const auto wanted = static_cast<size_t>(std::min<int32_t>(length, static_cast<int32_t>(samples.size())));
            buffer.assign(samples.size() + 16, 'k');
            const int32_t got = Api().Decode(buffer.data(), length);
            wrongDecodes += got != static_cast<int32_t>(wanted) || buffer.compare(0, wanted, samples, 0, wanted) != 0 ||
                            buffer.find_first_not_of('k', wanted) != std::string::npos;
            wrongDecodes += Api().GetSampleLength() != 1000 || Api().GetChannel() != 2 || Api().GetBit() != 16 ||
                            Api().GetFrequency() != 44100;
        }
        for (std::thread& tester : testers) {
            tester.join();
        }
    });
    for (size_t file = 0; file < paths.size(); ++file) {
        EXPECT_EQ(wrongAnswers[file].load(), 0) << "file " << file << " answers " << alone[file] << " alone";
    }
    EXPECT_EQ(wrongDecodes.load(), 0) << "decodes that delivered other bytes, or getters that changed";
    EXPECT_EQ(DecodeAll(8192), samples);
    EXPECT_NE(Api().CloseFile(), 0);
}

}  // namespace
