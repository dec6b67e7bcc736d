// SPDX-License-Identifier: MIT
// Counts the heap allocations of each thread, so that a case can show the
// library makes none. Natively malloc and its family are replaced here and
// forward to glibc's own allocator (operator new ends in malloc, so it is
// counted too). Under the sanitizers, which own the allocator, their
// allocation hook counts instead.
#include <errno.h>
#include <stddef.h>
#include <stdint.h>

#include "TestPlatform.h"

namespace {
// Per thread, so that a helper thread starting up (a watchdog, the
// sanitizers' own thread set-up) is not counted against the thread that
// calls the module. A plain thread_local in the program needs no allocation.
thread_local int64_t allocations = 0;

void* Counted(void* block) {
    ++allocations;
    return block;
}
}  // namespace

#ifdef WAVDECODER_SANITIZED
// The sanitizers' allocation hook (sanitizer/allocator_interface.h, which
// only clang ships).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));

namespace {
void OnMalloc(const volatile void* block, size_t) { Counted(const_cast<void*>(block)); }
void OnFree(const volatile void*) {}
[[maybe_unused]] const int hooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
}  // namespace
#else
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);

void* malloc(size_t size) { return Counted(__libc_malloc(size)); }
void* calloc(size_t count, size_t size) { return Counted(__libc_calloc(count, size)); }
void* realloc(void* block, size_t size) { return Counted(__libc_realloc(block, size)); }
void* memalign(size_t alignment, size_t size) { return Counted(__libc_memalign(alignment, size)); }
void* aligned_alloc(size_t alignment, size_t size) { return Counted(__libc_memalign(alignment, size)); }
int posix_memalign(void** out, size_t alignment, size_t size) {
    void* block = Counted(__libc_memalign(alignment, size));
    if (block == nullptr) {
        return ENOMEM;
    }
    *out = block;
    return 0;
}
}
#endif

namespace testsupport {
int64_t HeapAllocations() { return allocations; }
}  // namespace testsupport
