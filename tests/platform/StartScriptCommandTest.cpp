// How both systems read the start script's two lines: the Linux runner the
// whole command, the Windows hand-over the program it watches for.

#include "platform/StartScriptCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx {
namespace {

using platform::parseStartScript;
using platform::startScriptProgram;

// Each accepted form must yield the folder without its quotes but with its last separator kept,
// and the second line split at runs of blanks. Quotes around the folder, the /d switch, the
// carriage returns and the last line end may each be missing.
TEST(ParseStartScript, ReadsTheFolderTheProgramAndItsArguments) {
    struct Case {
        const char* name;
        std::string text;
        std::string folder;
        std::vector<std::string> words; // the program, then its arguments
    };
    // In the quoted Windows folder the backslash before the closing quote belongs to the path and
    // does not escape the quote: "C:\...\_dosbox\" gives a folder ending in \_dosbox\. A bare
    // folder runs to the end of its line, so "/srv/my games/data/_dosbox/" keeps its blank.
    const Case cases[] = {
        {"written on Linux",
         "cd \"/home/kx/My Games & Co (1) 100%/data/_dosbox/\"\r\ndosbox -conf KX1v.conf\r\n",
         "/home/kx/My Games & Co (1) 100%/data/_dosbox/",
         {"dosbox", "-conf", "KX1v.conf"}},
        {"written on Windows",
         "cd /d \"C:\\Program Files (x86)\\KX & Co\\data\\_dosbox\\\"\r\ndosbox -conf KX6.conf\r\n",
         "C:\\Program Files (x86)\\KX & Co\\data\\_dosbox\\",
         {"dosbox", "-conf", "KX6.conf"}},
        {"bare folder, line feeds, no last line end",
         "cd /srv/kx/data/_dosbox/\ndosbox -conf KX2.conf",
         "/srv/kx/data/_dosbox/",
         {"dosbox", "-conf", "KX2.conf"}},
        {"bare folder with blanks",
         "cd /srv/my games/data/_dosbox/\r\ndosbox -conf KX3.conf\r\n",
         "/srv/my games/data/_dosbox/",
         {"dosbox", "-conf", "KX3.conf"}},
        {"bare Windows folder",
         "cd /d D:\\KX\\data\\_dosbox\\\r\ndosbox -conf KX4.conf\r\n",
         "D:\\KX\\data\\_dosbox\\",
         {"dosbox", "-conf", "KX4.conf"}},
        {"blanks between the words",
         "cd \"/kx/\"\r\n  dosbox   -conf  KX5.conf  \r\n",
         "/kx/",
         {"dosbox", "-conf", "KX5.conf"}},
        {"a program alone", "cd \"/kx/\"\r\ndosbox\r\n", "/kx/", {"dosbox"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto command = parseStartScript(c.text);
        // The lines below dereference the optional, so an empty one has to end the test here; the
        // cases after it are then not run.
        ASSERT_TRUE(command.has_value());
        EXPECT_EQ(command->folder, c.folder);
        // Joined into one list, a missing, extra or misplaced word fails a single comparison;
        // "dosbox" alone must give a list of one.
        std::vector<std::string> words{command->program};
        words.insert(words.end(), command->arguments.begin(), command->arguments.end());
        EXPECT_EQ(words, c.words);
    }
}

// A script that departs from the two lines gives an empty optional, not a partial command. A blank
// line counts as a line, before or between the two, and so does a third command. The folder must
// not be empty, its quote must be closed, and nothing such as "& calc" may follow that quote.
TEST(ParseStartScript, RejectsAnythingButTheTwoLines) {
    const char* const cases[] = {
        "",
        "cd \"/kx/\"\r\n",
        "dosbox -conf KX1v.conf\r\n",
        "cd \"/kx/\"\r\ndosbox -conf KX1v.conf\r\nrm -rf /\r\n",
        "cd \"/kx/\"\r\n\r\ndosbox -conf KX1v.conf\r\n",
        "\r\ncd \"/kx/\"\r\ndosbox -conf KX1v.conf\r\n",
        "cd \"/kx/\"\r\n\r\n",
        "cd \"/kx/\"\r\n   \r\n",
        "pushd \"/kx/\"\r\ndosbox\r\n",
        "cd\r\ndosbox\r\n",
        "cd \r\ndosbox\r\n",
        "cd \"\"\r\ndosbox\r\n",
        "cd \"/kx/\r\ndosbox\r\n",
        "cd \"/kx/\" & calc\r\ndosbox\r\n",
        "cd \"/kx/\" \"/other/\"\r\ndosbox\r\n",
        "cd /d \"C:\\kx\\\" && del *.*\r\ndosbox\r\n",
    };
    for (const char* text : cases)
        EXPECT_FALSE(parseStartScript(text).has_value()) << text;
}

// Looser than parseStartScript: the first line is not judged and lines after the second are
// ignored, so "whatever\ndosbox" still gives "dosbox". A second line that is missing or blank
// gives an empty string.
TEST(StartScriptProgram, IsTheFirstWordOfTheSecondLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"cd /d \"C:\\KX\\data\\_dosbox\\\"\r\ndosbox -conf KX1v.conf\r\n", "dosbox"},
        {"cd /d \"%~dp0\"\r\n   dosbox.exe   -conf KX2.conf", "dosbox.exe"},
        {"cd \"/kx/\"\r\ndosbox\r\nmore\r\n", "dosbox"},
        {"whatever\ndosbox", "dosbox"},
        {"cd \"/kx/\"\r\n", ""},
        {"cd \"/kx/\"\r\n   \r\n", ""},
        {"", ""},
    };
    for (const auto& [text, program] : cases)
        EXPECT_EQ(startScriptProgram(text), program) << text;
}

} // namespace
} // namespace kx
