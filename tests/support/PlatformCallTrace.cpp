// SPDX-License-Identifier: MIT
// What the stand-ins of either platform share: the arming thread's trace,
// and the count of every call made through them.
#include <atomic>

#include "PlatformCalls.h"

namespace testsupport {
namespace {

thread_local bool armed = false;
thread_local CallTrace trace;
std::atomic<int64_t> callsMade{0};

}  // namespace

ArmedCalls::ArmedCalls(const CallTrace& plan) {
    trace = plan;
    armed = true;
}

ArmedCalls::~ArmedCalls() { armed = false; }

const CallTrace& ArmedCalls::Seen() { return trace; }

int64_t PlatformCallsMade() { return callsMade; }

CallTrace* ArmedTrace() { return armed ? &trace : nullptr; }

CallTrace* CountCall() {
    ++callsMade;
    return ArmedTrace();
}

const char* CallName(PlatformCall call) {
    static const char* const names[kPlatformCallKinds] = {"open", "read", "move", "close", "fstat"};
    return names[static_cast<int>(call)];
}

}  // namespace testsupport
