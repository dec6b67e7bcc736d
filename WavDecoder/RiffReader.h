/* SPDX-License-Identifier: MIT */
// The RIFF WAVE reader: the reading steps that the entry points run over an
// open file, through a cursor whose position carries the progress from one
// step to the next. The reader never opens or closes the file.
#ifndef WAVDECODER_RIFFREADER_H
#define WAVDECODER_RIFFREADER_H

#include <stdint.h>

#include "Cursor.h"

namespace wavdecoder {

// Four-letter identifiers, read as 32-bit little-endian words.
constexpr uint32_t kRiffId = 0x46464952u;  // "RIFF"
constexpr uint32_t kWaveId = 0x45564157u;  // "WAVE"
constexpr uint32_t kFmtId = 0x20746D66u;   // "fmt "
constexpr uint32_t kDataId = 0x61746164u;  // "data"

constexpr uint16_t kWaveFormatPcm = 1;  // WAVE_FORMAT_PCM

// The format record as stored at the start of the "fmt " body: the 18 bytes
// of WAVEFORMATEX. Fields the body does not reach stay 0.
struct FormatRecord {
    uint16_t formatTag;
    uint16_t channelCount;
    uint32_t sampleRate;
    uint32_t averageBytesPerSecond;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extensionSize;
};
constexpr uint32_t kFormatRecordSize = 18;

// What the format read leaves for the data location.
struct FormatChunk {
    FormatRecord record;
    uint32_t bodySize;    // as stated in the chunk header
    uint32_t askedCount;  // bytes of the body asked for, min(bodySize, 18); the file may hold fewer
};

// Where the sample bytes lie.
struct DataChunk {
    uint32_t offset;  // absolute position of the first sample byte
    uint32_t size;    // body size as stated in the chunk header
};

// Cursor at position 0: true for a "RIFF" file whose form type is "WAVE".
bool CheckHeader(Cursor& cursor);

// Cursor at a chunk header: walks to the first chunk with id `target` and
// leaves the cursor at its body. False at the end of the file or at a skip
// past the 32-bit positions.
bool FindChunk(Cursor& cursor, uint32_t target, uint32_t* bodySize);

// Cursor at the format chunk's body: reads the format record. True when it
// describes PCM.
bool ReadFormat(Cursor& cursor, uint32_t bodySize, FormatChunk* format);

// The steps that ZOLNDecoder_TestFile and ZOLNDecoder_OpenFile share, from
// position 0 to just after the format record: header, walk to "fmt ",
// format read. True for a PCM WAVE file.
bool ReadPcmFormat(Cursor& cursor, FormatChunk* format);

// Cursor where ReadFormat left it: skips the rest of the format chunk and
// walks to "data", whose first sample byte must have a 32-bit position.
// Chunks ahead of the format chunk are never looked at again.
bool LocateData(Cursor& cursor, const FormatChunk& format, DataChunk* data);

}  // namespace wavdecoder

#endif  // WAVDECODER_RIFFREADER_H
