/* SPDX-License-Identifier: MIT */
// Builds WAVE files for the tests, byte by byte: any chunk order, any stated
// size, odd layouts, and bodies left as holes so that files of several GiB
// stay sparse on disk.
#ifndef WAVDECODER_TESTS_WAVBUILDER_H
#define WAVDECODER_TESTS_WAVBUILDER_H

#include <stdint.h>

#include <string>
#include <vector>

namespace testsupport {

// Bytes that are written at `offset`; everything between pieces is a hole
// that reads as zeros.
struct Piece {
    uint64_t offset;
    std::string bytes;
};

class WavBuilder {
public:
    // Starts with the 12-byte file header; its size field is filled in from
    // the final length unless the ids are left out entirely with Bare().
    explicit WavBuilder(const std::string& fileId = "RIFF", const std::string& formType = "WAVE");
    static WavBuilder Bare();

    // A chunk whose stated size is the body's length.
    WavBuilder& Chunk(const std::string& id, const std::string& body);
    // A chunk whose header states `statedSize` whatever the body holds.
    WavBuilder& Chunk(const std::string& id, const std::string& body, uint32_t statedSize);
    // A chunk whose body of `size` bytes is left as a hole.
    WavBuilder& Hole(const std::string& id, uint32_t size);
    // Bytes appended as they are (a pad byte, a torn header).
    WavBuilder& Raw(const std::string& bytes);

    uint64_t Size() const { return size_; }
    std::vector<Piece> Pieces() const;
    // The file's bytes from `offset`, zeros in holes, cut at the end.
    std::string Slice(uint64_t offset, uint64_t count) const;
    // The whole file, for files small enough to hold in memory.
    std::string Bytes() const { return Slice(0, size_); }

private:
    WavBuilder(int /*bare*/) {}
    void Append(const std::string& bytes);

    std::vector<Piece> pieces_;
    uint64_t size_ = 0;
    bool hasHeader_ = false;
};

std::string U16(uint16_t value);
std::string U32(uint32_t value);

// A format chunk body: the 16 bytes of a PCM record, extended with an
// extension size of 0 and zeros up to `size`, or cut down to it.
std::string Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t size = 16);

// A 40-byte WAVE_FORMAT_EXTENSIBLE body whose sub-format is PCM, or the
// registered sub-format of another tag (3, float); its valid bits are
// `bits` unless given, its speaker mask 0 unless given.
std::string FmtExtensible(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t validBits = 0,
                          uint32_t channelMask = 0, uint16_t subFormat = 1);

// `count` sample bytes of a pattern no header contains (0xA0, 0xA1, ...).
std::string Samples(size_t count);

// "RIFF" size "WAVE", a 16-byte PCM "fmt " chunk and "data": the first sample
// byte at position 44.
WavBuilder Canonical(uint16_t channels, uint32_t rate, uint16_t bits, const std::string& samples);

}  // namespace testsupport

#endif
