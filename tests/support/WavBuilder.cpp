// SPDX-License-Identifier: MIT
#include "WavBuilder.h"

#include <algorithm>

namespace testsupport {

// Assembles WAVE files as pieces in rising offset order plus a running length, so a hole costs no
// memory beyond its chunk header. The chunk methods and Raw add their bytes through Append and
// return the builder for chaining. The RIFF size is known only at the end, so Pieces fills it in
// on a copy, and Slice reads through Pieces to see the same bytes. The free functions make chunk
// bodies and samples, with U16 and U32 writing numbers low byte first.
std::string U16(uint16_t value) { return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; }

std::string U32(uint32_t value) {
    return U16(static_cast<uint16_t>(value & 0xFFFF)) + U16(static_cast<uint16_t>(value >> 16));
}

WavBuilder::WavBuilder(const std::string& fileId, const std::string& formType) {
    // The zero holds the place of the size at bytes 4 to 7, which Pieces overwrites; that position
    // relies on a file id of four characters.
    Append(fileId + U32(0) + formType);
    hasHeader_ = true;
}

// The 0 picks the private int constructor, which appends nothing and leaves hasHeader_ false, so
// Pieces patches no size.
WavBuilder WavBuilder::Bare() { return WavBuilder(0); }

void WavBuilder::Append(const std::string& bytes) {
    // Bytes that follow on directly extend the last piece. After a hole size_ lies past that
    // piece's end, so a new one starts.
    if (!pieces_.empty() && pieces_.back().offset + pieces_.back().bytes.size() == size_) {
        pieces_.back().bytes += bytes;
    } else {
        pieces_.push_back({size_, bytes});
    }
    size_ += bytes.size();
}

WavBuilder& WavBuilder::Chunk(const std::string& id, const std::string& body) {
    return Chunk(id, body, static_cast<uint32_t>(body.size()));
}

WavBuilder& WavBuilder::Chunk(const std::string& id, const std::string& body, uint32_t statedSize) {
    // No pad byte is added after an odd body; a caller that wants one appends it with Raw.
    Append(id + U32(statedSize) + body);
    return *this;
}

WavBuilder& WavBuilder::Hole(const std::string& id, uint32_t size) {
    Append(id + U32(size));
    // Only the length moves. A hole of 1000 right after the 12-byte file header leaves the piece
    // ending at 20 and the next one starting at 1020.
    size_ += size;
    return *this;
}

WavBuilder& WavBuilder::Raw(const std::string& bytes) {
    Append(bytes);
    return *this;
}

std::vector<Piece> WavBuilder::Pieces() const {
    std::vector<Piece> pieces = pieces_;
    if (hasHeader_) {
        // The RIFF size leaves out the id and the size field themselves: a file of 144 bytes
        // states 136. Longer files than 32 bits can state get 0xFFFFFFFF.
        const uint64_t riffSize = size_ - 8;
        pieces.front().bytes.replace(4, 4, U32(static_cast<uint32_t>(std::min<uint64_t>(riffSize, 0xFFFFFFFFu))));
    }
    return pieces;
}

std::string WavBuilder::Slice(uint64_t offset, uint64_t count) const {
    if (offset >= size_) {
        return {};
    }
    // Cut by subtraction before anything is added, so a huge count cannot overflow offset + count
    // below.
    count = std::min(count, size_ - offset);
    std::string out(count, '\0');
    for (const Piece& piece : Pieces()) {
        // Copies the overlap of the piece and the request. For 24 bytes from 1000 and a piece at
        // 1020, begin is 1020 and end 1024: four bytes land at position 20, after zeros from the
        // hole.
        const uint64_t begin = std::max(offset, piece.offset);
        const uint64_t end = std::min(offset + count, piece.offset + piece.bytes.size());
        if (begin < end) {
            out.replace(begin - offset, end - begin, piece.bytes, begin - piece.offset, end - begin);
        }
    }
    return out;
}

std::string Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t size) {
    // Bits round up to whole bytes per sample, so two channels of 12 bits take 4 bytes a frame.
    const auto align = static_cast<uint16_t>(channels * ((bits + 7) / 8));
    std::string body = U16(tag) + U16(channels) + U32(rate) + U32(rate * align) + U16(align) + U16(bits);
    body += std::string(size > body.size() ? size - body.size() : 0, '\0');
    body.resize(size);
    return body;
}

std::string FmtExtensible(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t validBits, uint32_t channelMask,
                          uint16_t subFormat) {
    // {0000XXXX-0000-0010-8000-00AA00389B71}, XXXX the tag: after the tag's
    // two bytes, these fourteen.
    static const char kSubFormatTail[14] = {0x00, 0x00, 0x00,   0x00, 0x10, 0x00,   '\x80',
                                            0x00, 0x00, '\xAA', 0x00, 0x38, '\x9B', 0x71};
    // The extension size 22 counts what follows it: 2 for valid bits, 4 for the mask and 16 for
    // the sub-format. With the 16-byte record and the size field itself that makes 40.
    return Fmt(0xFFFE, channels, rate, bits, 16) + U16(22) + U16(validBits != 0 ? validBits : bits) + U32(channelMask) +
           U16(subFormat) + std::string(kSubFormatTail, sizeof kSubFormatTail);
}

std::string Samples(size_t count) {
    std::string out(count, '\0');
    for (size_t i = 0; i < count; ++i) {
        // Repeats every 95 bytes, going from 0xFE back to 0xA0.
        out[i] = static_cast<char>(0xA0 + (i % 0x5F));
    }
    return out;
}

WavBuilder Canonical(uint16_t channels, uint32_t rate, uint16_t bits, const std::string& samples) {
    WavBuilder wav;
    wav.Chunk("fmt ", Fmt(1, channels, rate, bits)).Chunk("data", samples);
    return wav;
}

}  // namespace testsupport
