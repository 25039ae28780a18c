// The Windows file system side of the platform layer, on real files, where
// Windows differs (attributes, short names, locks, letter case); what both
// systems promise alike is in PlatformContractTest.cpp.

#include "WindowsFiles.h"

#include "catalogue/Paths.h"
#include "common/Errors.h"
#include "platform/Platform.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kx::test {
namespace {

namespace fs = std::filesystem;
using platform::temporarySuffix;

class WindowsFilesTest : public ::testing::Test {
protected:
    // An empty name gives the folder itself with its trailing backslash, which the listing test
    // uses.
    std::string at(std::string_view name) const {
        return m_dir.withSeparator() + std::string(name);
    }
    // Tests pass names such as src\GAME.EXE without creating src first, so writeBytes has to make
    // the missing folder.
    void write(std::string_view name, std::string_view bytes) const {
        writeBytes(u8path(at(name)), bytes);
    }
    std::string read(std::string_view name) const { return readBytes(u8path(at(name))); }

    // Names of everything in the test's folder, temporary files included.
    std::vector<std::string> entries() const { return entriesOf(m_dir.path()); }

    FILETIME lastWriteTime(std::string_view name) const {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        EXPECT_TRUE(
            ::GetFileAttributesExW(toUtf16(at(name)).c_str(), GetFileExInfoStandard, &data));
        return data.ftLastWriteTime;
    }

    void setLastWriteTime(std::string_view name, int year) const {
        SYSTEMTIME time{};
        time.wYear = static_cast<WORD>(year);
        time.wMonth = 1;
        time.wDay = 1;
        FILETIME fileTime{};
        ASSERT_TRUE(::SystemTimeToFileTime(&time, &fileTime));
        HANDLE file = ::CreateFileW(toUtf16(at(name)).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(::SetFileTime(file, &fileTime, &fileTime, &fileTime));
        ::CloseHandle(file);
    }

    TempDir m_dir{"kx-windows"};
};

long long ticks(FILETIME time) {
    // A FILETIME is one count of 100 ns steps split into two 32-bit halves: high 1 and low 5 give
    // 4294967301. The high half is widened before the shift, since shifting a 32-bit value by 32
    // is undefined.
    return static_cast<long long>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                                  time.dwLowDateTime);
}

// Each failed call carries the text of the system's error code and names the
// file or folder it concerns: the source that could not be read, the target
// or folder that could not be made, the folder that could not be listed.
TEST_F(WindowsFilesTest, FailedCallsCarryTheTextOfTheSystemsErrorCodeAndTheirFile) {
    write("GAME.EXE", "game");
    ASSERT_TRUE(fs::create_directory(m_dir.path() / "sub"));

    struct Case {
        const char* what;
        std::function<void()> call;
        int code;
        const char* text;
        const char* file; // below the test's folder
    };
    const Case cases[] = {
        {"copy from a missing file", [&] { platform::copyFile(at("MISSING.EXE"), at("t")); }, 2,
         "File not found", "MISSING.EXE"},
        {"copy from a missing folder", [&] { platform::copyFile(at("gone\\GAME.EXE"), at("t")); },
         3, "Invalid filename", "gone\\GAME.EXE"},
        {"copy into a missing folder",
         [&] { platform::copyFile(at("GAME.EXE"), at("gone\\GAME.EXE")); }, 3, "Invalid filename",
         "gone\\GAME.EXE"},
        {"folder below a missing one", [&] { platform::createFolder(at("gone\\KX1v")); }, 3,
         "Invalid filename", "gone\\KX1v"},
        {"listing a missing folder", [&] { platform::listFiles(at("gone")); }, 3,
         "Invalid filename", "gone"},
        {"copy from a folder", [&] { platform::copyFile(at("sub"), at("t")); }, 5,
         "File access denied", "sub"},
        {"folder that exists", [&] { platform::createFolder(at("sub")); }, 183, "I/O error 183",
         "sub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const InOutError& error) {
            EXPECT_EQ(error.code(), c.code);
            EXPECT_STREQ(error.what(), c.text);
            EXPECT_EQ(error.file(), at(c.file));
        }
    }
    EXPECT_EQ(entries(), (std::vector<std::string>{"GAME.EXE", "sub"}));
}

// Whether this system reads through one handle bytes that another has
// locked (Windows refuses, Wine 8 reads them).
bool readsLockedBytes(const std::string& path) {
    HANDLE file =
        ::CreateFileW(toUtf16(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    char byte = 0;
    DWORD read = 0;
    const bool readable = ::ReadFile(file, &byte, 1, &read, nullptr) != 0;
    ::CloseHandle(file);
    return readable;
}

// Opens path as another program holds it while a copy runs.
HANDLE openHeld(const std::string& path, DWORD access, DWORD sharing) {
    HANDLE file =
        ::CreateFileW(toUtf16(path).c_str(), access, sharing, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << path;
    return file;
}

// A way a player's copy of a game fails.
struct CopyFailureCase {
    const char* name;
    // What brings the failure about; the handle it returns (if any) is held
    // until the copy has ended, as another program would hold it.
    std::function<HANDLE(const std::string& source, const std::string& target)> cause;
    int code;
    const char* text;
    bool namesSource;        // otherwise the target
    bool lockedRead = false; // a read of locked bytes, which Wine lets through
};
void PrintTo(const CopyFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class CopyFailure : public ::testing::TestWithParam<CopyFailureCase> {};

// Each way a copy fails, in the find command's copy of a folder (FolderCopy),
// on the third of five files: the error has the system's text and names the
// file; the files before it are copied, the failed target is as it was, and
// no temporary file is left.
TEST_P(CopyFailure, NamesItsFileAndKeepsTheTarget) {
    const CopyFailureCase& c = GetParam();
    TempDir dir{"kx-copy-fails"};
    const std::string source = dir.withSeparator() + "KX3 on CD\\";
    const std::string game = dir.withSeparator() + "KX3\\";
    for (const char* name : {"1", "2", "RESOURCE.CFG", "SCIV.EXE", "Z"})
        writeBytes(u8path(source + name), std::string(100'000, 'n'));
    writeBytes(u8path(game + "RESOURCE.CFG"), "old");
    HANDLE held = c.cause(source + "RESOURCE.CFG", game + "RESOURCE.CFG");
    if (c.lockedRead && readsLockedBytes(source + "RESOURCE.CFG")) {
        ::CloseHandle(held);
        GTEST_SKIP() << "this system reads bytes another program has locked";
    }

    platform::FolderCopy copy(source, game);
    std::string failed;
    for (const std::string& name : platform::listFiles(source)) {
        try {
            copy.copy(name);
        } catch (const InOutError& error) {
            EXPECT_EQ(error.code(), c.code);
            EXPECT_STREQ(error.what(), c.text);
            EXPECT_EQ(error.file(), (c.namesSource ? source : game) + "RESOURCE.CFG");
            failed = name;
            break;
        }
    }
    if (held != INVALID_HANDLE_VALUE)
        ::CloseHandle(held);
    setAttributes(game + "RESOURCE.CFG", FILE_ATTRIBUTE_NORMAL);

    EXPECT_EQ(failed, "RESOURCE.CFG");
    EXPECT_EQ(readBytes(u8path(game + "RESOURCE.CFG")), "old");
    EXPECT_EQ(platform::listFiles(game), (std::vector<std::string>{"1", "2", "RESOURCE.CFG"}));
    EXPECT_EQ(entriesOf(u8path(game)), (std::vector<std::string>{"1", "2", "RESOURCE.CFG"}));
}

INSTANTIATE_TEST_SUITE_P(
    EachWay, CopyFailure,
    ::testing::Values(CopyFailureCase{"TargetReadOnly",
                                      [](const std::string&, const std::string& target) {
                                          setAttributes(target, FILE_ATTRIBUTE_READONLY);
                                          return INVALID_HANDLE_VALUE;
                                      },
                                      5, "File access denied", false},
                      // As a running game holds its RESOURCE.CFG (the C library's fopen
                      // shares reading and writing, not removal).
                      CopyFailureCase{"TargetHeldOpen",
                                      [](const std::string&, const std::string& target) {
                                          return openHeld(target, GENERIC_READ | GENERIC_WRITE,
                                                          FILE_SHARE_READ | FILE_SHARE_WRITE);
                                      },
                                      5, "File access denied", false},
                      CopyFailureCase{"SourceHeldOpen",
                                      [](const std::string& source, const std::string&) {
                                          return openHeld(source, GENERIC_READ | GENERIC_WRITE, 0);
                                      },
                                      32, "I/O error 32", true},
                      // Opens, but its bytes cannot be read, as on a damaged CD: another
                      // program has locked them all.
                      CopyFailureCase{"SourceUnreadable",
                                      [](const std::string& source, const std::string&) {
                                          HANDLE file =
                                              openHeld(source, GENERIC_READ,
                                                       FILE_SHARE_READ | FILE_SHARE_WRITE);
                                          OVERLAPPED whole{};
                                          EXPECT_TRUE(::LockFileEx(file,
                                                                   LOCKFILE_EXCLUSIVE_LOCK |
                                                                       LOCKFILE_FAIL_IMMEDIATELY,
                                                                   0, MAXDWORD, MAXDWORD, &whole));
                                          return file;
                                      },
                                      33, "I/O error 33", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowsFilesTest, ListingKeepsReadOnlyFilesAndLeavesOutHiddenSystemFilesAndFolders) {
    for (const char* name :
         {"b.txt", "A.EXE", "readonly.dat", "hidden.dat", "system.dat", "é.txt", "sub\\inner.txt"})
        write(name, "x");
    setAttributes(at("readonly.dat"), FILE_ATTRIBUTE_READONLY);
    setAttributes(at("hidden.dat"), FILE_ATTRIBUTE_HIDDEN);
    setAttributes(at("system.dat"), FILE_ATTRIBUTE_SYSTEM);

    // The order counts, as vectors are compared. The two files with the hidden or system attribute
    // and the folder sub are missing from it, and the name outside ASCII comes back as UTF-8.
    const std::vector<std::string> expected{"A.EXE", "b.txt", "readonly.dat", "é.txt"};
    EXPECT_EQ(platform::listFiles(at("")), expected); // the folder with its trailing backslash
    EXPECT_EQ(platform::listFiles(m_dir.path().string()), expected);
    // The file inside sub shows up only when sub itself is listed, so a listing does not descend.
    EXPECT_TRUE(platform::listFiles(at("sub\\")) == std::vector<std::string>{"inner.txt"});
}

TEST_F(WindowsFilesTest, ACopyOfAReadOnlyHiddenOldFileIsAWritableFreshFile) {
    // The bytes run 0, 7, 14 up to 252 and then go on with 3. As 7 and 256 have no common factor,
    // each of the 256 byte values occurs.
    std::string bytes;
    for (int i = 0; bytes.size() < 2'500'000; ++i)
        bytes +=
            static_cast<char>(i * 7 % 256); // more than one buffer, zero bytes and CR LF among them
    write("src\\GAME.EXE", bytes);
    // Far enough in the past that a copy which took over the source's time would fail the check
    // below.
    setLastWriteTime("src\\GAME.EXE", 2001);
    setAttributes(at("src\\GAME.EXE"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    // Half a million bytes longer than the source, so a copy that wrote over it without shortening
    // it would leave a tail and compare unequal.
    write("game\\GAME.EXE", std::string(3'000'000, 'o')); // an older, longer copy is replaced
    FILETIME before{};
    ::GetSystemTimeAsFileTime(&before);

    platform::copyFile(at("src\\GAME.EXE"), at("game\\GAME.EXE"));

    // Compared inside EXPECT_TRUE, so a mismatch does not print 2.5 million binary bytes into the
    // log.
    EXPECT_TRUE(read("game\\GAME.EXE") == bytes);
    const DWORD attributes = attributesOf(at("game\\GAME.EXE"));
    EXPECT_EQ(
        attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), 0u);
    // Ticks are 100 ns each, so 20,000,000 of them are the 2 s. A file system may store times more
    // coarsely than the clock gives them, and a fresh file could otherwise look older than the
    // moment before the copy.
    EXPECT_GE(ticks(lastWriteTime("game\\GAME.EXE")), ticks(before) - 20'000'000); // 2 s of slack
    EXPECT_EQ(platform::listFiles(at("game")), std::vector<std::string>{"GAME.EXE"});
    EXPECT_FALSE(platform::fileExists(at("game\\GAME.EXE") + std::string(temporarySuffix)));
}

// A folder copy looks at the target folder once, before the first file, and
// keeps the attributes of each file it replaces, whatever the letter case of
// its name; a new file has none of those.
TEST_F(WindowsFilesTest, AFolderCopyKeepsTheAttributesOfTheFilesItReplaces) {
    write("src\\resource.cfg", "new");
    write("src\\SCIV.EXE", "program");
    write("game\\RESOURCE.CFG", "old");
    setAttributes(at("game\\RESOURCE.CFG"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);

    platform::FolderCopy copy(at("src"), at("game"));
    for (const std::string& name : platform::listFiles(at("src")))
        copy.copy(name);

    EXPECT_EQ(read("game\\RESOURCE.CFG"), "new");
    EXPECT_EQ(attributesOf(at("game\\RESOURCE.CFG")) & FILE_ATTRIBUTE_HIDDEN,
              DWORD(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(read("game\\SCIV.EXE"), "program");
    EXPECT_EQ(attributesOf(at("game\\SCIV.EXE")) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(platform::listFiles(at("game")), std::vector<std::string>{"SCIV.EXE"});
}

// Copying the game folder onto itself, however its path is spelled, leaves
// every file as it was, a read-only one included: each is its own target.
TEST_F(WindowsFilesTest, AFolderCopiedOntoItselfStaysAsItWas) {
    write("game\\SCIV.EXE", "program");
    write("game\\RESOURCE.CFG", "soundDrv=SNDBLAST.DRV");
    setAttributes(at("game\\RESOURCE.CFG"), FILE_ATTRIBUTE_READONLY);

    platform::FolderCopy copy(at("game\\..\\GAME\\"), at("game"));
    for (const std::string& name : platform::listFiles(at("game")))
        copy.copy(name);

    EXPECT_EQ(read("game\\SCIV.EXE"), "program");
    EXPECT_EQ(read("game\\RESOURCE.CFG"), "soundDrv=SNDBLAST.DRV");
    EXPECT_NE(attributesOf(at("game\\RESOURCE.CFG")) & FILE_ATTRIBUTE_READONLY, 0u);
    setAttributes(at("game\\RESOURCE.CFG"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(platform::listFiles(at("game")),
              (std::vector<std::string>{"RESOURCE.CFG", "SCIV.EXE"}));
}

TEST_F(WindowsFilesTest, AReadOnlyTargetIsRefusedAndStaysAsItWas) {
    write("src\\RESOURCE.CFG", "new");
    write("game\\RESOURCE.CFG", "old");
    setAttributes(at("game\\RESOURCE.CFG"), FILE_ATTRIBUTE_READONLY);

    try {
        platform::copyFile(at("src\\RESOURCE.CFG"), at("game\\RESOURCE.CFG"));
        ADD_FAILURE() << "copied over a read-only file";
    } catch (const InOutError& error) {
        EXPECT_EQ(error.code(), 5);
        EXPECT_STREQ(error.what(), "File access denied");
        EXPECT_EQ(error.file(), at("game\\RESOURCE.CFG"));
    }
    try {
        platform::writeTextFile(at("game\\RESOURCE.CFG"), "new");
        ADD_FAILURE() << "wrote over a read-only file";
    } catch (const FileCreateError& error) {
        EXPECT_EQ(error.what(), "Cannot create file " + at("game\\RESOURCE.CFG"));
    }

    EXPECT_EQ(read("game\\RESOURCE.CFG"), "old");
    EXPECT_NE(attributesOf(at("game\\RESOURCE.CFG")) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(entries(), (std::vector<std::string>{"game", "src"}));
    EXPECT_EQ(platform::listFiles(at("game")), std::vector<std::string>{"RESOURCE.CFG"});
}

// A rewrite keeps the attributes of the file it replaces; its temporary file
// has a short name of its own, so a 250-character name is written again and
// again; a temporary file that no writer holds goes at the cleanup, one that
// a writer holds open stays.
TEST_F(WindowsFilesTest, RewritesKeepAttributesAndUseShortTemporaryFilesOfTheirOwn) {
    write("KX2.conf", "old");
    setAttributes(at("KX2.conf"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    platform::writeTextFile(at("KX2.conf"), "new");
    EXPECT_EQ(read("KX2.conf"), "new");
    EXPECT_EQ(attributesOf(at("KX2.conf")) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE),
              DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));

    const std::string longName = std::string(246, 'N') + ".DAT";
    for (int round = 0; round < 3; ++round)
        platform::writeTextFile(at(longName), "round " + std::to_string(round));
    EXPECT_EQ(read(longName), "round 2");
    EXPECT_EQ(entries(), (std::vector<std::string>{"KX2.conf", longName}));

    write("kxabandoned.kxtmp", "cut short");
    write("kxheld.kxtmp", "being written");
    HANDLE held = ::CreateFileW(toUtf16(at("kxheld.kxtmp")).c_str(), GENERIC_WRITE | DELETE,
                                FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    platform::removeAbandonedTemporaryFile(at("kxabandoned.kxtmp"));
    platform::removeAbandonedTemporaryFile(at("kxheld.kxtmp"));
    ::CloseHandle(held);
    EXPECT_EQ(entries(), (std::vector<std::string>{"KX2.conf", longName, "kxheld.kxtmp"}));
}

// The file system tells letter case apart nowhere in a path (the rest of
// sameFile is in PlatformContractTest).
TEST_F(WindowsFilesTest, SameFileKnowsNoLetterCase) {
    write("game\\GAME.EXE", "x");
    write("other\\GAME.EXE", "x");
    EXPECT_TRUE(platform::sameFile(at("game\\GAME.EXE"), at("other\\..\\GAME\\game.exe")));
}

// Where the command interpreter looks for dosbox after "cd /d" into the
// DOSBox folder: there, then in each folder of PATH (double-quotes dropped, a
// relative one taken from the DOSBox folder), each time with the extensions
// of PATHEXT.
TEST(PlacesWithoutProgram, AreWhereTheCommandInterpreterLooks) {
    struct Case {
        const char* label;
        std::vector<std::string> files;                 // below the test's folder
        std::string path;                               // "@" stands for the test's folder
        std::string pathExt;                            // empty: not set
        std::optional<std::vector<std::string>> places; // "@" as in path
    };
    const Case cases[] = {
        {"in the DOSBox folder", {"_dosbox\\dosbox.exe"}, "", "", std::nullopt},
        {"nowhere",
         {"_dosbox\\readme.txt", "_dosbox\\dosbox", "other\\dosbox.exe\\inside"},
         "@other;bin;;.;\"@quoted dir\";@other",
         "",
         {{"@_dosbox\\", "@other", "@_dosbox\\bin", "@quoted dir"}}},
        {"on PATH in double-quotes",
         {"quoted dir\\dosbox.com"},
         "\"@quoted dir\"",
         "",
         std::nullopt},
        {"in a relative folder of PATH", {"_dosbox\\bin\\dosbox.bat"}, "bin", "", std::nullopt},
        {"with an extension PATHEXT lacks",
         {"_dosbox\\dosbox.exe"},
         "",
         ".COM;.BAT",
         {{"@_dosbox\\"}}},
        {"with an extension PATHEXT adds", {"_dosbox\\dosbox.pl"}, "", ".COM;.PL", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir{"kx-places"};
        for (const auto& file : c.files)
            writeBytes(u8path(dir.withSeparator() + file), "");
        const auto inDir = [&](std::string text) {
            const std::string folder = dir.withSeparator();
            for (std::size_t at = text.find('@'); at != std::string::npos;
                 at = text.find('@', at + folder.size()))
                text.replace(at, 1, folder);
            return text;
        };
        const ScopedVariable path("PATH", inDir(c.path));
        const ScopedVariable pathExt("PATHEXT", c.pathExt);
        std::optional<std::vector<std::string>> expected;
        if (c.places) {
            expected.emplace();
            for (const auto& place : *c.places)
                expected->push_back(inDir(place));
        }
        EXPECT_EQ(platform::placesWithoutProgram(inDir("@_dosbox\\"), "dosbox"), expected);
    }
}

TEST(WindowsProgramTest, AppPathIsTheFolderOfTheProgramWithItsBackslash) {
    // value throws when there is no layout, which fails the test at once.
    const Layout layout = Layout::ofRunningProgram().value();
    const std::string& appPath = layout.AppPath();
    ASSERT_FALSE(appPath.empty());
    // The lines below, like other users of the path, append a name to it directly, which works
    // only with the backslash at the end.
    EXPECT_EQ(appPath.back(), '\\');
    EXPECT_EQ(appPath.find('/'), std::string::npos);
    // Finding the test program there shows that this is the program's own folder and not merely
    // some existing one.
    EXPECT_TRUE(platform::fileExists(appPath + KX_TEST_PROGRAM));
    EXPECT_EQ(layout.startScript(), appPath + "data\\_dosbox\\rungam.bat");
}

} // namespace
} // namespace kx::test
