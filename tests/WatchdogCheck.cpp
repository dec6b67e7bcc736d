// SPDX-License-Identifier: MIT
// The watchdog's own checks, one CTest entry each: a case that spins is
// ended by its bound and named as a hang (watchdog.names-a-spin matches the
// message, and its own time-out, past the bound, fails the check if the
// watchdog never fires); and the bound is the native time times both
// factors, the build's and the environment's, which CTest sets for
// watchdog.factors-multiply.
#include <gtest/gtest.h>

#include <atomic>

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

}  // namespace
