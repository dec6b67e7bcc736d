// SPDX-License-Identifier: MIT
#include "RiffReader.h"

namespace wavdecoder {
namespace {

constexpr uint32_t kFileHeaderSize = 12;
constexpr uint32_t kChunkHeaderSize = 8;

uint16_t LoadU16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

uint32_t LoadU32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

}  // namespace

// File header, 12 bytes at position 0:
//   0  "RIFF"   4  file size (not examined: the walk goes on to the end of
//   the file whatever it says)   8  "WAVE"
// A file shorter than 12 bytes leaves zeros behind and so fails.
bool CheckHeader(Cursor& cursor) {
    const Span header = cursor.Take(kFileHeaderSize);
    return header.count == kFileHeaderSize && LoadU32(header.data) == kRiffId && LoadU32(header.data + 8) == kWaveId;
}

// Chunk header, 8 bytes, directly followed by the body:
//   0  chunk id   4  body size, header excluded
// Bodies of other chunks are skipped unread, with no pad byte after an odd
// size: the next header is read at the byte right after the body, and a pad
// byte that a writer put after an odd body is read as its first byte.
bool FindChunk(Cursor& cursor, uint32_t target, uint32_t* bodySize) {
    for (;;) {
        const Span header = cursor.Take(kChunkHeaderSize);
        if (header.count != kChunkHeaderSize) {
            return false;
        }
        const uint32_t size = LoadU32(header.data + 4);
        if (LoadU32(header.data) == target) {
            *bodySize = size;
            return true;
        }
        if (!cursor.Skip(size)) {
            return false;
        }
    }
}

// Format record, the first min(body size, 18) bytes of the "fmt " body:
//   0  format tag (1 = PCM)   2  channel count   4  sample rate
//   8  average bytes per second   12  block alignment
//   14  bits per sample   16  extension size
// Only the record is taken; any extension (WAVE_FORMAT_EXTENSIBLE's 22
// bytes, for one) is left for the data location to skip. Fields past what
// the body or the file holds read as 0.
bool ReadFormat(Cursor& cursor, uint32_t bodySize, FormatChunk* format) {
    const uint32_t asked = bodySize < kFormatRecordSize ? bodySize : kFormatRecordSize;
    const Span bytes = cursor.Take(asked);
    uint8_t record[kFormatRecordSize] = {};
    for (uint32_t i = 0; i < bytes.count; ++i) {
        record[i] = bytes.data[i];
    }
    format->record.formatTag = LoadU16(record);
    format->record.channelCount = LoadU16(record + 2);
    format->record.sampleRate = LoadU32(record + 4);
    format->record.averageBytesPerSecond = LoadU32(record + 8);
    format->record.blockAlign = LoadU16(record + 12);
    format->record.bitsPerSample = LoadU16(record + 14);
    format->record.extensionSize = LoadU16(record + 16);
    format->bodySize = bodySize;
    format->askedCount = asked;
    return format->record.formatTag == kWaveFormatPcm;
}

bool ReadPcmFormat(Cursor& cursor, FormatChunk* format) {
    uint32_t bodySize = 0;
    return CheckHeader(cursor) && FindChunk(cursor, kFmtId, &bodySize) && ReadFormat(cursor, bodySize, format);
}

// The first sample byte lies where the cursor stands after the "data"
// header. A position of 0xFFFFFFFF or beyond is none that Decode could
// reach, so such a data chunk is not found.
bool LocateData(Cursor& cursor, const FormatChunk& format, DataChunk* data) {
    uint32_t size = 0;
    if (!cursor.Skip(format.bodySize - format.askedCount) || !FindChunk(cursor, kDataId, &size)) {
        return false;
    }
    const uint64_t offset = cursor.Position();
    if (offset >= kBadPosition) {
        return false;
    }
    data->offset = static_cast<uint32_t>(offset);
    data->size = size;
    return true;
}

}  // namespace wavdecoder
