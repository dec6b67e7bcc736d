/* SPDX-License-Identifier: MIT */
// The reader's cursor over an open file: a window of file bytes on the
// caller's stack and the reader's own count of where it stands.
//
// The reading steps take a few bytes at a time (a 12-byte file header,
// 8-byte chunk headers, an 18-byte format record) and skip the bodies in
// between. Through the window, a step whose bytes are already there costs
// nothing and a skip that lands inside it costs nothing; only a step that
// needs bytes past the window reads the next window, after one move to the
// step's position when a skip left the window behind. A file of empty
// chunks is then walked at the cost of reading it, not two system calls per
// 8 bytes, and a canonical header costs one read, as does an accepted file
// shorter than the window; a file whose walk runs on past its end costs a
// second read, which finds the end.
//
// Every position the reader reports is its own count of the bytes taken
// and skipped, never the platform's answer: Windows and Wine disagree on
// what a position past 32 bits reads as, and a count cannot.
#ifndef WAVDECODER_CURSOR_H
#define WAVDECODER_CURSOR_H

#include <stdint.h>

#include "FileLayer.h"

namespace wavdecoder {

// 2 KiB: a canonical header and most real files' LIST chunks fit in the first
// window, a read of that size costs little more than the 44 bytes of a
// canonical header, and an entry point's stack frame stays under one page
// (so that the Windows compilers emit no stack probe, which would need the
// C runtime).
constexpr uint32_t kWindowSize = 2048;

// Bytes the cursor delivers: `count` of them at `data`, fewer than asked only
// where the file ends.
struct Span {
    const uint8_t* data;
    uint32_t count;
};

class Cursor {
public:
    // The file must stand at position 0, as it does when just opened. The
    // window is left unset: only bytes a read has filled are ever looked at.
    // cppcheck-suppress uninitMemberVar
    explicit Cursor(FileHandle file) : file_(file) {}
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // Up to `count` bytes (at most kWindowSize) from the position, which
    // moves past the bytes delivered.
    Span Take(uint32_t count) {
        if (position_ + count > windowStart_ + filled_) {
            Refill(count);
        }
        const uint64_t end = windowStart_ + filled_;
        const uint64_t left = position_ < end ? end - position_ : 0;
        const Span bytes = {window_ + (position_ - windowStart_), left < count ? static_cast<uint32_t>(left) : count};
        position_ += bytes.count;
        return bytes;
    }

    // Moves the position forward by `count` bytes. A nonzero skip whose
    // target would not be a valid 32-bit position (0xFFFFFFFF is the failed
    // move's answer, so no target reaches it) fails and moves nothing. A
    // target past the end of the file succeeds; what follows reads nothing.
    bool Skip(uint32_t count) {
        if (count == 0) {
            return true;
        }
        if (position_ + count >= kBadPosition) {
            return false;
        }
        position_ += count;
        return true;
    }

    // The file position of the next byte Take would deliver. Reads may go on
    // past 4 GiB (zero-sized chunks move nothing), so it is 64-bit.
    uint64_t Position() const { return position_; }

private:
    // Makes the window start at the position, with the `count` bytes of the
    // step in it unless the file ends first: keeps the bytes of the old
    // window from there on, or moves the platform to the position, then
    // reads on. A move that fails leaves the window empty for good.
    void Refill(uint32_t count);

    FileHandle file_;
    uint64_t position_ = 0;
    uint64_t windowStart_ = 0;  // where window_[0] lies; the platform stands at windowStart_ + filled_
    uint32_t filled_ = 0;
    bool stuck_ = false;
    uint8_t window_[kWindowSize];
};

}  // namespace wavdecoder

#endif  // WAVDECODER_CURSOR_H
