#include "Cursor.h"

namespace wavdecoder {
namespace {

constexpr uint32_t kLargestStep = 0x7FFFFFFFu;  // the longest signed move

// Moves forward by `distance` bytes in signed 32-bit steps. The cursor only
// asks for targets below 0xFFFFFFFF, so at most two steps.
bool MoveForward(FileHandle file, uint64_t distance) {
    while (distance > 0) {
        const uint32_t step = distance < kLargestStep ? static_cast<uint32_t>(distance) : kLargestStep;
        if (FileSeek(file, static_cast<int32_t>(step), SeekOrigin::Current) == kBadPosition) {
            return false;
        }
        distance -= step;
    }
    return true;
}

}  // namespace

void Cursor::Refill() {
    if (stuck_) {
        return;
    }
    const uint64_t end = windowStart_ + filled_;
    uint32_t kept = 0;
    if (position_ < end) {
        // A header or record that straddles the window's edge: its first
        // bytes (fewer than one record) move to the front. A plain loop: the
        // DLL has no C runtime to lend it memmove.
        kept = static_cast<uint32_t>(end - position_);
        const uint32_t from = static_cast<uint32_t>(position_ - windowStart_);
        for (uint32_t i = 0; i < kept; ++i) {
            window_[i] = window_[from + i];
        }
    } else if (position_ > end && !MoveForward(file_, position_ - end)) {
        stuck_ = true;
    }
    windowStart_ = position_;
    filled_ = stuck_ ? 0 : kept + FileRead(file_, window_ + kept, kWindowSize - kept);
}

bool SeekTo(FileHandle file, uint32_t position) {
    if (position <= kLargestStep) {
        return FileSeek(file, static_cast<int32_t>(position), SeekOrigin::Begin) == position;
    }
    // Beyond 2 GiB: the longest move from the start, then the rest from
    // there. The rest is at most 0x80000000, one step unless it is the one
    // position (0xFFFFFFFF) that no successful move can report.
    const uint32_t rest = position - kLargestStep;
    return rest <= kLargestStep &&
           FileSeek(file, static_cast<int32_t>(kLargestStep), SeekOrigin::Begin) == kLargestStep &&
           FileSeek(file, static_cast<int32_t>(rest), SeekOrigin::Current) == position;
}

}  // namespace wavdecoder
