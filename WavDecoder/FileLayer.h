/* SPDX-License-Identifier: MIT */
// The four file operations the module needs, with the results the reader and
// the entry points rely on. One source per platform provides them:
// FileLayerWin32.cpp calls the Windows kernel, FileLayerPosix.cpp gives the
// same results on top of open/read/lseek/close.
#ifndef WAVDECODER_FILELAYER_H
#define WAVDECODER_FILELAYER_H

#include <stdint.h>

namespace wavdecoder {

// An open file: a Windows HANDLE or a POSIX descriptor, held in an integer so
// that the module's one record is constant-initialised. -1 is no file, the
// bit pattern of both INVALID_HANDLE_VALUE and an invalid descriptor.
using FileHandle = intptr_t;
constexpr FileHandle kNoFile = -1;

// Positions are unsigned 32-bit byte offsets from the start of the file.
// 0xFFFFFFFF is none: it is INVALID_SET_FILE_POINTER, the answer of a failed
// move, so Windows cannot report standing there.
constexpr uint32_t kBadPosition = 0xFFFFFFFFu;

// Opens an existing file for reading at position 0, sharing it with other
// readers but not writers; never creates one. kNoFile on any failure.
FileHandle FileOpen(const wchar_t* path);

// Reads at most `capacity` bytes from the current position, which advances
// by the bytes delivered, and returns their count. Every layer reads until
// at least `needed` of them (no more than `capacity`) are there, or until a
// read of the system delivers nothing or fails; what comes past `needed` is
// what the system had at hand, so that a file shorter than `capacity` costs
// one read. The count is that of the bytes that arrived before the file
// ended or a read failed, so the bytes of `destination` up to it are the
// file's, in order; no read asks for room past `capacity`. 0 when the first
// read delivers nothing or fails.
uint32_t FileRead(FileHandle file, void* destination, uint32_t capacity, uint32_t needed);

// Moves to `position` bytes from the start of the file. True only when the
// file then stands exactly there; kBadPosition always fails. A position past
// the end of the file succeeds, and the next read delivers nothing.
bool FileMoveTo(FileHandle file, uint32_t position);

// True when the handle was open and is now closed.
bool FileClose(FileHandle file);

}  // namespace wavdecoder

#endif  // WAVDECODER_FILELAYER_H
