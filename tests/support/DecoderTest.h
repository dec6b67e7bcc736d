/* SPDX-License-Identifier: MIT */
// The fixture every case of the decoder table runs in: a fresh module
// instance, a folder of its own, and a check that the case left no file
// open behind it.
#ifndef WAVDECODER_TESTS_DECODERTEST_H
#define WAVDECODER_TESTS_DECODERTEST_H

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "DecoderApi.h"
#include "TestPlatform.h"
#include "Watchdog.h"
#include "WavBuilder.h"
#include "WavWalk.h"

namespace testsupport {

class DecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = MakeTempDir();
        const std::string library = LibraryUnderTest();
        const std::string name = library.substr(library.find_last_of("\\/") + 1);
        decoder_ = std::make_unique<LoadedDecoder>(Join(dir_, "instance-" + name));
        ASSERT_TRUE(decoder_->Bound()) << "cannot load and bind " << library;
        handlesAtStart_ = OpenHandleCount();
    }

    void TearDown() override {
        if (decoder_ && decoder_->Bound()) {
            EXPECT_EQ(OpenHandleCount(), handlesAtStart_ + handlesLeftToHost_) << "handles left open";
        }
        decoder_.reset();
        RemoveTree(dir_);
    }

    const DecoderApi& Api() const { return decoder_->Api(); }
    void* Module() const { return decoder_->Module(); }
    std::string PathOf(const std::string& name) const { return Join(dir_, name); }

    // Writes the file and returns its path as the module takes it.
    std::wstring Write(const std::string& name, const WavBuilder& wav) const {
        WriteFile(PathOf(name), wav);
        return Wide(PathOf(name));
    }

    std::string DecodeAll(int32_t capacity) const {
        std::string buffer(static_cast<size_t>(capacity), '\0');
        const int32_t got = Api().Decode(buffer.data(), capacity);
        buffer.resize(got >= 0 && got <= capacity ? static_cast<size_t>(got) : 0);
        return buffer;
    }

    // The files on which wavinfo's walk and the module answer apart by
    // design, as WavWalk.h lists them.
    enum class WalkDifference {
        None,
        NotRegularFile,  // a FIFO or a device: the walk reads nothing of it
        HeldByWriter,    // Windows: the module refuses a file a writer holds open
    };
    struct ModuleAnswers {
        bool accepted;  // ZOLNDecoder_TestFile
        bool opens;     // ZOLNDecoder_OpenFile
    };

    // wavinfo's own walk of the file (host/WavWalk.c) against the module's
    // answers: it names a reason exactly where it refuses the file, and it
    // refuses exactly where the module does, but for `difference`.
    ModuleAnswers ExpectWalkAgrees(const std::string& path, WalkDifference difference = WalkDifference::None) const {
        SCOPED_TRACE("wavinfo's walk of " + path);
        const std::wstring wide = Wide(path);
        const ModuleAnswers module = {Api().TestFile(wide.c_str()), Api().OpenFile(wide.c_str())};
        if (module.opens) {
            EXPECT_NE(Api().CloseFile(), 0);
        }
        WalkVerdict walk;
#ifdef _WIN32
        WalkFile(wide.c_str(), &walk, nullptr, nullptr);
#else
        WalkFile(path.c_str(), &walk, nullptr, nullptr);
#endif
        EXPECT_EQ(walk.reason[0] != '\0', walk.opens == 0) << "reason: " << walk.reason;
        switch (difference) {
            case WalkDifference::None:
                EXPECT_EQ(walk.accepted != 0, module.accepted) << walk.reason;
                EXPECT_EQ(walk.opens != 0, module.opens) << walk.reason;
                break;
            case WalkDifference::NotRegularFile:
                EXPECT_FALSE(module.opens);
                EXPECT_EQ(walk.accepted, 0);
                EXPECT_EQ(walk.opens, 0);
                break;
            case WalkDifference::HeldByWriter:
                EXPECT_FALSE(module.accepted);
                EXPECT_FALSE(module.opens);
                EXPECT_NE(walk.opens, 0) << walk.reason;
                break;
        }
        return module;
    }

    // A case that shows a host's duty (closing before it opens anew) leaves
    // the handles the host forgot.
    int handlesLeftToHost_ = 0;

private:
    std::string dir_;
    std::unique_ptr<LoadedDecoder> decoder_;
    int handlesAtStart_ = 0;
};

}  // namespace testsupport

#endif
