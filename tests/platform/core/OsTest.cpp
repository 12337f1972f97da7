// The calls that differ between systems: the same results on each.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/Os.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

struct OsTest : ::testing::Test {
    fs::path dir = os::MakeTempDirectory("dh-os-");
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
        EXPECT_FALSE(ec) << ec.message();
    }
};

TEST_F(OsTest, TemporaryFoldersAreNewEmptyAndNamedAfterTheirPrefix) {
    const fs::path other = os::MakeTempDirectory("dh-os-");
    ASSERT_FALSE(dir.empty());
    ASSERT_FALSE(other.empty());
    EXPECT_NE(dir, other);
    EXPECT_TRUE(fs::is_directory(other) && fs::is_empty(other));
    EXPECT_EQ(os::Utf8(other.filename()).rfind("dh-os-", 0), 0u);
    fs::remove_all(other);
}

// Every save after the first replaces a file that is there; the bytes are kept as they
// are (no line-end translation) and no temporary stays behind.
TEST_F(OsTest, ReplacingAFileKeepsItsBytesExactlyAndLeavesNoTemporary) {
    const std::string target = os::Utf8(dir / "settings.json");
    const std::string tmp = target + ".tmp";
    for (const std::string& bytes : {std::string("first\n"), std::string("second\r\nline\n\0end", 17)}) {
        ASSERT_EQ(os::ReplaceFileContents(tmp, target, bytes), os::WriteResult::Ok);
        EXPECT_EQ(Read(dir / "settings.json"), bytes);
        EXPECT_FALSE(fs::exists(dir / "settings.json.tmp"));
    }
    // A temporary that cannot be made leaves the file as it was.
    EXPECT_EQ(os::ReplaceFileContents(os::Utf8(dir / "no" / "such.tmp"), target, "third"),
              os::WriteResult::CannotOpen);
    EXPECT_EQ(Read(dir / "settings.json"), std::string("second\r\nline\n\0end", 17));
}

TEST_F(OsTest, AFileIsMappedWholeAndAMissingOrEmptyOneIsNot) {
    std::ofstream(dir / "font.bin", std::ios::binary) << "glyphs";
    std::ofstream(dir / "empty.bin", std::ios::binary).close();
    os::MappedFile m = os::MapReadOnly(os::Utf8(dir / "font.bin"));
    ASSERT_NE(m.data, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(m.data), m.size), "glyphs");
    os::Unmap(m);
    EXPECT_EQ(os::MapReadOnly(os::Utf8(dir / "empty.bin")).data, nullptr);
    EXPECT_EQ(os::MapReadOnly(os::Utf8(dir / "missing.bin")).data, nullptr);
}

// A folder with a space and letters outside ASCII, as a player's name or an unpacked
// game's folder may have.
TEST_F(OsTest, NonAsciiPathsGoBothWaysAsUtf8) {
    const std::string name = "Dusk h\xC3\xA9use \xED\x95\x9C";  // "Dusk héuse 한"
    const fs::path sub = dir / os::PathFromUtf8(name);
    fs::create_directories(sub);
    ASSERT_EQ(os::ReplaceFileContents(os::Utf8(sub / "a.tmp"), os::Utf8(sub / "a.json"), "{}"),
              os::WriteResult::Ok);
    EXPECT_EQ(os::Utf8(fs::directory_iterator(dir)->path().filename()), name);
    os::MappedFile m = os::MapReadOnly(os::Utf8(sub / "a.json"));
    EXPECT_NE(m.data, nullptr);
    os::Unmap(m);
}

TEST(OsTime, UtcTimeBreaksDownTheEpoch) {
    const std::tm tm = os::UtcTime(86400 + 3600 + 61);
    EXPECT_EQ(tm.tm_year, 70);
    EXPECT_EQ(tm.tm_mon, 0);
    EXPECT_EQ(tm.tm_mday, 2);
    EXPECT_EQ(tm.tm_hour, 1);
    EXPECT_EQ(tm.tm_min, 1);
    EXPECT_EQ(tm.tm_sec, 1);
}

}  // namespace
