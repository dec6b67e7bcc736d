// SPDX-License-Identifier: MIT
// The watchdog's own checks, one CTest entry each: a case that spins is
// ended by its bound and named as a hang (watchdog.names-a-spin matches the
// message, and its own time-out, past the bound, fails the check if the
// watchdog never fires); and the bound is the native time times both
// factors, the build's and the environment's, which CTest sets for
// watchdog.factors-multiply; and on POSIX, that the watchdog ends the
// wavinfo that a case waits for (watchdog.ends-wavinfo, through
// python/check-watchdog-ends.py).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>

#include "support/TestPlatform.h"
#include "support/Watchdog.h"

namespace {

TEST(Watchdog, NamesASpinAsAHang) {
    std::atomic<unsigned> turns{0};
    testsupport::Promptly("a spin that never ends", [&] {
        for (;;) {
            ++turns;  // a side effect, so that the loop stays a loop
        }
    });
}

// WAVDECODER_BUILD_TIMEOUT_FACTOR=2.5 and WAVDECODER_TEST_TIMEOUT_MULTIPLIER=6.
TEST(Watchdog, FactorsMultiply) {
    EXPECT_DOUBLE_EQ(testsupport::TimeoutMultiplier(), 15.0);
    EXPECT_DOUBLE_EQ(testsupport::WatchdogBound(testsupport::Seconds(3)).count(), 45.0);
    EXPECT_DOUBLE_EQ(testsupport::WatchdogBound(testsupport::kQuickCase).count(), testsupport::kShortestBound.count())
        << "a quarter of a second, times 15, is still under the shortest bound";
}

// WAVDECODER_HANGING_LIBRARY names a FIFO that nobody writes: wavinfo's
// load of it as the library blocks until the watchdog ends the case.
TEST(Watchdog, EndsTheWavinfoItWaitsFor) {
    const char* fifo = getenv("WAVDECODER_HANGING_LIBRARY");
    ASSERT_NE(fifo, nullptr);
    int status = -1;
    testsupport::RunWavinfo({"--library", fifo, "never.wav"}, &status);
    ADD_FAILURE() << "wavinfo ended by itself, status " << status;
}

}  // namespace
