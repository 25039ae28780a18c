// The folder layout: every path is AppPath followed by literal pieces and the
// game table, joined with the layout's separator, byte for byte.

#include "catalogue/Paths.h"

#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kx {
namespace {

// One expected layout. The program folder, the path style and the game number go in, and the four
// strings are what Layout must form from them. appPath ends with its separator, while gameFolder
// has none at its end.
struct GamePaths {
    const char* appPath;
    PathStyle style;
    int game;
    const char* gameFolder;
    const char* presenceMarker;
    const char* interpreterConfig;
    const char* dosboxConfig;
};

// The expected paths are written out whole instead of being joined from the game table, so a wrong
// name or separator cannot slip into both sides of the comparison. Folder and configuration share
// the game's name: game 1 has data\KX1v and _dosbox\KX1v.conf. The starting program differs
// between games, while RESOURCE.CFG is the same name in each folder.
const GamePaths gamePathRows[] = {
    // Windows program folder, every game.
    {R"(C:\Games\)", PathStyle::Windows, 1, R"(C:\Games\data\KX1v)",
     R"(C:\Games\data\KX1v\SCIDHUV.EXE)", R"(C:\Games\data\KX1v\RESOURCE.CFG)",
     R"(C:\Games\data\_dosbox\KX1v.conf)"},
    {R"(C:\Games\)", PathStyle::Windows, 2, R"(C:\Games\data\KX2)",
     R"(C:\Games\data\KX2\START.COM)", R"(C:\Games\data\KX2\RESOURCE.CFG)",
     R"(C:\Games\data\_dosbox\KX2.conf)"},
    {R"(C:\Games\)", PathStyle::Windows, 3, R"(C:\Games\data\KX3)", R"(C:\Games\data\KX3\SCIV.EXE)",
     R"(C:\Games\data\KX3\RESOURCE.CFG)", R"(C:\Games\data\_dosbox\KX3.conf)"},
    {R"(C:\Games\)", PathStyle::Windows, 4, R"(C:\Games\data\KX4)",
     R"(C:\Games\data\KX4\NEWSCIV.EXE)", R"(C:\Games\data\KX4\RESOURCE.CFG)",
     R"(C:\Games\data\_dosbox\KX4.conf)"},
    {R"(C:\Games\)", PathStyle::Windows, 5, R"(C:\Games\data\KX5)",
     R"(C:\Games\data\KX5\SIERRA.EXE)", R"(C:\Games\data\KX5\RESOURCE.CFG)",
     R"(C:\Games\data\_dosbox\KX5.conf)"},
    {R"(C:\Games\)", PathStyle::Windows, 6, R"(C:\Games\data\KX6)",
     R"(C:\Games\data\KX6\SIERRA.EXE)", R"(C:\Games\data\KX6\RESOURCE.CFG)",
     R"(C:\Games\data\_dosbox\KX6.conf)"},
    // A drive root: the drive with its backslash, nothing doubled.
    {R"(C:\)", PathStyle::Windows, 1, R"(C:\data\KX1v)", R"(C:\data\KX1v\SCIDHUV.EXE)",
     R"(C:\data\KX1v\RESOURCE.CFG)", R"(C:\data\_dosbox\KX1v.conf)"},
    // Blanks and letter case are kept as they stand.
    {R"(d:\Program Files\kx Launcher\)", PathStyle::Windows, 6,
     R"(d:\Program Files\kx Launcher\data\KX6)",
     R"(d:\Program Files\kx Launcher\data\KX6\SIERRA.EXE)",
     R"(d:\Program Files\kx Launcher\data\KX6\RESOURCE.CFG)",
     R"(d:\Program Files\kx Launcher\data\_dosbox\KX6.conf)"},
    // Linux program folders.
    {"/opt/kx/", PathStyle::Posix, 1, "/opt/kx/data/KX1v", "/opt/kx/data/KX1v/SCIDHUV.EXE",
     "/opt/kx/data/KX1v/RESOURCE.CFG", "/opt/kx/data/_dosbox/KX1v.conf"},
    {"/opt/kx/", PathStyle::Posix, 5, "/opt/kx/data/KX5", "/opt/kx/data/KX5/SIERRA.EXE",
     "/opt/kx/data/KX5/RESOURCE.CFG", "/opt/kx/data/_dosbox/KX5.conf"},
    {"/", PathStyle::Posix, 4, "/data/KX4", "/data/KX4/NEWSCIV.EXE", "/data/KX4/RESOURCE.CFG",
     "/data/_dosbox/KX4.conf"},
};

// Forms the paths as text only, so none of these folders has to exist. For "/" and game 4 the
// pieces are "/", "data", "/" and "KX4", which gives "/data/KX4" with no doubled separator at the
// root.
TEST(Layout, FormsEveryGamePathByteForByte) {
    for (const auto& row : gamePathRows) {
        SCOPED_TRACE(std::string(row.appPath) + " game " + std::to_string(row.game));
        // The style comes from the row and not from the system, so Windows and Linux rows are both
        // checked wherever the test runs.
        const Layout layout(row.appPath, row.style);
        // The program folder must come back unchanged, since the four paths below begin with it.
        EXPECT_EQ(layout.AppPath(), row.appPath);
        EXPECT_EQ(layout.gameFolder(row.game), row.gameFolder);
        EXPECT_EQ(layout.presenceMarker(row.game), row.presenceMarker);
        EXPECT_EQ(layout.interpreterConfig(row.game), row.interpreterConfig);
        EXPECT_EQ(layout.dosboxConfig(row.game), row.dosboxConfig);
    }
}

// The paths that do not depend on a game number. Both folders end with a separator, so that a name
// can be appended directly; startScript is a file and has none.
struct SharedPaths {
    const char* appPath;
    PathStyle style;
    const char* dataFolder;
    const char* dosboxFolder;
    const char* startScript;
};

// Covers an ordinary folder and a root in each style. At a root the separator of appPath already
// stands before "data", so "C:\" must give "C:\data\" and "/" must give "/data/".
TEST(Layout, FormsTheSharedFoldersAndTheStartScript) {
    const SharedPaths rows[] = {
        {R"(C:\Games\)", PathStyle::Windows, R"(C:\Games\data\)", R"(C:\Games\data\_dosbox\)",
         R"(C:\Games\data\_dosbox\rungam.bat)"},
        {R"(C:\)", PathStyle::Windows, R"(C:\data\)", R"(C:\data\_dosbox\)",
         R"(C:\data\_dosbox\rungam.bat)"},
        {"/home/user/KX Launcher/", PathStyle::Posix, "/home/user/KX Launcher/data/",
         "/home/user/KX Launcher/data/_dosbox/", "/home/user/KX Launcher/data/_dosbox/rungam.bat"},
        {"/", PathStyle::Posix, "/data/", "/data/_dosbox/", "/data/_dosbox/rungam.bat"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.appPath);
        const Layout layout(row.appPath, row.style);
        EXPECT_EQ(layout.style(), row.style);
        EXPECT_EQ(layout.dataFolder(), row.dataFolder);
        EXPECT_EQ(layout.dosboxFolder(), row.dosboxFolder);
        EXPECT_EQ(layout.startScript(), row.startScript);
    }
}

// The two parts put together give the path back in each row, with no separator lost or added. That
// includes a path ending in its separator, which has an empty name, and a bare name, which has an
// empty folder.
TEST(PathParts, SplitAfterTheLastSeparatorOrDriveColon) {
    struct Case {
        const char* path;
        PathStyle style;
        const char* folder;
        const char* name;
    };
    // The same text can split differently by style. "E:SCIV.EXE" gives "E:" and "SCIV.EXE" on
    // Windows, where the drive colon ends the folder part, but in Posix style the colon is an
    // ordinary character, so the folder is empty and the whole text is the name.
    const Case cases[] = {
        {"C:\\Games\\KX3\\SCIV.EXE", PathStyle::Windows, "C:\\Games\\KX3\\", "SCIV.EXE"},
        {"E:\\SCIV.EXE", PathStyle::Windows, "E:\\", "SCIV.EXE"},
        {"E:SCIV.EXE", PathStyle::Windows, "E:", "SCIV.EXE"},
        {"\\\\server\\share\\SIERRA.EXE", PathStyle::Windows, "\\\\server\\share\\", "SIERRA.EXE"},
        {"SCIV.EXE", PathStyle::Windows, "", "SCIV.EXE"},
        {"C:\\Games\\", PathStyle::Windows, "C:\\Games\\", ""},
        {"", PathStyle::Windows, "", ""},
        {"/media/cdrom/KX3/SCIV.EXE", PathStyle::Posix, "/media/cdrom/KX3/", "SCIV.EXE"},
        {"/SCIV.EXE", PathStyle::Posix, "/", "SCIV.EXE"},
        {"/mnt/E:/SCIV.EXE", PathStyle::Posix, "/mnt/E:/", "SCIV.EXE"},
        {"E:SCIV.EXE", PathStyle::Posix, "", "E:SCIV.EXE"},
        {"/home/kx/games/", PathStyle::Posix, "/home/kx/games/", ""},
    };
    for (const auto& c : cases) {
        // There is no trace in this loop, so both checks print the path themselves to identify the
        // failing row.
        EXPECT_EQ(folderPart(c.style, c.path), c.folder) << c.path;
        EXPECT_EQ(fileNamePart(c.style, c.path), c.name) << c.path;
    }
}

struct ExecutableRow {
    const char* executable;
    PathStyle style;
    const char* appPath;
};

// Works on the given text, so the executables need not exist. The separator must stay because
// Layout puts "data" straight after the program folder: "/kx-launcher" has to give "/", not an
// empty string.
TEST(AppPathFromExecutable, KeepsTheFolderWithItsTrailingSeparator) {
    const ExecutableRow rows[] = {
        {R"(C:\Games\kx.exe)", PathStyle::Windows, R"(C:\Games\)"},
        {R"(C:\kx.exe)", PathStyle::Windows, R"(C:\)"},
        {R"(D:\Program Files\KX Launcher 0.1\kx launcher.exe)", PathStyle::Windows,
         R"(D:\Program Files\KX Launcher 0.1\)"},
        {R"(\\server\share\kx\kx.exe)", PathStyle::Windows, R"(\\server\share\kx\)"},
        {"/opt/kx/kx-launcher", PathStyle::Posix, "/opt/kx/"},
        {"/kx-launcher", PathStyle::Posix, "/"},
        // On Linux a backslash and a colon are ordinary characters of a name.
        {R"(/opt/a\b/kx-launcher)", PathStyle::Posix, R"(/opt/a\b/)"},
        {"/opt/kx/kx:launcher", PathStyle::Posix, "/opt/kx/"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.executable);
        EXPECT_EQ(appPathFromExecutable(row.executable, row.style), row.appPath);
    }
}

// Unlike the tests above, this one asks the real system, so it compares against the platform's own
// separator and style instead of fixed strings.
TEST(AppPathFromExecutable, TheRunningProgramsLayoutIsTheFolderOfItsExecutable) {
    namespace fs = std::filesystem;
    // value() throws when no layout could be found, which fails the test here before anything
    // below uses it.
    const Layout layout = Layout::ofRunningProgram().value();
    const char separator = platform::separator();
    EXPECT_EQ(layout.separator(), separator);
    EXPECT_EQ(layout.style(), nativePathStyle());
    // Stops the test when the separator is missing, since the start script's expected path below
    // appends "data" directly to AppPath.
    ASSERT_TRUE(layout.AppPath().ends_with(separator)) << layout.AppPath();
    EXPECT_TRUE(platform::folderExists(layout.AppPath())) << layout.AppPath();
    EXPECT_EQ(layout.startScript(),
              layout.AppPath() + "data" + separator + "_dosbox" + separator + "rungam.bat");
    // Where the system names the running program's file, it is in that folder.
    if (layout.style() == PathStyle::Posix && fs::exists("/proc/self/exe")) {
        // canonical follows the link to the real file and parent_path drops the separator after
        // the folder; joining an empty name puts it back. "/a/b/test" becomes "/a/b" and then
        // "/a/b/", the form AppPath has.
        EXPECT_EQ(layout.AppPath(), (fs::canonical("/proc/self/exe").parent_path() / "").string());
    }
}

} // namespace
} // namespace kx
