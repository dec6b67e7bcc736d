// SPDX-License-Identifier: MIT
#include "DecoderApi.h"

#include "TestPlatform.h"

namespace testsupport {
namespace {

template <typename Function>
bool Bind(void* module, const char* name, Function* out) {
    *out = reinterpret_cast<Function>(ModuleSymbol(module, name));
    return *out != nullptr;
}

}  // namespace

// Loading one path twice gives the same module again, so the copy at a path of its own is what
// gives this instance separate static state.
LoadedDecoder::LoadedDecoder(const std::string& privateCopyPath) {
    CloneFile(LibraryUnderTest(), privateCopyPath);
    module_ = LoadModule(privateCopyPath);
    if (module_ == nullptr) {
        return;
    }
    // A plain & runs every Bind, so one missing name clears bound_ but the other pointers are
    // still filled in.
    bound_ =
        Bind(module_, "ZOLNDecoder_TestFile", &api_.TestFile) & Bind(module_, "ZOLNDecoder_OpenFile", &api_.OpenFile) &
        Bind(module_, "ZOLNDecoder_GetFrequency", &api_.GetFrequency) &
        Bind(module_, "ZOLNDecoder_GetBit", &api_.GetBit) & Bind(module_, "ZOLNDecoder_GetChannel", &api_.GetChannel) &
        Bind(module_, "ZOLNDecoder_GetSampleLength", &api_.GetSampleLength) &
        Bind(module_, "ZOLNDecoder_Decode", &api_.Decode) & Bind(module_, "ZOLNDecoder_CloseFile", &api_.CloseFile);
}

// Pointers taken from Api() must not be called after this; the copied file stays for the caller to
// remove.
LoadedDecoder::~LoadedDecoder() {
    if (module_ != nullptr) {
        UnloadModule(module_);
    }
}

}  // namespace testsupport
