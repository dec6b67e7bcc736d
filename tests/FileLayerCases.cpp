// The file layer's promises to the reader, checked on each platform's own
// layer: the same results whether they come from the Windows kernel or from
// the POSIX calls beneath it.
#include <gtest/gtest.h>

#include <string>

#include "FileLayer.h"
#include "support/TestPlatform.h"

namespace {

using testsupport::Wide;
using wavdecoder::FileClose;
using wavdecoder::FileHandle;
using wavdecoder::FileOpen;
using wavdecoder::FileRead;
using wavdecoder::FileSeek;
using wavdecoder::kBadPosition;
using wavdecoder::kNoFile;
using wavdecoder::SeekOrigin;

class FileLayer : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testsupport::MakeTempDir();
        testsupport::WriteFile(Path("ten"), {{0, "0123456789"}}, 10);
        file_ = FileOpen(Wide(Path("ten")).c_str());
        ASSERT_NE(file_, kNoFile);
    }
    void TearDown() override {
        if (file_ != kNoFile) {
            EXPECT_TRUE(FileClose(file_));
        }
        testsupport::RemoveTree(dir_);
    }
    std::string Path(const std::string& name) const { return testsupport::Join(dir_, name); }
    uint32_t Position() const { return FileSeek(file_, 0, SeekOrigin::Current); }
    std::string Read(uint32_t count) const {
        std::string out(count, '\0');
        out.resize(FileRead(file_, out.data(), count));
        return out;
    }

    std::string dir_;
    FileHandle file_ = kNoFile;
};

TEST_F(FileLayer, MissingFilesDoNotOpenAndFoldersReadNothing) {
    EXPECT_EQ(FileOpen(Wide(Path("missing")).c_str()), kNoFile);
    EXPECT_FALSE(testsupport::FileExists(Path("missing"))) << "opening never creates";
    const FileHandle folder = FileOpen(Wide(dir_).c_str());
#ifdef _WIN32
    EXPECT_EQ(folder, kNoFile);
#else
    // POSIX opens a folder read-only; its first read fails and reports 0.
    ASSERT_NE(folder, kNoFile);
    char bytes[12] = {};
    EXPECT_EQ(FileRead(folder, bytes, sizeof bytes), 0u);
    EXPECT_TRUE(FileClose(folder));
#endif
}

TEST_F(FileLayer, ReadsAdvanceAndStopAtTheEnd) {
    EXPECT_EQ(Position(), 0u);
    EXPECT_EQ(Read(4), "0123");
    EXPECT_EQ(Position(), 4u) << "a move of 0 reports the position";
    EXPECT_EQ(Position(), 4u) << "and leaves it where it was";
    EXPECT_EQ(Read(100), "456789") << "short at the end of the file";
    EXPECT_EQ(Read(1), "") << "nothing at the end";
}

TEST_F(FileLayer, MovesPastTheEndSucceedAndReadNothing) {
    EXPECT_EQ(FileSeek(file_, 100, SeekOrigin::Current), 100u);
    EXPECT_EQ(Read(4), "");
    EXPECT_EQ(FileSeek(file_, 3, SeekOrigin::Begin), 3u);
    EXPECT_EQ(Read(2), "34");
}

TEST_F(FileLayer, MovesOutsideThirtyTwoBitsFailInPlace) {
    ASSERT_EQ(FileSeek(file_, 5, SeekOrigin::Begin), 5u);
    EXPECT_EQ(FileSeek(file_, -6, SeekOrigin::Current), kBadPosition) << "before the start";
    EXPECT_EQ(FileSeek(file_, -1, SeekOrigin::Begin), kBadPosition);
    EXPECT_EQ(Position(), 5u);

    ASSERT_EQ(FileSeek(file_, 0x7FFFFFFF, SeekOrigin::Begin), 0x7FFFFFFFu);
    ASSERT_EQ(FileSeek(file_, 0x7FFFFFFF, SeekOrigin::Current), 0xFFFFFFFEu);
    EXPECT_EQ(FileSeek(file_, 2, SeekOrigin::Current), kBadPosition) << "past 32 bits";
    EXPECT_EQ(Position(), 0xFFFFFFFEu);
    EXPECT_EQ(FileSeek(file_, -0x7FFFFFFF, SeekOrigin::Current), 0x7FFFFFFFu);
}

TEST_F(FileLayer, ClosingTwiceFails) {
    EXPECT_TRUE(FileClose(file_));
    EXPECT_FALSE(FileClose(file_));
    file_ = kNoFile;
    char buffer[4] = {};
    EXPECT_EQ(FileRead(kNoFile, buffer, sizeof buffer), 0u);
    EXPECT_EQ(FileSeek(kNoFile, 0, SeekOrigin::Current), kBadPosition);
}

}  // namespace
