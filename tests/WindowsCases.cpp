// SPDX-License-Identifier: MIT
// What only Windows shows: the share mode of the current file, and of a
// file that a writer holds open; and the suites' own clean-up there.
#include <windows.h>

#include <algorithm>

#include "support/DecoderTest.h"

namespace {

using testsupport::Canonical;
using testsupport::DecoderTest;
using testsupport::Samples;
using testsupport::Wide;

// Other readers may open the current file; a writer may not, so the samples
// cannot change under the host.
TEST_F(DecoderTest, CurrentFileIsSharedWithReadersOnly) {
    const std::wstring path = Write("shared.wav", Canonical(1, 8000, 8, Samples(8)));
    ASSERT_TRUE(Api().OpenFile(path.c_str()));

    const HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);

    const HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    if (writer != INVALID_HANDLE_VALUE) {
        CloseHandle(writer);
    }

    EXPECT_EQ(DecodeAll(64), Samples(8));
    EXPECT_NE(Api().CloseFile(), 0);
    const HANDLE afterClose =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(afterClose, INVALID_HANDLE_VALUE) << "closed for good";
    CloseHandle(afterClose);
}

// The writer row of the walk's differences: while another program holds the
// file open for writing, the module refuses it (it would not share it with a
// writer), where wavinfo's walk reads it.
TEST_F(DecoderTest, FileHeldByAWriterIsRefusedButWalked) {
    const std::wstring path = Write("held.wav", Canonical(1, 8000, 8, Samples(8)));
    const HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    ExpectWalkAgrees(PathOf("held.wav"), WalkDifference::HeldByWriter);
    CloseHandle(writer);
    ExpectWalkAgrees(PathOf("held.wav"));
}

// wavinfo names the writer as the reason, with no fix but to wait for it,
// in text and in JSON; once the writer has closed the file, it opens.
TEST_F(DecoderTest, WavinfoSaysAWriterHoldsTheFile) {
    const std::string path = PathOf("held.wav");
    testsupport::WriteFile(path, Canonical(1, 8000, 8, Samples(8)));
    const HANDLE writer = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    const std::string reason =
        "another program has the file open for writing, and the module opens a file only where no program writes to "
        "it (it shares the file with readers alone)";
    const std::string why = "ask again once the program that writes it has closed it";
    int status = -1;
    std::string text = testsupport::RunWavinfo({"--library", testsupport::LibraryUnderTest(), path}, &status);
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    EXPECT_EQ(text, path + ": not accepted: " + reason + "\n  fix          none (" + why + ")\n");
    EXPECT_EQ(status, 1);
    const std::string json =
        testsupport::RunWavinfo({"--library", testsupport::LibraryUnderTest(), "--json", path}, &status);
    EXPECT_NE(json.find("\"reason\": \"" + reason + "\", \"fix\": null, \"fix_none\": \"" + why + "\"}"),
              std::string::npos)
        << json;
    CloseHandle(writer);
    testsupport::RunWavinfo({"--library", testsupport::LibraryUnderTest(), path}, &status);
    EXPECT_EQ(status, 0);
}

// Each case's folder goes with all it holds: files and folders at every
// level, a folder inside a folder among them.
TEST(TestPlatform, RemoveTreeRemovesNestedFolders) {
    const std::string dir = testsupport::MakeTempDir();
    const std::string inner = testsupport::Join(dir, "inner");
    const std::string innermost = testsupport::Join(inner, "innermost");
    ASSERT_NE(CreateDirectoryW(Wide(inner).c_str(), nullptr), 0);
    ASSERT_NE(CreateDirectoryW(Wide(innermost).c_str(), nullptr), 0);
    ASSERT_NE(CreateDirectoryW(Wide(testsupport::Join(inner, "empty")).c_str(), nullptr), 0);
    for (const std::string& folder : {dir, inner, innermost}) {
        testsupport::WriteFile(testsupport::Join(folder, "a.wav"), Canonical(1, 8000, 8, Samples(8)));
    }
    testsupport::RemoveTree(dir);
    EXPECT_FALSE(testsupport::FileExists(innermost));
    EXPECT_FALSE(testsupport::FileExists(dir));
}

}  // namespace
