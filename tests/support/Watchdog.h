/* SPDX-License-Identifier: MIT */
// The suites' hang guard. Every case runs under a watchdog armed when the
// case starts and disarmed when it ends (the seed replays: each seed): a
// call that hangs or spins cannot be cancelled, so when the bound passes
// the whole program ends with a message that names the case as a hang.
// Each case's program runs that case alone (CTest lists them one by one),
// so the hang fails that case in seconds, instead of CTest's own time-out
// ending it, unnamed, minutes later.
//
// A bound is what the guarded calls take here, natively, with ample room
// (kQuickCase unless a case says otherwise), times how much slower the
// suites run where they run (TimeoutMultiplier), and never less than
// kShortestBound. A long case is cut into steps, each with its own bound:
// a spin in any step is named within the bound of that step, not of the
// whole case.
#ifndef WAVDECODER_TESTS_WATCHDOG_H
#define WAVDECODER_TESTS_WATCHDOG_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testsupport {

using Seconds = std::chrono::duration<double>;

// Natively the slowest of the ordinary cases takes 40 ms; under Wine, where
// every file call is a round trip to the Wine server, the slowest takes
// 0.7 s (19 ms natively). A quarter of a second, times the multiplier, and
// no less than kShortestBound, leaves each room many times over.
constexpr Seconds kQuickCase{0.25};

// No bound is shorter: a thread that a loaded machine leaves unscheduled
// for a few seconds is no hang.
constexpr Seconds kShortestBound{10.0};

// How much slower than natively, optimised, the suites run here: the
// build's own factor, which CTest hands every test as
// WAVDECODER_BUILD_TIMEOUT_FACTOR (no optimisation, the sanitizers,
// valgrind: tests/CMakeLists.txt), times the multiplier of the
// environment, WAVDECODER_TEST_TIMEOUT_MULTIPLIER (an emulator's, which
// its preset sets, or a slow machine's). Each is 1 where it is not set; a
// value that is not a positive number ends the program with a message.
double TimeoutMultiplier();

// What the watchdog allows for calls that take `native` here.
Seconds WatchdogBound(Seconds native);

// Runs `calls` under a bound of their own, named `what` if they hang;
// afterwards the rest of the case has its own bound again, counted afresh.
// A case whose calls take longer than kQuickCase natively says how long.
template <typename Calls>
void Promptly(const char* what, Calls calls, Seconds native = kQuickCase);

// For a long run of steps (the soak's cycles, the walk's calls): the
// bound starts again from now. Allocates nothing, takes no lock.
void StillGoing();

// The watchdog itself, with the one thread that waits for the current
// bound to pass. One at a time in a program.
class Watchdog {
public:
    Watchdog();
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Guards the run named `name` (a case, a seed) from now on, as a whole
    // until calls within it are guarded, and then no more.
    void Start(const char* name);
    void Stop();

    // What is being guarded now: the run itself, or calls within it.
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
    char name_[256] = {};
    Guard guard_ = {"", kQuickCase};
    std::atomic<Clock::rep> since_{0};  // when the guard was armed or last saw progress
    std::thread thread_;
};

template <typename Calls>
void Promptly(const char* what, Calls calls, Seconds native) {
    struct Restore {
        Watchdog::Guard outer;
        ~Restore() { Watchdog::Arm(outer); }
    } const restore = {Watchdog::Arm({what, native})};
    calls();
}

}  // namespace testsupport

#endif
