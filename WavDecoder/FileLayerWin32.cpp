// The file layer on Windows: the four kernel calls, with the arguments the
// module has always passed. Nothing here needs the C runtime or an SDK
// header (KernelApi.h declares what is used).
#include "FileLayer.h"
#include "KernelApi.h"

namespace wavdecoder {
namespace {

void* Win32Handle(FileHandle file) { return reinterpret_cast<void*>(file); }

}  // namespace

FileHandle FileOpen(const wchar_t* path) {
    // Other readers may share the file, writers may not: the samples cannot
    // change under a host that has the file open.
    void* file = CreateFileW(path, kernel::kGenericRead, kernel::kFileShareRead, nullptr, kernel::kOpenExisting,
                             kernel::kFileFlagSequentialScan | kernel::kFileAttributeNormal, nullptr);
    return reinterpret_cast<FileHandle>(file);
}

uint32_t FileRead(FileHandle file, void* destination, uint32_t count) {
    // ReadFile zeroes the count before it checks anything, so a failed read
    // reports 0 bytes; its own result says nothing more.
    uint32_t delivered = 0;
    ReadFile(Win32Handle(file), destination, count, &delivered, nullptr);
    return delivered;
}

uint32_t FileSeek(FileHandle file, int32_t distance, SeekOrigin origin) {
    // With no high part, Windows fails a target before the start of the
    // file and one that does not fit in 32 bits. Wine moves to the latter
    // and reports its low 32 bits; a forward move that lands below its own
    // distance has done so, and is taken back so that it fails in place
    // everywhere.
    void* handle = Win32Handle(file);
    const uint32_t method = origin == SeekOrigin::Begin ? kernel::kFileBegin : kernel::kFileCurrent;
    const uint32_t position = SetFilePointer(handle, distance, nullptr, method);
    if (method == kernel::kFileCurrent && distance > 0 && position != kernel::kInvalidSetFilePointer &&
        position < static_cast<uint32_t>(distance)) {
        SetFilePointer(handle, -distance, nullptr, kernel::kFileCurrent);
        return kBadPosition;
    }
    return position;
}

bool FileClose(FileHandle file) { return CloseHandle(Win32Handle(file)) != 0; }

}  // namespace wavdecoder
