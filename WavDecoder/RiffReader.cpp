#include "RiffReader.h"

namespace wavdecoder {
namespace {

constexpr uint32_t kFileHeaderSize = 12;
constexpr uint32_t kChunkHeaderSize = 8;
constexpr uint32_t kLargestStep = 0x7FFFFFFFu;  // the longest signed move

uint16_t LoadU16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

uint32_t LoadU32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

}  // namespace

bool SkipForward(FileHandle file, uint32_t count) {
    while (count > 0) {
        const uint32_t step = count < kLargestStep ? count : kLargestStep;
        if (FileSeek(file, static_cast<int32_t>(step), SeekOrigin::Current) == kBadPosition) {
            return false;
        }
        count -= step;
    }
    return true;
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

// File header, 12 bytes at position 0:
//   0  "RIFF"   4  file size (not examined: the walk goes on to the end of
//   the file whatever it says)   8  "WAVE"
// A file shorter than 12 bytes leaves zeros behind and so fails.
bool CheckHeader(FileHandle file) {
    uint8_t header[kFileHeaderSize] = {};
    FileRead(file, header, sizeof header);
    return LoadU32(header) == kRiffId && LoadU32(header + 8) == kWaveId;
}

// Chunk header, 8 bytes, directly followed by the body:
//   0  chunk id   4  body size, header excluded
// Bodies of other chunks are skipped unread, with no pad byte after an odd
// size: the next header starts at the byte right after the body, as the
// files this module has always read were laid out.
bool FindChunk(FileHandle file, uint32_t target, uint32_t* bodySize) {
    for (;;) {
        uint8_t header[kChunkHeaderSize];
        if (FileRead(file, header, sizeof header) != sizeof header) {
            return false;
        }
        const uint32_t size = LoadU32(header + 4);
        if (LoadU32(header) == target) {
            *bodySize = size;
            return true;
        }
        if (!SkipForward(file, size)) {
            return false;
        }
    }
}

// Format record, the first min(body size, 18) bytes of the "fmt " body:
//   0  format tag (1 = PCM)   2  channel count   4  sample rate
//   8  average bytes per second   12  block alignment
//   14  bits per sample   16  extension size
// Only the record is read; any extension (WAVE_FORMAT_EXTENSIBLE's 22 bytes,
// for one) is left for the data location to skip.
bool ReadFormat(FileHandle file, uint32_t bodySize, FormatChunk* format) {
    uint8_t bytes[kFormatRecordSize] = {};
    const uint32_t asked = bodySize < kFormatRecordSize ? bodySize : kFormatRecordSize;
    FileRead(file, bytes, asked);
    format->record.formatTag = LoadU16(bytes);
    format->record.channelCount = LoadU16(bytes + 2);
    format->record.sampleRate = LoadU32(bytes + 4);
    format->record.averageBytesPerSecond = LoadU32(bytes + 8);
    format->record.blockAlign = LoadU16(bytes + 12);
    format->record.bitsPerSample = LoadU16(bytes + 14);
    format->record.extensionSize = LoadU16(bytes + 16);
    format->bodySize = bodySize;
    format->askedCount = asked;
    return format->record.formatTag == kWaveFormatPcm;
}

bool ReadPcmFormat(FileHandle file, FormatChunk* format) {
    uint32_t bodySize = 0;
    return CheckHeader(file) && FindChunk(file, kFmtId, &bodySize) && ReadFormat(file, bodySize, format);
}

bool LocateData(FileHandle file, const FormatChunk& format, DataChunk* data) {
    uint32_t size = 0;
    if (!SkipForward(file, format.bodySize - format.askedCount) || !FindChunk(file, kDataId, &size)) {
        return false;
    }
    const uint32_t offset = FileSeek(file, 0, SeekOrigin::Current);
    if (offset == kBadPosition) {
        return false;
    }
    data->offset = offset;
    data->size = size;
    return true;
}

}  // namespace wavdecoder
