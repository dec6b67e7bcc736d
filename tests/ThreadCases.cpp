// ZOLNDecoder_TestFile may be called from any thread at any time: it uses
// only its own handle and records. Several threads test files while the main
// thread has a file current and decodes it; under ThreadSanitizer any shared
// write shows up as a race.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/DecoderTest.h"

namespace {

using testsupport::Canonical;
using testsupport::DecoderTest;
using testsupport::Fmt;
using testsupport::Promptly;
using testsupport::Samples;
using testsupport::WavBuilder;

TEST_F(DecoderTest, TestFileRunsBesideTheCurrentFile) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 500;
    const std::string samples = Samples(4000);
    const std::wstring current = Write("current.wav", Canonical(2, 44100, 16, samples));
    const std::wstring accepted = Write("accepted.wav", Canonical(1, 8000, 8, Samples(10)));
    const std::wstring refused = Write("refused.wav", WavBuilder().Chunk("fmt ", Fmt(3, 1, 8000, 32)));

    ASSERT_TRUE(Api().OpenFile(current.c_str()));
    std::atomic<int> wrongAnswers{0};
    Promptly("the threads", [&] {
        std::vector<std::thread> testers;
        for (int t = 0; t < kThreads; ++t) {
            testers.emplace_back([&] {
                for (int i = 0; i < kRounds; ++i) {
                    wrongAnswers += !Api().TestFile(accepted.c_str());
                    wrongAnswers += Api().TestFile(refused.c_str());
                    wrongAnswers += !Api().TestFile(current.c_str());
                }
            });
        }
        std::string buffer(samples.size(), '\0');
        for (int i = 0; i < kRounds; ++i) {
            const int32_t got = Api().Decode(buffer.data(), static_cast<int32_t>(buffer.size()));
            wrongAnswers += got != static_cast<int32_t>(samples.size()) || buffer != samples;
            wrongAnswers += Api().GetSampleLength() != 1000 || Api().GetChannel() != 2;
        }
        for (std::thread& tester : testers) {
            tester.join();
        }
    });
    EXPECT_EQ(wrongAnswers.load(), 0);
    EXPECT_NE(Api().CloseFile(), 0);
}

}  // namespace
