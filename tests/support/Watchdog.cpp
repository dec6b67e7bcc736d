// SPDX-License-Identifier: MIT
#include "Watchdog.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

#include "TestPlatform.h"

namespace testsupport {
namespace {

// The program's one watchdog, while main runs the cases.
CaseWatchdog* active = nullptr;

}  // namespace

// Read from the environment once, on the first call. Text that atof cannot parse gives 0 and so
// falls back to 1, as does any figure below 1: the factor can lengthen a bound but not shorten it.
double WatchdogFactor() {
    static const double factor = [] {
        const char* value = getenv("WAVDECODER_WATCHDOG_FACTOR");
        const double parsed = value != nullptr ? atof(value) : 1.0;
        return parsed >= 1.0 ? parsed : 1.0;
    }();
    return factor;
}

// With kQuickCase the floor decides until the factor passes 40: 0.25 s times 20 is 5 s, raised to
// 10 s, while times 80 it is 20 s.
Seconds WatchdogBound(Seconds native) { return std::max(native * WatchdogFactor(), kShortestBound); }

void StillGoing() { CaseWatchdog::Progress(); }

// The thread starts in the initializer list and uses the mutex, condition and flags at once, so
// thread_ must stay the last member declared.
CaseWatchdog::CaseWatchdog() : thread_([this] { Watch(); }) { active = this; }

CaseWatchdog::~CaseWatchdog() {
    active = nullptr;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so that the change cannot fall between Watch's test of the flag and
        // its wait, where the notification would be lost. The join then keeps the members alive
        // until Watch has returned.
        stopping_ = true;
    }
    changed_.notify_one();
    thread_.join();
}

void CaseWatchdog::OnTestStart(const ::testing::TestInfo& test) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Copied into a fixed buffer, cut at 255 characters, so the watching thread can print the
        // name without asking the test framework.
        snprintf(case_, sizeof case_, "%s.%s", test.test_suite_name(), test.name());
        guard_ = {"the case", kQuickCase};
        since_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
        armed_ = true;
    }
    changed_.notify_one();
}

void CaseWatchdog::OnTestEnd(const ::testing::TestInfo&) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        armed_ = false;
    }
    changed_.notify_one();
}

// The guard's text is kept as a pointer, so it must outlive the guard. Without a watchdog the
// argument comes back unchanged, and the second Arm that Promptly makes on leaving does nothing
// either.
CaseWatchdog::Guard CaseWatchdog::Arm(Guard guard) {
    if (active == nullptr) {
        return guard;
    }
    Guard replaced;
    {
        const std::lock_guard<std::mutex> lock(active->mutex_);
        replaced = active->guard_;
        active->guard_ = guard;
        active->since_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    }
    // The new deadline may be earlier than the one being waited for, so the thread has to wake and
    // compute it again.
    active->changed_.notify_one();
    return replaced;
}

void CaseWatchdog::Progress() {
    if (active != nullptr) {
        // An atomic store suffices: progress only moves the deadline later, so a thread that wakes
        // at the old one just waits again.
        active->since_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    }
}

// Call with mutex_ held, since guard_ is read here; only since_ may change without it.
CaseWatchdog::Clock::time_point CaseWatchdog::Deadline() const {
    const Clock::time_point since{Clock::duration(since_.load(std::memory_order_relaxed))};
    return since + std::chrono::duration_cast<Clock::duration>(WatchdogBound(guard_.native));
}

// Holds the mutex except while waiting. Each wake-up, spurious ones included, goes back through
// the loop and tests every condition afresh.
void CaseWatchdog::Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (!armed_) {
            changed_.wait(lock);
            continue;
        }
        // Progress moves the deadline without a word to this thread: it is
        // looked at again whenever the one waited for passes.
        const Clock::time_point deadline = Deadline();
        if (Clock::now() < deadline) {
            changed_.wait_until(lock, deadline);
            continue;
        }
        fprintf(stderr,
                "watchdog: %s hangs: %s did not end within %.0f s (%.2f s natively, times %.0f where the "
                "suites run)\n",
                case_, guard_.what, WatchdogBound(guard_.native).count(), guard_.native.count(), WatchdogFactor());
        fflush(stderr);
        EndRunningWavinfo();
        // Ends the process without unwinding the stuck thread or running destructors, which could
        // block on it; hence the explicit flush before.
        _Exit(3);
    }
}

}  // namespace testsupport
