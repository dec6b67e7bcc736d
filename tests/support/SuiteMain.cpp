// SPDX-License-Identifier: MIT
// GoogleTest's main for the suites, with every case under the watchdog.
#include <gtest/gtest.h>

#include <string>

#include "Watchdog.h"

namespace {

// Arms the watchdog for each case as it starts, by the name CTest gives it.
class CaseWatchdog : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override {
        watchdog_.Start((std::string(test.test_suite_name()) + "." + test.name()).c_str());
    }
    void OnTestEnd(const ::testing::TestInfo&) override { watchdog_.Stop(); }

private:
    testsupport::Watchdog watchdog_;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    CaseWatchdog watchdog;
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    listeners.Append(&watchdog);
    const int failed = RUN_ALL_TESTS();
    listeners.Release(&watchdog);
    return failed;
}
