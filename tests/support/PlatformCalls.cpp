// SPDX-License-Identifier: MIT
// The stand-ins. They cover every file call the library's image check lets
// it import (open, open64, __open_2, __open64_2, read, __read_chk, lseek,
// lseek64, close), so that no form the compiler may pick reaches the C
// library unseen, and fstat, which libsndfile calls beside them.
#include "PlatformCalls.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace testsupport {
namespace {

// The C library's own functions, looked up once when the program loads: a
// lookup later could allocate inside a case that counts allocations.
template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
struct RealCalls {
    int (*open64)(const char*, int, ...) = Next<int (*)(const char*, int, ...)>("open64");
    ssize_t (*read)(int, void*, size_t) = Next<ssize_t (*)(int, void*, size_t)>("read");
    off_t (*lseek)(int, off_t, int) = Next<off_t (*)(int, off_t, int)>("lseek");
    off64_t (*lseek64)(int, off64_t, int) = Next<off64_t (*)(int, off64_t, int)>("lseek64");
    int (*close)(int) = Next<int (*)(int)>("close");
    int (*fstat)(int, struct stat*) = Next<int (*)(int, struct stat*)>("fstat");
    int (*fstat64)(int, struct stat64*) = Next<int (*)(int, struct stat64*)>("fstat64");
};
const RealCalls& Real() {
    static const RealCalls calls;
    return calls;
}
[[maybe_unused]] const RealCalls& resolvedAtLoad = Real();

// Counts the call; true when it is the one to fail (errno is then set).
bool Fails(PlatformCall call, int fd = -1, bool usualArguments = true) {
    CallTrace* trace = CountCall();
    if (trace == nullptr || !trace->Take(call, usualArguments)) {
        return false;
    }
    struct stat file {};
    trace->failedAtEnd =
        call == PlatformCall::Read && Real().fstat(fd, &file) == 0 && Real().lseek(fd, 0, SEEK_CUR) >= file.st_size;
    errno = call == PlatformCall::Open ? EACCES : call == PlatformCall::Seek ? EINVAL : EIO;
    return true;
}

// The module opens for reading only and never creates a file.
int Open(const char* path, int flags, mode_t mode) {
    const bool usual = (flags & O_ACCMODE) == O_RDONLY && (flags & (O_CREAT | O_TMPFILE)) == 0;
    return Fails(PlatformCall::Open, -1, usual) ? -1 : Real().open64(path, flags, mode);
}

ssize_t Read(int fd, void* buffer, size_t count) {
    if (Fails(PlatformCall::Read, fd)) {
        return -1;
    }
    CallTrace* trace = ArmedTrace();
    if (trace == nullptr) {
        return Real().read(fd, buffer, count);
    }
    if (trace->interruptions > 0) {
        --trace->interruptions;
        errno = EINTR;
        return -1;
    }
    const size_t asked = trace->largestRead != 0 && count > trace->largestRead ? trace->largestRead : count;
    const ssize_t got = Real().read(fd, buffer, asked);
    trace->bytesRead += got > 0 ? static_cast<uint64_t>(got) : 0;
    return got;
}

// A move that the plan picks fails, or lands one byte further on.
template <typename Offset, typename Move>
Offset Seek(Move move, int fd, Offset offset, int whence) {
    if (!Fails(PlatformCall::Seek)) {
        return move(fd, offset, whence);
    }
    if (!ArmedTrace()->misplace) {
        return -1;
    }
    const Offset landed = move(fd, offset, whence);
    return landed < 0 ? landed : move(fd, 1, SEEK_CUR);
}

// open's mode argument is there only when the file may be created.
mode_t ModeOf(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

bool BindStandIns(void* /*module*/) { return true; }

}  // namespace testsupport

using testsupport::PlatformCall;

extern "C" {
// The fortified forms, which a build with _FORTIFY_SOURCE may call instead.
int __open_2(const char* path, int flags);
int __open64_2(const char* path, int flags);
ssize_t __read_chk(int fd, void* buffer, size_t count, size_t bufferSize);

// open is open64 with the large-file flag left to the caller, which only
// matters on 32-bit systems, where every open here may take it.
int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = testsupport::ModeOf(flags, arguments);
    va_end(arguments);
    return testsupport::Open(path, flags, mode);
}
int open(const char* path, int flags, ...) __attribute__((alias("open64")));
// The fortified opens take no mode: they refuse to create a file.
int __open_2(const char* path, int flags) {
    if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
        abort();
    }
    return testsupport::Open(path, flags, 0);
}
int __open64_2(const char* path, int flags) __attribute__((alias("__open_2")));

ssize_t read(int fd, void* buffer, size_t count) { return testsupport::Read(fd, buffer, count); }
ssize_t __read_chk(int fd, void* buffer, size_t count, size_t bufferSize) {
    if (count > bufferSize) {
        abort();  // the overflow the fortified read is there to stop
    }
    return testsupport::Read(fd, buffer, count);
}

off_t lseek(int fd, off_t offset, int whence) {
    return testsupport::Seek(testsupport::Real().lseek, fd, offset, whence);
}
off64_t lseek64(int fd, off64_t offset, int whence) {
    return testsupport::Seek(testsupport::Real().lseek64, fd, offset, whence);
}

// A failed close still releases the descriptor, as Linux's does.
int close(int fd) {
    const bool fails = testsupport::Fails(PlatformCall::Close);
    const int result = testsupport::Real().close(fd);
    return fails ? -1 : result;
}

int fstat(int fd, struct stat* status) {
    return testsupport::Fails(PlatformCall::Stat) ? -1 : testsupport::Real().fstat(fd, status);
}
int fstat64(int fd, struct stat64* status) {
    return testsupport::Fails(PlatformCall::Stat) ? -1 : testsupport::Real().fstat64(fd, status);
}
}
