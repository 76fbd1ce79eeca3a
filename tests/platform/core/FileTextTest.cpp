/*
 * Checks that a file is read back byte for byte at sizes on both sides of a chunk boundary, and
 * that a failed read names its reason and clears the output. The output string starts with old
 * text in these tests, so a reader that appends, or returns early without clearing, is caught.
 */
#include "platform/core/FileText.h"

#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace rc;
using namespace rc::test;

namespace {

// The i / 7 term keeps the pattern from repeating every 256 bytes; it repeats after 1792 (7 *
// 256), which does not divide 65536, so a chunk that is repeated or swapped shows up.
std::string bytesOf(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = char((i * 131 + i / 7) & 0xff); // every byte value, NUL, CR and LF among them
    return s;
}

struct FileCase {
    const char* name;
    size_t size;
};

class ReadWholeFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(ReadWholeFile, GivesTheFileByteForByte) {
    const auto dir = RuntimeTestContext::makeTempDir("filetext");
    const std::string bytes = bytesOf(GetParam().size);
    // The stream is a temporary, closed at the end of this statement, so the data is written out
    // before the read below.
    std::ofstream(dir / "f.bin", std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    std::string out = "left over";
    const Status s = readWholeFile(dir / "f.bin", out);
    ASSERT_TRUE(s.ok) << s.error;
    ASSERT_EQ(out.size(), bytes.size());
    EXPECT_TRUE(out == bytes);
}

// Sizes around the reader's 64 KiB chunks.
INSTANTIATE_TEST_SUITE_P(Sizes, ReadWholeFile,
                         ::testing::Values(FileCase{"empty", 0}, FileCase{"one_byte", 1},
                                           FileCase{"one_chunk", 65536}, FileCase{"chunk_and_one", 65537},
                                           FileCase{"font_sized", 757076}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ReadWholeFileFails, AMissingFileSaysSoAndLeavesNothing) {
    const auto dir = RuntimeTestContext::makeTempDir("filetext");
    std::string out = "left over";
    const Status s = readWholeFile(dir / "missing.json", out);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.error, "cannot open file");
    EXPECT_TRUE(out.empty());
}

TEST(ReadWholeFileFails, AFolderIsRefusedNotReadForever) {
    const auto dir = RuntimeTestContext::makeTempDir("filetext");
    // On POSIX systems opening a folder for reading can succeed and only the reads fail, so this
    // case needs a check of its own.
    std::filesystem::create_directories(dir / "pieces");
    std::string out = "left over";
    const Status s = readWholeFile(dir / "pieces", out);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.error, "is a folder, not a file");
    EXPECT_TRUE(out.empty());
}

} // namespace
