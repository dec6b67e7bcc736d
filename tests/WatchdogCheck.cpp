// SPDX-License-Identifier: MIT
// The watchdog's own check: a case that spins is ended by its bound and
// named as a hang (CTest's watchdog.names-a-spin matches the message, and
// its own time-out, past the bound, fails the check if the watchdog never
// fires).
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

}  // namespace
