/* SPDX-License-Identifier: MIT */
// The eight entry points bound by name from a loaded library, with the
// function types the chief header declares: a host's view of the module.
#ifndef WAVDECODER_TESTS_DECODERAPI_H
#define WAVDECODER_TESTS_DECODERAPI_H

#include <string>

#include "WavDecoder.h"

namespace testsupport {

struct DecoderApi {
    decltype(&ZOLNDecoder_TestFile) TestFile;
    decltype(&ZOLNDecoder_OpenFile) OpenFile;
    decltype(&ZOLNDecoder_GetFrequency) GetFrequency;
    decltype(&ZOLNDecoder_GetBit) GetBit;
    decltype(&ZOLNDecoder_GetChannel) GetChannel;
    decltype(&ZOLNDecoder_GetSampleLength) GetSampleLength;
    decltype(&ZOLNDecoder_Decode) Decode;
    decltype(&ZOLNDecoder_CloseFile) CloseFile;
};

// A module instance of its own: a private copy of the library, loaded and
// bound, so that every case starts from the state of a fresh load.
class LoadedDecoder {
public:
    explicit LoadedDecoder(const std::string& privateCopyPath);
    ~LoadedDecoder();
    LoadedDecoder(const LoadedDecoder&) = delete;
    LoadedDecoder& operator=(const LoadedDecoder&) = delete;

    const DecoderApi& Api() const { return api_; }
    bool Bound() const { return bound_; }
    // The loaded image, as the platform's loader gives it.
    void* Module() const { return module_; }

private:
    void* module_ = nullptr;
    DecoderApi api_{};
    bool bound_ = false;
};

}  // namespace testsupport

#endif
