// SPDX-License-Identifier: MIT
// The file layer on POSIX systems.
//
// Paths arrive as wchar_t strings (UTF-32 on Linux) and are encoded to UTF-8
// on the stack; U+DC80 to U+DCFF stand for the bytes 80 to FF of a name that
// is not UTF-8, as Python's os.fsencode takes them. Files are opened
// read-only, close-on-exec and non-blocking, so that a FIFO or a device never
// holds up the caller. What is not a regular file needs no stat to be turned
// away: a directory opens but fails its first read (EISDIR), which reports 0
// bytes, so the header check refuses it; a FIFO delivers at most what a
// writer has put there and cannot seek, so it never opens as the current
// file. Sparing the stat leaves ZOLNDecoder_TestFile three system calls
// instead of four. The sequential-scan hint has no counterpart here:
// posix_fadvise would cost a system call on every open while the kernel's
// read-ahead already follows the one long read that delivers the samples.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include "FileLayer.h"

namespace wavdecoder {
namespace {

// Encodes a zero-terminated UTF-32 path into `out`, zero-terminated. False for
// a null or empty path, a surrogate (but U+DC80 to U+DCFF, the escaped bytes
// of PEP 383) or out-of-range code point, or a path that does not fit.
bool EncodeUtf8(const wchar_t* path, char* out, size_t capacity) {
    if (path == nullptr || path[0] == L'\0') {
        return false;
    }
    size_t used = 0;
    for (; *path != L'\0'; ++path) {
        // Past U+10FFFF is refused, wchar_t unsigned (ARM's Linux ABIs) or signed (a negative one converts there).
        // (clang-tidy takes wchar_t for a char here; it is a whole code point.)
        const auto code = static_cast<uint32_t>(*path);  // NOLINT(bugprone-signed-char-misuse,cert-str34-c)
        uint8_t bytes[4];
        size_t width = 0;
        if (code < 0x80u) {
            bytes[width++] = static_cast<uint8_t>(code);
        } else if (code < 0x800u) {
            bytes[width++] = static_cast<uint8_t>(0xC0u | (code >> 6));
            bytes[width++] = static_cast<uint8_t>(0x80u | (code & 0x3Fu));
        } else if (code >= 0xDC80u && code <= 0xDCFFu) {
            // A byte of a name that is not UTF-8 (a Latin-1 name from an old
            // archive), as Python's os.fsdecode gives it (PEP 383): written
            // back as that byte, so the file it names opens.
            bytes[width++] = static_cast<uint8_t>(code - 0xDC00u);
        } else if (code < 0x10000u) {
            if (code >= 0xD800u && code <= 0xDFFFu) {
                return false;
            }
            bytes[width++] = static_cast<uint8_t>(0xE0u | (code >> 12));
            bytes[width++] = static_cast<uint8_t>(0x80u | ((code >> 6) & 0x3Fu));
            bytes[width++] = static_cast<uint8_t>(0x80u | (code & 0x3Fu));
        } else if (code <= 0x10FFFFu) {
            bytes[width++] = static_cast<uint8_t>(0xF0u | (code >> 18));
            bytes[width++] = static_cast<uint8_t>(0x80u | ((code >> 12) & 0x3Fu));
            bytes[width++] = static_cast<uint8_t>(0x80u | ((code >> 6) & 0x3Fu));
            bytes[width++] = static_cast<uint8_t>(0x80u | (code & 0x3Fu));
        } else {
            return false;
        }
        if (capacity - used <= width) {  // keep room for the terminator
            return false;
        }
        for (size_t i = 0; i < width; ++i) {
            out[used++] = static_cast<char>(bytes[i]);
        }
    }
    out[used] = '\0';
    return true;
}

int Descriptor(FileHandle file) { return static_cast<int>(file); }

}  // namespace

FileHandle FileOpen(const wchar_t* path) {
    char encoded[PATH_MAX];
    if (!EncodeUtf8(path, encoded, sizeof encoded)) {
        return kNoFile;
    }
    const int fd = open(encoded, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    return fd < 0 ? kNoFile : fd;
}

uint32_t FileRead(FileHandle file, void* destination, uint32_t capacity, uint32_t needed) {
    // One read() may stop short of the count: a signal cuts it (EINTR, or a
    // partial count), and Linux transfers at most 0x7FFFF000 bytes per call.
    // Reading goes on only while fewer than `needed` bytes are there: a read
    // that returns the rest of a short file is not followed by one that
    // returns 0.
    auto* out = static_cast<char*>(destination);
    uint32_t delivered = 0;
    while (delivered < needed) {
        const ssize_t got = read(Descriptor(file), out + delivered, capacity - delivered);
        if (got > 0) {
            delivered += static_cast<uint32_t>(got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    return delivered;
}

bool FileMoveTo(FileHandle file, uint32_t position) {
    // off_t is 64-bit (_FILE_OFFSET_BITS=64), so every 32-bit position is
    // one lseek.
    return position != kBadPosition && lseek(Descriptor(file), position, SEEK_SET) == static_cast<off_t>(position);
}

bool FileClose(FileHandle file) { return close(Descriptor(file)) == 0; }

}  // namespace wavdecoder
