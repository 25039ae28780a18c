// The launch lines written at the end of a game's DOSBox configuration, byte
// for byte, for Windows and Linux program folders. How they get into the file
// is tested with the play command.

#include "launch/DosboxConfig.h"

#include <gtest/gtest.h>

#include <string>

namespace kx {
namespace {

struct MountRow {
    const char* appPath;
    PathStyle style;
    int game;
    const char* mountLine;
};

TEST(LaunchLines, TheMountLineNamesTheGameFolderBetweenDoubleQuotes) {
    const MountRow rows[] = {
        {R"(C:\Games\)", PathStyle::Windows, 1, R"(mount c "C:\Games\data\KX1v")"},
        {R"(C:\Games\)", PathStyle::Windows, 2, R"(mount c "C:\Games\data\KX2")"},
        {R"(C:\Games\)", PathStyle::Windows, 3, R"(mount c "C:\Games\data\KX3")"},
        {R"(C:\Games\)", PathStyle::Windows, 4, R"(mount c "C:\Games\data\KX4")"},
        {R"(C:\Games\)", PathStyle::Windows, 5, R"(mount c "C:\Games\data\KX5")"},
        {R"(C:\Games\)", PathStyle::Windows, 6, R"(mount c "C:\Games\data\KX6")"},
        {R"(C:\)", PathStyle::Windows, 1, R"(mount c "C:\data\KX1v")"},
        // DOSBox expands %...% in its [autoexec] lines: each "%" is doubled
        // so that the folder keeps its name; nothing else changes.
        {R"(E:\My Games\KX & Co (100%)\)", PathStyle::Windows, 4,
         R"(mount c "E:\My Games\KX & Co (100%%)\data\KX4")"},
        {R"(C:\%PATH%\)", PathStyle::Windows, 2, R"(mount c "C:\%%PATH%%\data\KX2")"},
        {"/home/user/KX Launcher/", PathStyle::Posix, 5,
         R"(mount c "/home/user/KX Launcher/data/KX5")"},
        {"/home/user/a%x%b/", PathStyle::Posix, 3, R"(mount c "/home/user/a%%x%%b/data/KX3")"},
        {"/", PathStyle::Posix, 6, R"(mount c "/data/KX6")"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.appPath) + " game " + std::to_string(row.game));
        EXPECT_EQ(mountLine(Layout(row.appPath, row.style).gameFolder(row.game)), row.mountLine);
    }
}

TEST(LaunchLines, TheRunLineStartsTheGamesProgram) {
    const char* const runLines[] = {"SCIDHUV.EXE", "START.COM",  "SCIV.EXE",
                                    "NEWSCIV.EXE", "SIERRA.EXE", "SIERRA.EXE -o resource.cfg"};
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(runLine(n), runLines[n - 1]) << "game " << n;
}

} // namespace
} // namespace kx
