// SPDX-License-Identifier: MIT
#include "Cursor.h"

namespace wavdecoder {

void Cursor::Refill(uint32_t count) {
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
    } else if (position_ > end && !FileMoveTo(file_, static_cast<uint32_t>(position_))) {
        // Only a skip puts the position past the platform's, and Skip keeps
        // it below kBadPosition: the cast loses nothing.
        stuck_ = true;
    }
    windowStart_ = position_;
    filled_ = stuck_ ? 0 : kept + FileRead(file_, window_ + kept, kWindowSize - kept, count - kept);
}

}  // namespace wavdecoder
