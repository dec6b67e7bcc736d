// The RIFF WAVE reader: the reading steps that the entry points run over an
// open file. The file position carries the progress from one step to the
// next; the reader never opens or closes the file.
#ifndef WAVDECODER_RIFFREADER_H
#define WAVDECODER_RIFFREADER_H

#include <stdint.h>

#include "FileLayer.h"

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
    uint32_t askedCount;  // bytes of the body read into the record
};

// Where the sample bytes lie.
struct DataChunk {
    uint32_t offset;  // absolute position of the first sample byte
    uint32_t size;    // body size as stated in the chunk header
};

// Moves forward by `count` bytes, in as many signed 32-bit steps as that
// takes. False when a step fails; the walk never moves backwards.
bool SkipForward(FileHandle file, uint32_t count);

// Sets the position to `position` even past 2 GiB, which one signed
// FILE_BEGIN distance cannot reach. False unless it stands exactly there.
bool SeekTo(FileHandle file, uint32_t position);

// File at position 0: true for a "RIFF" file whose form type is "WAVE".
bool CheckHeader(FileHandle file);

// File at a chunk header: walks to the first chunk with id `target` and
// leaves the file at its body. False at the end of the file or a failed move.
bool FindChunk(FileHandle file, uint32_t target, uint32_t* bodySize);

// File at the format chunk's body: reads the format record. True when it
// describes PCM.
bool ReadFormat(FileHandle file, uint32_t bodySize, FormatChunk* format);

// The steps that ZOLNDecoder_TestFile and ZOLNDecoder_OpenFile share, from
// position 0 to just after the format record: header, walk to "fmt ",
// format read. True for a PCM WAVE file.
bool ReadPcmFormat(FileHandle file, FormatChunk* format);

// File where ReadFormat left it: skips the rest of the format chunk and walks
// to "data". Chunks ahead of the format chunk are never looked at again.
bool LocateData(FileHandle file, const FormatChunk& format, DataChunk* data);

}  // namespace wavdecoder

#endif  // WAVDECODER_RIFFREADER_H
