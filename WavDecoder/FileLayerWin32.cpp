// SPDX-License-Identifier: MIT
// The file layer on Windows: the four kernel calls. SetFilePointer gets no
// high part, so every distance is a signed 32-bit value and every position
// it reports fits in 32 bits. Nothing here needs the C runtime, nor an SDK
// (KernelApi.h gives the SDK's declarations, or its own where there is none).
#include "FileLayer.h"
#include "KernelApi.h"

namespace wavdecoder {
namespace {

HANDLE Win32Handle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

}  // namespace

FileHandle FileOpen(const wchar_t* path) {
    // Other readers may share the file, writers may not: the samples cannot
    // change under a host that has the file open.
    HANDLE file = CreateFileW(path, kernel::kGenericRead, kernel::kFileShareRead, nullptr, kernel::kOpenExisting,
                              kernel::kFileFlagSequentialScan | kernel::kFileAttributeNormal, nullptr);
    return reinterpret_cast<FileHandle>(file);
}

uint32_t FileRead(FileHandle file, void* destination, uint32_t capacity, uint32_t needed) {
    // On a disk file one ReadFile delivers everything up to the end of the
    // file, but a pipe, a redirected or network file or a filter driver may
    // deliver less than asked: reading goes on, from where the last read
    // stopped, while fewer than `needed` bytes are there. A file that the
    // first read delivers whole therefore costs that one call. ReadFile
    // zeroes the count before it checks anything, so a read that fails
    // reports 0 bytes, as the end of the file does, and either ends the loop
    // with the bytes that arrived before it; its own result says nothing
    // more. Each read asks for no more than the room left, so no byte is
    // written past `capacity`.
    auto* out = static_cast<char*>(destination);
    uint32_t delivered = 0;
    while (delivered < needed) {
        DWORD got = 0;
        ReadFile(Win32Handle(file), out + delivered, capacity - delivered, &got, nullptr);
        if (got == 0) {
            break;
        }
        delivered += got;
    }
    return delivered;
}

bool FileMoveTo(FileHandle file, uint32_t position) {
    // A FILE_BEGIN distance is signed, so a position past 2 GiB takes two
    // moves: to 0x7FFFFFFF, then the rest with FILE_CURRENT. For 0xFFFFFFFF
    // the rest, 0x80000000, is no signed distance, and it fails unmoved.
    // Each answer is compared with the position asked for, not only with
    // INVALID_SET_FILE_POINTER: a move that lands anywhere else (Wine moves
    // to a target past 32 bits and reports its low part, where Windows
    // fails) is no success either.
    constexpr uint32_t kLargestDistance = 0x7FFFFFFFu;
    HANDLE handle = Win32Handle(file);
    if (position <= kLargestDistance) {
        return SetFilePointer(handle, static_cast<LONG>(position), nullptr, kernel::kFileBegin) == position;
    }
    const uint32_t rest = position - kLargestDistance;
    return rest <= kLargestDistance &&
           SetFilePointer(handle, static_cast<LONG>(kLargestDistance), nullptr, kernel::kFileBegin) ==
               kLargestDistance &&
           SetFilePointer(handle, static_cast<LONG>(rest), nullptr, kernel::kFileCurrent) == position;
}

bool FileClose(FileHandle file) { return CloseHandle(Win32Handle(file)) != 0; }

}  // namespace wavdecoder
