// The rules of the find command that need no source folder: the chosen
// name, the message, the progress, and the game folder.

#include "acquire/CopyGame.h"
#include "catalogue/Paths.h"
#include "common/Errors.h"
#include "platform/Platform.h"

#include "Restrictions.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kx {
namespace {

namespace fs = std::filesystem;
using namespace test; // the folders, files and error texts of the test helpers

// The expected values follow i * 100 / (count - 1), rounded down, for the zero-based index i: with
// 7 files, index 1 gives 100 / 6 = 16 and index 6 gives 100. A single file would make that divisor
// zero, so a count of 1 is a case of its own that yields 0.
TEST(ProgressPercent, RunsFromNoughtToAHundredForAnyCount) {
    struct Case {
        int count;
        std::vector<int> start; // the first percentages shown
    };
    // From 102 files on, the step is below one percent and values repeat: with 150 files, indexes
    // 3 and 4 give 300 / 149 and 400 / 149, both 2.
    const Case cases[] = {
        {1, {0}},
        {2, {0, 100}},
        {3, {0, 50, 100}},
        {4, {0, 33, 66, 100}},
        {7, {0, 16, 33, 50, 66, 83, 100}},
        {101, {0, 1, 2, 3, 4, 5}},
        {102, {0, 0, 1, 2, 3, 4, 5}},
        {150, {0, 0, 1, 2, 2, 3}},
        {1000, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count));
        std::vector<int> shown;
        for (int i = 0; i < c.count; ++i)
            shown.push_back(progressPercent(i, c.count));
        // A start list must not be longer than its count, or the range would run past the end of
        // shown. Up to 7 files it covers the whole run; for the larger counts the two checks below
        // cover the rest.
        EXPECT_EQ(
            std::vector<int>(shown.begin(), shown.begin() + static_cast<long>(c.start.size())),
            c.start);
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
        EXPECT_EQ(shown.back(), c.count == 1 ? 0 : 100);
    }
}

TEST(ProgressCaption, ShowsThePercentage) {
    EXPECT_EQ(progressCaption(0), "-- Идёт копирование игры... -- (0%)");
    EXPECT_EQ(progressCaption(50), "-- Идёт копирование игры... -- (50%)");
    EXPECT_EQ(progressCaption(100), "-- Идёт копирование игры... -- (100%)");
}

TEST(ChosenProgram, MustBeNamedExactlyAsTheGamesProgram) {
    struct Case {
        int n;
        const char* path;
        PathStyle style;
        bool accepted;
    };
    // Only the part after the last separator counts, compared with its letter case. In Windows
    // style the drive colon also ends the folder part, so E:SCIV.EXE passes, while a trailing
    // backslash leaves no name to match. Games 5 and 6 share SIERRA.EXE, and each accepts it even
    // from the other's folder.
    const Case cases[] = {
        {3, "E:\\KX3\\SCIV.EXE", PathStyle::Windows, true},
        {3, "E:\\KX3\\sciv.exe", PathStyle::Windows, false},
        {3, "E:\\KX3\\Sciv.Exe", PathStyle::Windows, false},
        {3, "E:SCIV.EXE", PathStyle::Windows, true},
        {3, "E:\\KX3\\SCIV.EXE.lnk", PathStyle::Windows, false},
        {3, "E:\\KX3\\XSCIV.EXE", PathStyle::Windows, false},
        {3, "E:\\SCIV.EXE\\", PathStyle::Windows, false},
        {1, "/media/cdrom/KX1/SCIDHUV.EXE", PathStyle::Posix, true},
        {1, "/media/cdrom/KX1/scidhuv.exe", PathStyle::Posix, false},
        {1, "/media/cdrom/KX1/SCIV.EXE", PathStyle::Posix, false},
        {5, "D:\\KX6\\SIERRA.EXE", PathStyle::Windows, true},
        {6, "D:\\KX5\\SIERRA.EXE", PathStyle::Windows, true},
        {2, "", PathStyle::Windows, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(namesGameProgram(c.path, c.n, c.style), c.accepted)
            << "game " << c.n << ", " << c.path;
}

TEST(ChosenProgram, MessageNamesTheGamesProgram) {
    EXPECT_EQ(needToChooseMessage(1), "Нужно выбрать SCIDHUV.EXE");
    EXPECT_EQ(needToChooseMessage(3), "Нужно выбрать SCIV.EXE");
    EXPECT_EQ(needToChooseMessage(6), "Нужно выбрать SIERRA.EXE");
}

class EnsureGameFolder : public ::testing::Test {
protected:
    test::TempDir tmp{"kx-folder"};
    // Built from tmp, so it has to be declared after it. The data folder does not exist yet; each
    // test decides whether to make it.
    Layout layout{tmp.withSeparator(), nativePathStyle()};
};

TEST_F(EnsureGameFolder, CreatesOnlyTheGameFolderAndKeepsAnExistingOne) {
    fs::create_directory(tmp.path() / "data");
    ensureGameFolder(layout, 4);
    EXPECT_TRUE(fs::is_directory(tmp.path() / "data" / "KX4"));
    EXPECT_EQ(entriesOf(tmp.path() / "data"), std::vector<std::string>{"KX4"});

    writeBytes(tmp.path() / "data" / "KX4" / "NEWSCIV.EXE", "program");
    // The second call meets a folder that already has a file in it, and must succeed without
    // emptying it.
    ensureGameFolder(layout, 4);
    EXPECT_EQ(readBytes(tmp.path() / "data" / "KX4" / "NEWSCIV.EXE"), "program");
}

TEST_F(EnsureGameFolder, WithoutTheDataFolderIsAnInvalidFilename) {
    EXPECT_EQ(errorTextOf([&] { ensureGameFolder(layout, 4); }),
              "Invalid filename\n" + layout.gameFolder(4));
    // The missing parent must not be created as a side effect of the failed call.
    EXPECT_FALSE(fs::exists(tmp.path() / "data"));
}

TEST_F(EnsureGameFolder, AFileOfTheFoldersNameIsAnError) {
    // No separate step makes data here: writeBytes creates the missing parent, so the call fails
    // on the file KX4 and not on an absent data folder.
    writeBytes(tmp.path() / "data" / "KX4", "not a folder");
    EXPECT_THROW(ensureGameFolder(layout, 4), InOutError);
    EXPECT_EQ(readBytes(tmp.path() / "data" / "KX4"), "not a folder");
}

} // namespace
} // namespace kx
