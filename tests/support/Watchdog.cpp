// SPDX-License-Identifier: MIT
#include "Watchdog.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

#include "TestPlatform.h"

namespace testsupport {
namespace {

// The program's one watchdog, while it runs.
Watchdog* active = nullptr;

// The factor the environment variable `name` holds: 1 where it is unset.
double FactorFrom(const char* name) {
    const char* value = getenv(name);
    if (value == nullptr || *value == '\0') {
        return 1.0;
    }
    char* end = nullptr;
    const double factor = strtod(value, &end);
    if (*end != '\0' || !isfinite(factor) || factor <= 0.0) {
        fprintf(stderr, "watchdog: %s=%s is not a positive number\n", name, value);
        fflush(stderr);
        _Exit(2);
    }
    return factor;
}

}  // namespace

double TimeoutMultiplier() {
    static const double multiplier =
        FactorFrom("WAVDECODER_BUILD_TIMEOUT_FACTOR") * FactorFrom("WAVDECODER_TEST_TIMEOUT_MULTIPLIER");
    return multiplier;
}

Seconds WatchdogBound(Seconds native) { return std::max(native * TimeoutMultiplier(), kShortestBound); }

void StillGoing() { Watchdog::Progress(); }

Watchdog::Watchdog() : thread_([this] { Watch(); }) {
    TimeoutMultiplier();  // a malformed multiplier fails the program now, not when a bound passes
    active = this;
}

Watchdog::~Watchdog() {
    active = nullptr;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_one();
    thread_.join();
}

void Watchdog::Start(const char* name) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        snprintf(name_, sizeof name_, "%s", name);
        guard_ = {"the case", kQuickCase};
        since_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
        armed_ = true;
    }
    changed_.notify_one();
}

void Watchdog::Stop() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        armed_ = false;
    }
    changed_.notify_one();
}

Watchdog::Guard Watchdog::Arm(Guard guard) {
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
    active->changed_.notify_one();
    return replaced;
}

void Watchdog::Progress() {
    if (active != nullptr) {
        active->since_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    }
}

Watchdog::Clock::time_point Watchdog::Deadline() const {
    const Clock::time_point since{Clock::duration(since_.load(std::memory_order_relaxed))};
    return since + std::chrono::duration_cast<Clock::duration>(WatchdogBound(guard_.native));
}

void Watchdog::Watch() {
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
                "watchdog: %s hangs: %s did not end within %.0f s (%.2f s natively, times %g where the suites "
                "run)\n",
                name_, guard_.what, WatchdogBound(guard_.native).count(), guard_.native.count(), TimeoutMultiplier());
        fflush(stderr);
        EndRunningWavinfo();
        _Exit(3);
    }
}

}  // namespace testsupport
