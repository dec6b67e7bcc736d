// SPDX-License-Identifier: MIT
// GoogleTest's main for the suites, with every case under the watchdog.
#include <gtest/gtest.h>

#include "Watchdog.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::CaseWatchdog watchdog;
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    listeners.Append(&watchdog);
    const int failed = RUN_ALL_TESTS();
    listeners.Release(&watchdog);
    return failed;
}
