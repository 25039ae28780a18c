// The presence test on a real program folder: a game counts as installed
// exactly when a file, not a folder, stands at its presence marker.

#include "catalogue/Presence.h"

#include "platform/Platform.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kx {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::writeBytes;

// Folder and marker of each game, as the program folder holds them.
struct Marker {
    const char* folder;
    const char* file;
};
const Marker markers[] = {{},
                          {"KX1v", "SCIDHUV.EXE"},
                          {"KX2", "START.COM"},
                          {"KX3", "SCIV.EXE"},
                          {"KX4", "NEWSCIV.EXE"},
                          {"KX5", "SIERRA.EXE"},
                          {"KX6", "SIERRA.EXE"}};

class Presence : public ::testing::Test {
protected:
    fs::path gameFolder(int n) const { return program.path() / "data" / markers[n].folder; }
    fs::path marker(int n) const { return gameFolder(n) / markers[n].file; }
    Layout layout() const { return Layout(program.withSeparator(), nativePathStyle()); }

    TempDir program{"kx-presence"};
};

TEST_F(Presence, OnlyTheGameWhoseMarkerFileExistsIsPresent) {
    // Games 5 and 6 share the marker's name: each is found in its own folder only.
    for (int installed = 1; installed <= 6; ++installed) {
        SCOPED_TRACE("installed game " + std::to_string(installed));
        fs::remove_all(program.path() / "data");
        fs::create_directories(program.path() / "data" / "_dosbox");
        writeBytes(marker(installed), ""); // an empty file is a file
        for (int n = 1; n <= 6; ++n)
            EXPECT_EQ(isGamePresent(layout(), n), n == installed) << "game " << n;
    }
}

TEST_F(Presence, AGameFolderWithoutItsMarkerFileIsMissing) {
    // A complete game without its starting program does not count.
    writeBytes(gameFolder(1) / "RESOURCE.CFG", "soundDrv=SNDBLAST.DRV\r\n");
    writeBytes(gameFolder(1) / "RESOURCE.000", "data");
    // The marker of game 5 lies in game 6's folder: game 5 stays missing.
    writeBytes(gameFolder(6) / "SIERRA.EXE", "MZ");
    fs::create_directories(gameFolder(5));

    EXPECT_FALSE(isGamePresent(layout(), 1));
    EXPECT_FALSE(isGamePresent(layout(), 5));
    EXPECT_TRUE(isGamePresent(layout(), 6));
}

TEST_F(Presence, AFolderOfTheMarkersNameIsMissing) {
    fs::create_directories(marker(4));
    writeBytes(marker(4) / "NEWSCIV.EXE", "MZ");
    EXPECT_FALSE(isGamePresent(layout(), 4));
}

TEST_F(Presence, NoDataFolderMeansEveryGameIsMissing) {
    for (int n = 1; n <= 6; ++n)
        EXPECT_FALSE(isGamePresent(layout(), n)) << "game " << n;
}

TEST_F(Presence, APathThatCannotBeExaminedCountsAsMissing) {
    // A file where a folder of the path should be.
    writeBytes(program.path() / "file", "x");
    const PathStyle style = nativePathStyle();
    const char separator = separatorOf(style);
    EXPECT_FALSE(isGamePresent(Layout((program.path() / "file").string() + separator, style), 1));

    // A path longer than the system accepts.
    const std::string tooLong = program.withSeparator() + std::string(5000, 'a') + separator;
    EXPECT_FALSE(isGamePresent(Layout(tooLong, style), 2));

    // A game number outside the table.
    EXPECT_FALSE(isGamePresent(layout(), 7));
}

} // namespace
} // namespace kx
