// The line list: reading any line ends from a real file, writing CR LF after
// every line, whole-line lookup, and the bounds of removal and insertion.

#include "launch/LineList.h"

#include "common/Errors.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;
using Lines = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so every test starts with its own temporary
// folder and no files from another one.
class LineListFile : public ::testing::Test {
protected:
    // Only puts the path together; the tests create the file or folder themselves, or leave it out
    // to get an error.
    std::string file(const char* name = "list.txt") const { return (dir.path() / name).string(); }

    TempDir dir{"kx-linelist"};
};

struct ReadRow {
    const char* name;
    std::string bytes;
    Lines lines;
};

TEST_F(LineListFile, ReadingSplitsAtEveryKindOfLineEnd) {
    // CR LF counts as one line end, but LF CR as two: in "a\n\rb\n\r" the LF ends "a", the CR ends
    // an empty line, and the same happens after "b". A line end closes a line and does not open
    // another, so "a\r\nb\r\n" gives two lines, not three, while text after the last line end is
    // still a line.
    const ReadRow rows[] = {
        {"empty file", "", {}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF", "a\nb\n", {"a", "b"}},
        {"CR", "a\rb\r", {"a", "b"}},
        {"LF CR is two line ends", "a\n\rb\n\r", {"a", "", "b", ""}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"no line end after the last line", "a\r\nlast", {"a", "last"}},
        {"only a line end", "\r\n", {""}},
        {"empty lines", "\n\n\r\n\r", {"", "", "", ""}},
        {"bytes as they are",
         " \tx = 1 \t\r\n\xC8\xE3\xF0\xFB\xFF\x1A\r\n",
         {" \tx = 1 \t", "\xC8\xE3\xF0\xFB\xFF\x1A"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeBytes(file(), row.bytes);
        LineList list;
        // The list starts with a line of its own to show that loading replaces the contents and
        // does not append to them.
        list.add("left over from before");
        list.loadFromFile(file());
        EXPECT_EQ(list.lines(), row.lines);
    }
}

struct WriteRow {
    const char* name;
    Lines lines;
    std::string bytes;
};

TEST_F(LineListFile, WritingPutsCrLfAfterEveryLine) {
    // An empty list and a list of one empty line differ on disk: no bytes against a single CR LF.
    // Blanks around a line, as in " c: ", are written unchanged.
    const WriteRow rows[] = {
        {"empty list", {}, ""},
        {"one empty line", {""}, "\r\n"},
        {"lines", {"[autoexec]", "", " c: "}, "[autoexec]\r\n\r\n c: \r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The file held more before: nothing of it stays.
        writeBytes(file(), std::string(1000, 'x'));
        LineList list;
        for (const auto& line : row.lines)
            list.add(line);
        list.saveToFile(file());
        EXPECT_EQ(readBytes(file()), row.bytes);
    }
}

TEST_F(LineListFile, ARoundTripTurnsEveryLineEndIntoCrLf) {
    // The LF CR after "three" reads as two line ends, so an empty line appears between "three" and
    // "four" in the result. "four" has no line end here but gains one on saving.
    writeBytes(file(), "one\ntwo\rthree\n\rfour");
    LineList list;
    list.loadFromFile(file());
    list.saveToFile(file());
    EXPECT_EQ(readBytes(file()), "one\r\ntwo\r\nthree\r\n\r\nfour\r\n");
}

TEST_F(LineListFile, FileErrorsNameThePathAsGiven) {
    LineList list;
    const std::string missing = file("missing.txt");
    try {
        list.loadFromFile(missing);
        // Reached only when loading did not throw; FAIL also leaves the test, so the later checks
        // don't run.
        FAIL() << "no error";
    } catch (const FileOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + missing);
    }
    // A folder can be neither read nor replaced as a text file.
    const std::string folder = file("folder");
    std::filesystem::create_directory(folder);
    try {
        list.loadFromFile(folder);
        FAIL() << "no error";
    } catch (const FileOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + folder);
    }
    list.add("x");
    try {
        list.saveToFile(folder);
        FAIL() << "no error";
    } catch (const FileCreateError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + folder);
    }
    // The failed save must leave the folder in place and put nothing inside it.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

struct LookupRow {
    Lines lines;
    const char* text;
    int position;
};

TEST(LineList, LookupFindsTheFirstWholeLineWithLetterCaseIgnored) {
    // Near misses come before the real match: position 1 has a trailing blank, 2 a leading one and
    // 3 an extra letter, so "[autoexec]" is found at 4 through its other letter case. The exact
    // spelling at 6 loses because the first match wins. An empty text matches only the empty line
    // at 5, and -1 means not found.
    const Lines config = {"[sdl]", "[autoexec] ", " [autoexec]", "[autoexec]x", "[AutoExec]",
                          "",      "[autoexec]"};
    const LookupRow rows[] = {
        {config, "[autoexec]", 4},  {config, "[AUTOEXEC]", 4}, {config, "[SDL]", 0},
        {config, "[autoexec] ", 1}, {config, "", 5},           {config, "autoexec", -1},
        {config, "[sdl", -1},       {{}, "[autoexec]", -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        LineList list;
        for (const auto& line : row.lines)
            list.add(line);
        EXPECT_EQ(list.indexOf(row.text), row.position);
    }
}

enum class Edit { Remove, Insert };

// A null message marks an edit that must succeed. The list is compared with the expected lines in
// both cases, so rows that fail carry the unchanged "a", "b", "c".
struct EditRow {
    Edit edit;
    int position;
    Lines after;         // when the edit succeeds
    const char* message; // when it fails
};

TEST(LineList, RemovalAndInsertionStayWithinTheList) {
    const Lines abc = {"a", "b", "c"};
    // With three lines, removal takes positions 0 to 2, while insertion also takes 3, which
    // appends. The error text repeats the position asked for, negative ones included.
    const EditRow rows[] = {
        {Edit::Remove, 0, {"b", "c"}, nullptr},
        {Edit::Remove, 2, {"a", "b"}, nullptr},
        {Edit::Remove, 3, abc, "List index out of bounds (3)"},
        {Edit::Remove, -1, abc, "List index out of bounds (-1)"},
        {Edit::Remove, 1000000, abc, "List index out of bounds (1000000)"},
        {Edit::Insert, 0, {"new", "a", "b", "c"}, nullptr},
        {Edit::Insert, 2, {"a", "b", "new", "c"}, nullptr},
        {Edit::Insert, 3, {"a", "b", "c", "new"}, nullptr},
        {Edit::Insert, 4, abc, "List index out of bounds (4)"},
        {Edit::Insert, -1, abc, "List index out of bounds (-1)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE((row.edit == Edit::Remove ? "remove " : "insert ") +
                     std::to_string(row.position));
        LineList list;
        for (const auto& line : abc)
            list.add(line);
        try {
            if (row.edit == Edit::Remove)
                list.remove(row.position);
            else
                list.insert(row.position, "new");
            EXPECT_EQ(row.message, nullptr) << "no error";
        } catch (const ListIndexError& e) {
            // If an edit throws where none was expected, the message is null and must not be
            // turned into a string; comparing with "no error" fails the row and shows the actual
            // text.
            EXPECT_EQ(std::string(e.what()), row.message ? row.message : "no error");
        }
        // Placed after the try block so that it also checks that a refused edit left the list
        // untouched.
        EXPECT_EQ(list.lines(), row.after);
    }
}

// At size 0 the two ranges differ most: no position can be removed, and 0 is the only one open to
// insertion. The final check also shows that the two refused calls added nothing.
TEST(LineList, AnEmptyListTakesOnlyAnInsertionAtZero) {
    LineList list;
    EXPECT_THROW(list.remove(0), ListIndexError);
    EXPECT_THROW(list.insert(1, "x"), ListIndexError);
    list.insert(0, "x");
    EXPECT_EQ(list.lines(), Lines{"x"});
}

} // namespace
} // namespace kx
