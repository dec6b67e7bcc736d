/* SPDX-License-Identifier: MIT */
// Stand-ins for the platform's file calls, which every call the module
// makes to the system goes through. On POSIX the program that links
// PlatformCalls.cpp puts its own open, read, lseek, close and fstat, in
// every form the C library exports them (64-bit, fortified), in front of
// the C library's, and every library it loads binds to them. On Windows
// (PlatformCallsWin32.cpp) BindStandIns points a loaded image's imports of
// CreateFileW, ReadFile, SetFilePointer and CloseHandle at stand-ins, so
// that the shipped DLL's own code runs against them. Each call is counted
// and passed on; on a thread that has armed them they also keep a trace of
// their own and do what the trace asks: fail one call by its index, or make
// a move by its index land one byte further on, interrupt reads (EINTR,
// POSIX only) or cut them short.
#ifndef WAVDECODER_TESTS_PLATFORMCALLS_H
#define WAVDECODER_TESTS_PLATFORMCALLS_H

#include <stddef.h>
#include <stdint.h>

namespace testsupport {

enum class PlatformCall { Open, Read, Seek, Close, Stat };
constexpr int kPlatformCallKinds = 5;

// What the stand-ins are to do on the arming thread, and what they saw there.
struct CallTrace {
    // Asked for:
    int failAt = -1;         // the index of the call to fail (errno or the last error set), -1 for none
    bool misplace = false;   // instead: that call, if a move, lands one byte past the place asked for and
                             // answers where it landed (any other call at that index is left alone)
    int interruptions = 0;   // reads to fail with EINTR, before any other work, first
    size_t largestRead = 0;  // a read asks the C library for at most this many bytes; 0 for as many as asked
    // Seen:
    int calls = 0;  // every call, of every kind, since armed
    int count[kPlatformCallKinds] = {};
    uint64_t bytesRead = 0;                    // what the reads delivered
    int strayArguments = 0;                    // calls whose arguments the module does not pass
    bool didFail = false;                      // the call at failAt came, and failed or was misplaced
    PlatformCall failed = PlatformCall::Open;  // the kind of that call
    bool failedAtEnd = false;                  // it was a read where the file had nothing left

    // For the stand-ins: counts a call of `call`'s kind, and whether its
    // arguments are ones the module passes. True when the plan picks this
    // call, which is then recorded as the one failed or misplaced.
    bool Take(PlatformCall call, bool usualArguments) {
        ++count[static_cast<int>(call)];
        strayArguments += usualArguments ? 0 : 1;
        if (calls++ != failAt || (misplace && call != PlatformCall::Seek)) {
            return false;
        }
        didFail = true;
        failed = call;
        return true;
    }

    int Count(PlatformCall call) const { return count[static_cast<int>(call)]; }

    // A plan that fails the `index`-th call (-1: none).
    static CallTrace FailingAt(int index) {
        CallTrace plan;
        plan.failAt = index;
        return plan;
    }
    // A plan whose `index`-th call, if a move, lands one byte off.
    static CallTrace MisplacingAt(int index) {
        CallTrace plan = FailingAt(index);
        plan.misplace = true;
        return plan;
    }
    // A plan whose first `interruptions` reads fail with EINTR and whose
    // reads ask the C library for at most `largest` bytes (0: as asked).
    static CallTrace ShortReads(int interruptions, size_t largest) {
        CallTrace plan;
        plan.interruptions = interruptions;
        plan.largestRead = largest;
        return plan;
    }
    // What was seen after `before`, an earlier copy of the same trace: the
    // calls of each kind, the bytes their reads delivered and the calls
    // with arguments the module does not pass.
    CallTrace Since(const CallTrace& before) const {
        CallTrace made;
        made.calls = calls - before.calls;
        for (int kind = 0; kind < kPlatformCallKinds; ++kind) {
            made.count[kind] = count[kind] - before.count[kind];
        }
        made.bytesRead = bytesRead - before.bytesRead;
        made.strayArguments = strayArguments - before.strayArguments;
        return made;
    }
};

// Arms the stand-ins on the calling thread while it lives, with `plan`.
class ArmedCalls {
public:
    explicit ArmedCalls(const CallTrace& plan = CallTrace{});
    ~ArmedCalls();
    ArmedCalls(const ArmedCalls&) = delete;
    ArmedCalls& operator=(const ArmedCalls&) = delete;

    // The calling thread's trace: what it saw so far.
    static const CallTrace& Seen();
};

// The calls every thread has made through the stand-ins since the program
// started, armed or not.
int64_t PlatformCallsMade();

// For the stand-ins: CountCall counts a call of any thread; both give the
// calling thread's trace when it is armed, null otherwise.
CallTrace* CountCall();
CallTrace* ArmedTrace();

// Points the file-call imports of a loaded image (the program itself for
// null) at the stand-ins; true when each of the four was found and bound.
// Windows only: on POSIX the loader binds every library to them already,
// and this does nothing and answers true.
bool BindStandIns(void* module);

// Whether reads can be interrupted: EINTR is POSIX's.
constexpr bool kReadsInterruptible =
#ifdef _WIN32
    false;
#else
    true;
#endif

// The name of a kind of call, for messages.
const char* CallName(PlatformCall call);

}  // namespace testsupport

#endif
