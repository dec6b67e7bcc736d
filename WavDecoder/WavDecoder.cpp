// SPDX-License-Identifier: MIT
// The entry points and the one record they share: the current file.
#include "WavDecoder.h"

#include "Cursor.h"
#include "FileLayer.h"
#include "RiffReader.h"

namespace wavdecoder {
namespace {

constexpr uint32_t kLargestDataSize = 0x7FFFFFFFu;

// The current file and the properties of the last accepted format chunk.
// Constant-initialised: no code runs when the library loads.
struct DecoderState {
    FileHandle file;
    uint32_t dataOffset;
    int32_t dataSize;
    int32_t frequency;
    uint16_t bit;
    uint8_t channel;
};

DecoderState state = {kNoFile, 0, 0, 0, 0, 0};

}  // namespace
}  // namespace wavdecoder

using wavdecoder::Cursor;
using wavdecoder::DataChunk;
using wavdecoder::FileClose;
using wavdecoder::FileHandle;
using wavdecoder::FileMoveTo;
using wavdecoder::FileOpen;
using wavdecoder::FileRead;
using wavdecoder::FormatChunk;
using wavdecoder::kNoFile;
using wavdecoder::state;

extern "C" {

bool ZOLNDECODER_CALL ZOLNDecoder_TestFile(const wchar_t* path) {
    const FileHandle file = FileOpen(path);
    if (file == kNoFile) {
        return false;
    }
    Cursor cursor(file);
    FormatChunk format{};
    const bool pcm = wavdecoder::ReadPcmFormat(cursor, &format);
    FileClose(file);
    return pcm;
}

bool ZOLNDECODER_CALL ZOLNDecoder_OpenFile(const wchar_t* path) {
    const FileHandle file = FileOpen(path);
    if (file == kNoFile) {
        return false;
    }
    Cursor cursor(file);
    FormatChunk format{};
    if (!wavdecoder::ReadPcmFormat(cursor, &format)) {
        FileClose(file);
        return false;
    }
    // The properties are stored as soon as the format is accepted, before
    // the data chunk is looked for: after a file without one, the getters
    // report that file's format while the current file, if any, stays.
    state.frequency = static_cast<int32_t>(format.record.sampleRate);
    state.bit = format.record.bitsPerSample;
    state.channel = static_cast<uint8_t>(format.record.channelCount & 0xFFu);

    // The file is left at its first sample byte. That one move also shows
    // the file can be positioned at all: a FIFO, whose header the window
    // may well hold whole, never becomes the current file.
    DataChunk data{};
    if (!wavdecoder::LocateData(cursor, format, &data) || !FileMoveTo(file, data.offset)) {
        FileClose(file);
        return false;
    }
    // Streaming writers state 0xFFFFFFFF for a size they never knew. Above
    // the largest signed size it is held at that, so that the frame count
    // stays positive and a read never exceeds the host's length.
    state.dataOffset = data.offset;
    state.dataSize =
        static_cast<int32_t>(data.size < wavdecoder::kLargestDataSize ? data.size : wavdecoder::kLargestDataSize);
    state.file = file;
    return true;
}

int32_t ZOLNDECODER_CALL ZOLNDecoder_GetFrequency(void) { return state.frequency; }

uint16_t ZOLNDECODER_CALL ZOLNDecoder_GetBit(void) { return state.bit; }

uint8_t ZOLNDECODER_CALL ZOLNDecoder_GetChannel(void) { return state.channel; }

int32_t ZOLNDECODER_CALL ZOLNDecoder_GetSampleLength(void) {
    // int arithmetic throughout: 65535 bits is 8192 bytes, not a wrapped
    // 16-bit value, and 255 such channels still fit.
    const int32_t bytesPerSample = (static_cast<int32_t>(state.bit) + 7) / 8;
    const int32_t frameSize = static_cast<int32_t>(state.channel) * bytesPerSample;
    return frameSize == 0 ? 0 : state.dataSize / frameSize;
}

int32_t ZOLNDECODER_CALL ZOLNDecoder_Decode(void* buffer, int32_t length) {
    if (state.file == kNoFile || buffer == nullptr || length < 0) {
        return 0;
    }
    // Every call starts again at the first sample byte. If the file cannot
    // be put there, nothing is delivered rather than bytes from elsewhere.
    if (!FileMoveTo(state.file, state.dataOffset)) {
        return 0;
    }
    const auto count = static_cast<uint32_t>(length < state.dataSize ? length : state.dataSize);
    return static_cast<int32_t>(FileRead(state.file, buffer, count, count));
}

int32_t ZOLNDECODER_CALL ZOLNDecoder_CloseFile(void) {
    // With no file current there is nothing to close; on Windows the
    // no-file value is also the process's own pseudo-handle, whose closing
    // would report success.
    if (state.file == kNoFile) {
        return 0;
    }
    const bool closed = FileClose(state.file);
    state.file = kNoFile;
    return closed ? 1 : 0;
}

}  // extern "C"
