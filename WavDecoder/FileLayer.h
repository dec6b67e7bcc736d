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

// Positions are unsigned 32-bit byte offsets from the start of the file;
// 0xFFFFFFFF (INVALID_SET_FILE_POINTER) is the failed move.
constexpr uint32_t kBadPosition = 0xFFFFFFFFu;

enum class SeekOrigin { Begin, Current };

// Opens an existing file for reading at position 0, sharing it with other
// readers but not writers; never creates one. kNoFile on any failure.
FileHandle FileOpen(const wchar_t* path);

// Reads up to `count` bytes from the current position, which advances by the
// bytes delivered. Returns that count: short only at the end of the file, 0
// on any failure.
uint32_t FileRead(FileHandle file, void* destination, uint32_t count);

// Moves the position by a signed distance from the start or from where it
// stands, and returns the new position. A target before 0 or past 32 bits
// fails with kBadPosition and leaves the position alone; a target past the
// end of the file succeeds.
uint32_t FileSeek(FileHandle file, int32_t distance, SeekOrigin origin);

// True when the handle was open and is now closed.
bool FileClose(FileHandle file);

}  // namespace wavdecoder

#endif  // WAVDECODER_FILELAYER_H
