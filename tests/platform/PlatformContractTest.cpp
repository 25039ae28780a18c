// What Platform.h promises of files, kept the same by both systems: built
// and run on Linux and, in the Windows build, under Wine. Paths are made
// with the system's own separator; what one system does differently is
// tested in its own file (FileSystemTest.cpp, windows/FileSystemTest.cpp).

#include "common/Errors.h"
#include "platform/Platform.h"

#include "Restrictions.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kx {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each case, its paths in UTF-8 with the system's
// separator, as the launcher builds them.
class PlatformContract : public ::testing::Test {
protected:
    std::string at(std::string_view relative) const {
        std::string path = m_dir.withSeparator() + std::string(relative);
        for (char& c : path)
            if (c == '/')
                c = platform::separator();
        return path;
    }
    static fs::path pathOf(const std::string& utf8) {
        return fs::path(std::u8string(utf8.begin(), utf8.end()));
    }
    void write(std::string_view relative, std::string_view bytes) const {
        test::writeBytes(pathOf(at(relative)), bytes);
    }
    std::string read(std::string_view relative) const {
        return test::readBytes(pathOf(at(relative)));
    }
    // Everything in the case's folder, temporary files included.
    std::vector<std::string> entries() const { return test::entriesOf(m_dir.path()); }

    test::TempDir m_dir{"kx-contract"};
};

std::string bytesWithEveryLineEnd() {
    return std::string("a\r\nb\rc\n\n\r\0\xff\xe9 end", 17);
}

TEST_F(PlatformContract, ExistsTellsFilesFromFolders) {
    write("SCIV.EXE", "program");
    platform::createFolder(at("KX3"));
    platform::createFolder(at("Jeux é ü"));
    platform::writeTextFile(at("Jeux é ü/KX2.conf"), "é stays bytes\r\n");
    struct Case {
        std::string path;
        bool file;
        bool folder;
    };
    const Case cases[] = {
        {at("SCIV.EXE"), true, false},
        {at("KX3"), false, true},
        {at("KX3/"), false, true},
        {at("KX3/./"), false, true},
        {at("Jeux é ü"), false, true},
        {at("Jeux é ü/KX2.conf"), true, false},
        {at("missing"), false, false},
        {at("gone/deeper"), false, false},
        {at("SCIV.EXE/"), false, false},
        {at("SCIV.EXE/inner"), false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::fileExists(c.path), c.file) << c.path;
        EXPECT_EQ(platform::folderExists(c.path), c.folder) << c.path;
    }
    EXPECT_EQ(platform::readTextFile(at("Jeux é ü/KX2.conf")), "é stays bytes\r\n");
}

TEST_F(PlatformContract, ReadingGivesTheBytesAsTheyAreOrNamesTheFile) {
    write("RESOURCE.CFG", bytesWithEveryLineEnd());
    write("empty.conf", "");
    write("KX1v.conf", "[autoexec]");
    platform::createFolder(at("folder.conf"));
    EXPECT_EQ(platform::readTextFile(at("RESOURCE.CFG")), bytesWithEveryLineEnd());
    EXPECT_EQ(platform::readTextFile(at("empty.conf")), "");
    for (const std::string& path :
         {at("missing.conf"), at("missing/KX1v.conf"), at("folder.conf"), at("KX1v.conf/inner")})
        EXPECT_EQ(test::errorTextOf([&] { platform::readTextFile(path); }),
                  "Cannot open file " + path);
}

// A configuration of a gigabyte would hold the window for half a minute and
// take twice its size in memory: a file above the limit is refused at once,
// by its size, before a byte of it is read. The files are sparse: they take
// no room on the disk.
TEST_F(PlatformContract, AFileAboveTheLimitIsRefusedBeforeItIsRead) {
    ASSERT_EQ(platform::largestTextFile, 4u << 20);
    const std::uint64_t limit = platform::largestTextFile;
    write("RESOURCE.CFG", "");
    const std::string file = at("RESOURCE.CFG");
    const std::string tooLarge = "Cannot open file " + file + ": it is larger than 4 MiB";
    const std::pair<std::uint64_t, std::string> cases[] = {
        {limit, ""},
        {limit + 1, tooLarge},
        {std::uint64_t(1) << 30, tooLarge},
        {std::uint64_t(1) << 40, tooLarge},
    };
    for (const auto& [size, outcome] : cases) {
        SCOPED_TRACE(size);
        test::setFileSize(pathOf(file), size);
        std::string bytes;
        EXPECT_EQ(test::errorTextOf([&] { bytes = platform::readTextFile(file); }), outcome);
        EXPECT_EQ(bytes.size(), outcome.empty() ? size : 0);
    }
}

// A write replaces the whole file, a longer one with a shorter one as well,
// or makes it, empty too; no temporary file stays behind.
TEST_F(PlatformContract, WritingReplacesTheWholeFileAndLeavesNoTemporaryFile) {
    const std::string big(5 * 1024 * 1024 + 3, 'z');
    platform::writeTextFile(at("KX1v.conf"), big);
    EXPECT_EQ(read("KX1v.conf"), big);
    platform::writeTextFile(at("KX1v.conf"), bytesWithEveryLineEnd());
    EXPECT_EQ(read("KX1v.conf"), bytesWithEveryLineEnd());
    platform::writeTextFile(at("KX1v.conf"), "");
    EXPECT_TRUE(platform::fileExists(at("KX1v.conf")));
    EXPECT_EQ(read("KX1v.conf"), "");
    platform::writeTextFile(at("rungam.bat"), "");
    EXPECT_TRUE(platform::fileExists(at("rungam.bat")));
    EXPECT_EQ(entries(), (std::vector<std::string>{"KX1v.conf", "rungam.bat"}));
}

// A file that cannot be made (a folder of its name, a missing folder) says
// so, naming it; nothing is left behind.
TEST_F(PlatformContract, AFileThatCannotBeMadeIsNamedAndNothingIsLeft) {
    platform::createFolder(at("KX1v.conf"));
    for (const std::string& path : {at("KX1v.conf"), at("gone/KX1v.conf")})
        EXPECT_EQ(test::errorTextOf([&] { platform::writeTextFile(path, "x"); }),
                  "Cannot create file " + path);
    EXPECT_EQ(entries(), std::vector<std::string>{"KX1v.conf"});
}

// The same file under two names is one file by the file system's identity,
// not by the text of its paths; two files of one content are two.
TEST_F(PlatformContract, SameFileGoesByTheFileSystemsIdentity) {
    write("game/GAME.EXE", "x");
    write("other/GAME.EXE", "x");
    fs::create_hard_link(pathOf(at("game/GAME.EXE")), pathOf(at("game/LINK.EXE")));
    EXPECT_TRUE(platform::sameFile(at("game/GAME.EXE"), at("game/GAME.EXE")));
    EXPECT_TRUE(platform::sameFile(at("game/GAME.EXE"), at("other/../game/GAME.EXE")));
    EXPECT_TRUE(platform::sameFile(at("game/GAME.EXE"), at("game/LINK.EXE")));
    EXPECT_FALSE(platform::sameFile(at("game/GAME.EXE"), at("other/GAME.EXE")));
    EXPECT_FALSE(platform::sameFile(at("game/GAME.EXE"), at("game/MISSING.EXE")));
    EXPECT_FALSE(platform::sameFile(at("game/MISSING.EXE"), at("game/MISSING.EXE")));
}

} // namespace
} // namespace kx
