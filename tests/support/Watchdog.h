/* SPDX-License-Identifier: MIT */
// The suites' hang guard. Every case runs under a watchdog armed when the
// case starts and disarmed when it ends: a call that hangs or spins cannot
// be cancelled, so when the case's bound passes the whole program ends with
// a message that names the case as a hang. Each case's program runs that
// case alone (CTest lists them one by one), so the hang fails that case in
// seconds, instead of CTest's own time-out ending it, unnamed, minutes later.
//
// A bound is what the guarded calls take here, natively, with ample room
// (kQuickCase unless a case says otherwise), times the slowdown of where
// the suites run (WatchdogFactor), and never less than kShortestBound.
#ifndef WAVDECODER_TESTS_WATCHDOG_H
#define WAVDECODER_TESTS_WATCHDOG_H

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testsupport {

using Seconds = std::chrono::duration<double>;

// Natively the slowest of the ordinary cases takes 40 ms. Under Wine, where
// every file call is a round trip to the Wine server, the slowest takes 3 s
// (19 ms natively): a quarter of a second, times Wine's factor, leaves it
// room six times over, and a hang there still fails within 20 s.
constexpr Seconds kQuickCase{0.25};

// No bound is shorter: a thread that a loaded machine leaves unscheduled
// for a few seconds is no hang.
constexpr Seconds kShortestBound{10.0};

// The slowdown where the suites run against natively, which CTest hands the
// suites as WAVDECODER_WATCHDOG_FACTOR (tests/CMakeLists.txt says where its
// figures were measured); 1 when it is not set.
double WatchdogFactor();

// What the watchdog allows for calls that take `native` here.
Seconds WatchdogBound(Seconds native);

// Runs `calls` under a bound of their own, named `what` if they hang;
// afterwards the rest of the case has its own bound again, counted afresh.
// A case whose calls take longer than kQuickCase natively says how long.
template <typename Calls>
void Promptly(const char* what, Calls calls, Seconds native = kQuickCase);

// For a long run of short steps (the soak): the bound starts again from
// now. Allocates nothing, takes no lock.
void StillGoing();

// The watchdog itself: a listener of the suite's program, with the one
// thread that waits for the current bound to pass.
class CaseWatchdog : public ::testing::EmptyTestEventListener {
public:
    CaseWatchdog();
    ~CaseWatchdog() override;
    CaseWatchdog(const CaseWatchdog&) = delete;
    CaseWatchdog& operator=(const CaseWatchdog&) = delete;

    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;

    // What is being guarded now: the case itself, or calls within it.
    struct Guard {
        const char* what;
        Seconds native;
    };
    // Guards `guard` from now on, and returns the guard it replaces.
    static Guard Arm(Guard guard);
    static void Progress();

private:
    using Clock = std::chrono::steady_clock;
    void Watch();
    Clock::time_point Deadline() const;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    bool armed_ = false;
    char case_[256] = {};
    Guard guard_ = {"", kQuickCase};
    std::atomic<Clock::rep> since_{0};  // when the guard was armed or last saw progress
    std::thread thread_;
};

template <typename Calls>
void Promptly(const char* what, Calls calls, Seconds native) {
    struct Restore {
        CaseWatchdog::Guard outer;
        ~Restore() { CaseWatchdog::Arm(outer); }
    } const restore = {CaseWatchdog::Arm({what, native})};
    calls();
}

}  // namespace testsupport

#endif
