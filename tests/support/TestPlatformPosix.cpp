// SPDX-License-Identifier: MIT
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <stdexcept>

#include "TestPlatform.h"

namespace testsupport {
namespace {

void Check(bool ok, const std::string& what) {
    if (!ok) {
        throw std::runtime_error(what);
    }
}

}  // namespace

std::string MakeTempDir() {
    const char* base = getenv("TMPDIR");
    // mkdtemp overwrites the six X's in place, so after the call the string holds the real folder
    // name and can be returned as it is.
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/wavdecoder-XXXXXX";
    Check(mkdtemp(pattern.data()) != nullptr, "mkdtemp " + pattern);
    return pattern;
}

void RemoveTree(const std::string& dir) {
    // FTW_DEPTH visits a folder after its contents, since remove only takes an empty folder;
    // FTW_PHYS keeps the walk from following symbolic links out of the tree. A nonzero result from
    // remove ends the walk.
    nftw(
        dir.c_str(), [](const char* path, const struct stat*, int, struct FTW*) { return remove(path); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

std::string Join(const std::string& dir, const std::string& name) { return dir + "/" + name; }

void WriteFile(const std::string& path, const std::vector<Piece>& pieces, uint64_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Check(fd >= 0, "create " + path);
    bool ok = true;
    for (const Piece& piece : pieces) {
        // A short write counts as a failure, and after the first one the remaining pieces are
        // skipped.
        ok = ok && pwrite(fd, piece.bytes.data(), piece.bytes.size(), static_cast<off_t>(piece.offset)) ==
                       static_cast<ssize_t>(piece.bytes.size());
    }
    // Cuts or extends the file to `size`; whatever no piece covered reads as zeros.
    ok = ok && ftruncate(fd, static_cast<off_t>(size)) == 0;
    // Closed before the check, which may throw, so that a failed write does not leave a descriptor
    // for OpenHandleCount to see.
    close(fd);
    Check(ok, "write " + path);
}

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

void CloneFile(const std::string& from, const std::string& to) {
    FILE* in = fopen(from.c_str(), "rb");
    FILE* out = fopen(to.c_str(), "wb");
    Check(in != nullptr && out != nullptr, "copy " + from);
    char buffer[65536];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, in)) > 0) {
        fwrite(buffer, 1, got, out);
    }
    fclose(in);
    Check(fclose(out) == 0, "copy " + to);
}

int OpenHandleCount() {
    DIR* dir = opendir("/proc/self/fd");
    Check(dir != nullptr, "/proc/self/fd");
    int count = 0;
    while (const dirent* entry = readdir(dir)) {
        // Skips "." and ".."; the other entries are named by descriptor number.
        count += entry->d_name[0] != '.';
    }
    closedir(dir);
    return count - 1;  // the descriptor that reads the folder
}

// The allocation count (CountingMalloc.cpp) sees more.
int64_t HeapBlocksHeld() { return -1; }

GuardedBuffer::GuardedBuffer(size_t size) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages, plus one for the guard. With 4096-byte pages, a size of 5000 gives
    // 2 pages, a mapping of 12288 bytes, the guard at offset 8192 and data_ at 3192.
    const size_t pages = (size + page - 1) / page;
    mappingSize_ = (pages + 1) * page;
    mapping_ = mmap(nullptr, mappingSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    Check(mapping_ != MAP_FAILED, "mmap");
    char* guard = static_cast<char*>(mapping_) + pages * page;
    Check(mprotect(guard, page, PROT_NONE) == 0, "mprotect");
    // Counted back from the guard, so data_ is page-aligned only when `size` is a multiple of the
    // page; for size 0 it is the guard itself.
    data_ = guard - size;
}

GuardedBuffer::~GuardedBuffer() { munmap(mapping_, mappingSize_); }

// RTLD_NOW resolves every function at load, so a missing one gives null here and not a crash at
// its first call.
void* LoadModule(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

void* ModuleSymbol(void* module, const char* name) { return dlsym(module, name); }

void UnloadModule(void* module) { dlclose(module); }

std::string LibraryUnderTest() { return WAVDECODER_LIBRARY_UNDER_TEST; }

namespace {
// The process group of the wavinfo run now (the shell and what it starts),
// or 0, under the lock that EndRunningWavinfo takes: it is set before the
// child can have run past its own setpgid, and cleared while the child is
// still a zombie, so that the group's number cannot have been reused when
// it is signalled.
std::mutex runningLock;
pid_t runningGroup = 0;
}  // namespace

std::string RunWavinfo(const std::vector<std::string>& arguments, int* status, bool withErrors, WavinfoBuild build) {
    // Through the shell, each argument in single quotes.
    std::string command = build == WavinfoBuild::Seam ? WAVINFO_SEAM_PROGRAM : WAVINFO_PROGRAM;
    for (const std::string& argument : arguments) {
        command += " '";
        for (const char c : argument) {
            command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        command += "'";
    }
    command += withErrors ? " 2>&1" : " 2>/dev/null";
    // The shell in a process group of its own, which EndRunningWavinfo ends
    // whole. Between fork and exec only what is safe in a child of a
    // program with threads.
    int ends[2];
    Check(pipe(ends) == 0, "pipe");
    std::unique_lock<std::mutex> running(runningLock);
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        dup2(ends[1], STDOUT_FILENO);
        close(ends[0]);
        close(ends[1]);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    if (child < 0) {
        close(ends[0]);
        Check(false, "fork");
    }
    // Here too, so that the group is there whichever runs first: the
    // watchdog, which waits for the lock, then finds the group made.
    setpgid(child, child);
    runningGroup = child;
    running.unlock();
    std::string output;
    char chunk[4096];
    for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) != 0;) {
        if (got > 0) {
            output.append(chunk, static_cast<size_t>(got));
        } else if (errno != EINTR) {
            break;
        }
    }
    close(ends[0]);
    // Waited for but not reaped: while the child is a zombie its number,
    // and so its group's, is nobody else's. The group is forgotten first,
    // and only then is the child reaped.
    siginfo_t ended = {};
    while (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    running.lock();
    runningGroup = 0;
    running.unlock();
    int result = 0;
    while (waitpid(child, &result, 0) < 0 && errno == EINTR) {
    }
    *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

void EndRunningWavinfo() {
    const std::lock_guard<std::mutex> running(runningLock);
    if (runningGroup > 0) {
        kill(-runningGroup, SIGKILL);
    }
}

}  // namespace testsupport
