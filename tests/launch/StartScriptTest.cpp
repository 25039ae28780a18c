// The start script: a line that changes into the DOSBox folder and a line that
// starts DOSBox with the game's configuration, CR LF after each.

#include "launch/StartScript.h"
#include "catalogue/Paths.h"

#include <gtest/gtest.h>

#include <string>

namespace kx {
namespace {

// The text is compared byte by byte, so both line ends belong to it.
struct ScriptRow {
    const char* appPath;
    PathStyle style;
    int game;
    std::string text;
};

// "cd /d" is used because plain "cd" in the Windows command interpreter does not change the drive.
// The quotes keep blanks and "&" from splitting the line. They do not stop variables from being
// replaced: in a script "%PATH%" would turn into the variable's value, while "%%PATH%%" comes out
// as the folder's real name.
TEST(StartScript, WindowsFormChangesDriveAndFolderWithTheFolderQuoted) {
    const ScriptRow rows[] = {
        {R"(C:\Games\)", PathStyle::Windows, 1,
         "cd /d \"C:\\Games\\data\\_dosbox\\\"\r\ndosbox -conf KX1v.conf\r\n"},
        {R"(C:\Games\)", PathStyle::Windows, 2,
         "cd /d \"C:\\Games\\data\\_dosbox\\\"\r\ndosbox -conf KX2.conf\r\n"},
        {R"(C:\Games\)", PathStyle::Windows, 3,
         "cd /d \"C:\\Games\\data\\_dosbox\\\"\r\ndosbox -conf KX3.conf\r\n"},
        {R"(C:\Games\)", PathStyle::Windows, 4,
         "cd /d \"C:\\Games\\data\\_dosbox\\\"\r\ndosbox -conf KX4.conf\r\n"},
        {R"(C:\Games\)", PathStyle::Windows, 5,
         "cd /d \"C:\\Games\\data\\_dosbox\\\"\r\ndosbox -conf KX5.conf\r\n"},
        {R"(C:\Games\)", PathStyle::Windows, 6,
         "cd /d \"C:\\Games\\data\\_dosbox\\\"\r\ndosbox -conf KX6.conf\r\n"},
        {R"(C:\)", PathStyle::Windows, 1,
         "cd /d \"C:\\data\\_dosbox\\\"\r\ndosbox -conf KX1v.conf\r\n"},
        // Inside the quotes only "%" needs doubling; & ^ ( ) and blanks stay.
        {R"(D:\KX & Co (100%) ^x^\)", PathStyle::Windows, 4,
         "cd /d \"D:\\KX & Co (100%%) ^x^\\data\\_dosbox\\\"\r\ndosbox -conf KX4.conf\r\n"},
        {R"(C:\%PATH%\)", PathStyle::Windows, 6,
         "cd /d \"C:\\%%PATH%%\\data\\_dosbox\\\"\r\ndosbox -conf KX6.conf\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.appPath) + " game " + std::to_string(row.game));
        // The row's style goes to both the layout and the script, so both forms are checked
        // whichever system runs the tests.
        EXPECT_EQ(
            startScriptText(row.style, Layout(row.appPath, row.style).dosboxFolder(), row.game),
            row.text);
    }
}

// The POSIX form has no "/d", as there are no drives, but it keeps the CR LF after each line. With
// "/" as the program folder the path is "/data/_dosbox/", with a single slash in front.
TEST(StartScript, LinuxFormChangesFolderWithTheFolderQuoted) {
    const ScriptRow rows[] = {
        {"/opt/kx/", PathStyle::Posix, 1,
         "cd \"/opt/kx/data/_dosbox/\"\r\ndosbox -conf KX1v.conf\r\n"},
        {"/opt/kx/", PathStyle::Posix, 6,
         "cd \"/opt/kx/data/_dosbox/\"\r\ndosbox -conf KX6.conf\r\n"},
        {"/", PathStyle::Posix, 3, "cd \"/data/_dosbox/\"\r\ndosbox -conf KX3.conf\r\n"},
        // Nothing is doubled: no command interpreter reads this line on Linux.
        {"/home/u/KX & Co (100%)/", PathStyle::Posix, 2,
         "cd \"/home/u/KX & Co (100%)/data/_dosbox/\"\r\ndosbox -conf KX2.conf\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.appPath) + " game " + std::to_string(row.game));
        EXPECT_EQ(
            startScriptText(row.style, Layout(row.appPath, row.style).dosboxFolder(), row.game),
            row.text);
    }
}

} // namespace
} // namespace kx
