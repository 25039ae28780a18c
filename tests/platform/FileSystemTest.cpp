// The file operations of the POSIX platform layer on real files, where POSIX
// differs (access bits, owners, links, descriptors, unnamed files): reading
// and writing whole text files, and the error texts of byte-wise copying,
// each failure brought about for real. What both systems promise alike is in
// PlatformContractTest.cpp.

#include "common/Errors.h"
#include "platform/Platform.h"

#include "ChildProcess.h"
#include "Restrictions.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kx {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::writeBytes;

constexpr auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
// A folder that can be listed and entered but not written.
constexpr auto notWritable =
    readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

// Where a case runs: in the test program, or in a child changed for it.
enum class Context { Plain, Unprivileged, NoDescriptorFree, OneDescriptorFree, SmallFileLimit };

// How a copy is written: to an unnamed file where the file system has them,
// named straight from its descriptor or, where the system allows that to root
// only (before Linux 6.10), through /proc; where the file system has none, to
// a file with the temporary name.
enum class Writing { Unnamed, UnnamedThroughProc, NamedTemporary };

// Meant for a child process: giving up rights, descriptors or file size would otherwise hold for
// all the tests that follow. The argument of useUpDescriptors is the number left free. The limit
// of 1000 bytes lies below what the cases write, 4000 bytes for a text file and 3000 for a copy,
// so those writes stop part of the way.
bool prepare(Context context) {
    switch (context) {
    case Context::Plain:
        return true;
    case Context::Unprivileged:
        return test::becomeUnprivileged();
    case Context::NoDescriptorFree:
        return test::useUpDescriptors(0);
    case Context::OneDescriptorFree:
        return test::useUpDescriptors(1);
    case Context::SmallFileLimit:
        return test::limitFileSize(1000);
    }
    // Reached only with a value outside the enumeration; runIn then reports that the context was
    // not prepared.
    return false;
}

// Runs body in its context and returns what it returned.
std::string runIn(Context context, const std::function<std::string()>& body,
                  Writing writing = Writing::Unnamed) {
    // Nothing about the process has to change here, so the body runs in the test program itself.
    if (context == Context::Plain && writing == Writing::Unnamed)
        return body();
    // Only a string comes back from the child. A body therefore catches its own exceptions and
    // returns their text, and its effect on files is checked afterwards on disk.
    return test::inChild([&]() -> std::string {
        // A preparation that fails is returned as a text in brackets, which equals none of the
        // expected outcomes. The test then fails with the reason in view and cannot pass without
        // the restriction it is about.
        if (!prepare(context))
            return "(context not prepared)";
        if (writing == Writing::NamedTemporary && !test::refuseUnnamedFiles())
            return "(unnamed files not refused)";
        if (writing == Writing::UnnamedThroughProc && !test::refuseNamingFromDescriptors())
            return "(naming from descriptors not refused)";
        return body();
    });
}

// The names are parts of test names, so they have no blanks or signs. Unnamed leaves the switch by
// its break and gets the last return, as would a value outside the enumeration.
std::string writingName(Writing writing) {
    switch (writing) {
    case Writing::Unnamed:
        break;
    case Writing::UnnamedThroughProc:
        return "ThroughProc";
    case Writing::NamedTemporary:
        return "NamedTemporary";
    }
    return "Unnamed";
}
// Shared by the two copy suites: each row of the failure table and the test of a successful copy
// run once for each of the three ways.
const auto everyWriting =
    ::testing::Values(Writing::Unnamed, Writing::UnnamedThroughProc, Writing::NamedTemporary);

// A link to nothing is neither a file nor a folder, whatever it was meant for.
TEST(Exists, ALinkToNothingIsNeither) {
    test::TempDir tmp;
    // The target "gone" is never created, so the link itself is there while following it leads
    // nowhere.
    fs::create_symlink(tmp.path() / "gone", tmp.path() / "dangling");
    EXPECT_FALSE(platform::fileExists((tmp.path() / "dangling").string()));
    EXPECT_FALSE(platform::folderExists((tmp.path() / "dangling").string()));
}

// Both things do exist in the folder, so "missing" here is the answer to a refused look, and no
// error leaves the functions.
TEST(Exists, APathThatCannotBeExaminedCountsAsMissing) {
    test::TempDir tmp;
    writeBytes(tmp.path() / "locked" / "SCIV.EXE", "program");
    fs::create_directory(tmp.path() / "locked" / "KX3");
    // Done last: once the folder has no rights left, an ordinary user could no longer create
    // anything in it.
    fs::permissions(tmp.path() / "locked", fs::perms::none);
    const std::string locked = (tmp.path() / "locked").string();

    // Run without root's rights, because root passes over permission bits and would find both. The
    // two answers are turned into digits, first the file and then the folder, so "00" means that
    // neither counts as existing.
    EXPECT_EQ(runIn(Context::Unprivileged,
                    [&] {
                        return std::to_string(platform::fileExists(locked + "/SCIV.EXE")) +
                               std::to_string(platform::folderExists(locked + "/KX3"));
                    }),
              "00");
}

// A file its reader may not read (the others are in PlatformContractTest).
TEST(ReadTextFile, NamesTheFileItMayNotRead) {
    test::TempDir tmp;
    writeBytes(tmp.path() / "secret.conf", "[autoexec]");
    fs::permissions(tmp.path() / "secret.conf", fs::perms::none);
    const std::string path = (tmp.path() / "secret.conf").string();
    // Only FileOpenError is caught, so the type of the error is checked along with its text. If
    // the file could be read after all, the text "(no error)" makes the comparison fail.
    const std::string outcome = runIn(Context::Unprivileged, [&]() -> std::string {
        try {
            platform::readTextFile(path);
        } catch (const FileOpenError& e) {
            return e.what();
        }
        return "(no error)";
    });
    EXPECT_EQ(outcome, "Cannot open file " + path);
}

// What a failed write says: "Cannot create file <path>", that the folder does
// not allow replacing a file that may be written, or "Stream write error".
enum class WriteError { CannotCreate, FolderRefuses, StopsShort };

// The error box's lines for a file that may be written in a folder that does
// not allow replacing it: the system's text, then the reason.
std::string folderRefusal(const std::string& systemsText, const fs::path& file) {
    // The first line depends on the operation, "Cannot create file" with the path for a text file
    // and "File access denied" for a copy, so the caller passes it in. The second line is the same
    // for both.
    return systemsText + "\nПапка \"" + file.parent_path().string() +
           "\" не позволяет заменить файл \"" + file.filename().string() + "\"";
}

// A file that cannot be written keeps its old content, and nothing else is
// left in its folder.
struct WriteFailure {
    // Becomes part of the test's name: letters and digits only, and unique within the suite.
    const char* name;
    // Lays out the case in dir and returns the file to write.
    std::function<fs::path(const fs::path& dir)> prepare;
    Context context;
    WriteError error;
    // A path relative to the case's folder. It may name the file to be written or the folder
    // around it, and the two give different errors.
    const char* immutable = nullptr; // made immutable below dir, if any
};
void PrintTo(const WriteFailure& c, std::ostream* os) {
    *os << c.name;
}

class WriteTextFileFailure : public ::testing::TestWithParam<WriteFailure> {};

// The folder is laid out by the test program with its own rights, and only the write itself runs
// in the case's context. The old state is recorded before the write and compared after it,
// whatever the error was.
TEST_P(WriteTextFileFailure, KeepsTheOldFileAndLeavesNoTemporaryFile) {
    test::TempDir tmp;
    const fs::path target = GetParam().prepare(tmp.path());
    // False in the case of a new file. The check at the end then makes sure that the failed write
    // has not created it.
    const bool existed = fs::is_regular_file(target);
    const std::string before = readBytes(target);
    test::ImmutableFlag flag;
    std::string whyNot;
    // The flag is set only now because nothing could be laid out under it any more. Where it
    // cannot be set, the case is skipped with the reason given in whyNot.
    if (GetParam().immutable && !flag.set(tmp.path() / GetParam().immutable, whyNot))
        GTEST_SKIP() << whyNot;

    const std::string outcome = runIn(GetParam().context, [&]() -> std::string {
        try {
            // The 4000 bytes exceed the 1000 that SmallFileLimit allows, so that case fails in the
            // middle of writing. They also look nothing like the old content, so a partly replaced
            // file would show.
            platform::writeTextFile(target.string(), std::string(4000, 'n'));
        } catch (const Error& e) {
            // The lines of the error box are taken and not only what(), since a refusal by the
            // folder consists of two lines.
            return test::errorLines(e);
        }
        return "(no error)";
    });
    // Cleared before the checks and thus before the temporary folder is removed at the end: an
    // immutable file cannot be deleted, nor can one in an immutable folder.
    flag.clear();

    switch (GetParam().error) {
    case WriteError::CannotCreate:
        EXPECT_EQ(outcome, "Cannot create file " + target.string());
        break;
    case WriteError::FolderRefuses:
        EXPECT_EQ(outcome, folderRefusal("Cannot create file " + target.string(), target));
        break;
    case WriteError::StopsShort:
        EXPECT_EQ(outcome, "Stream write error");
        break;
    }
    EXPECT_EQ(fs::is_regular_file(target), existed);
    EXPECT_EQ(readBytes(target), before);
    // A write that stops short has already put bytes somewhere. An empty list shows that no
    // temporary file with those bytes is left in any folder of the case.
    EXPECT_EQ(test::temporaryFilesBelow(tmp.path()), std::vector<std::string>{});
}

// The common start of most cases: a folder with one short old file. Its signature is that of
// WriteFailure's prepare, so rows that need nothing more name it directly.
fs::path oldConfig(const fs::path& dir) {
    writeBytes(dir / "_dosbox" / "KX1v.conf", "old\r\n");
    return dir / "_dosbox" / "KX1v.conf";
}

// Which error comes depends on the file first. If the file itself is read-only or immutable, or
// does not exist yet, the text is "Cannot create file". If it exists and could be written, but its
// folder does not allow replacing it, the folder is named as the cause.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteTextFileFailure,
    ::testing::Values(WriteFailure{"ReadOnlyFile",
                                   [](const fs::path& dir) {
                                       const fs::path target = oldConfig(dir);
                                       // The case runs in the plain context, so the refusal has to
                                       // come even if the tests run as root, whom the mode alone
                                       // would not stop.
                                       fs::permissions(target, readOnly);
                                       return target;
                                   },
                                   Context::Plain, WriteError::CannotCreate},
                      WriteFailure{"ImmutableFile", oldConfig, Context::Plain,
                                   WriteError::CannotCreate, "_dosbox/KX1v.conf"},
                      WriteFailure{"ImmutableFolder", oldConfig, Context::Plain,
                                   WriteError::FolderRefuses, "_dosbox"},
                      WriteFailure{"FolderNotWritable",
                                   [](const fs::path& dir) {
                                       const fs::path target = oldConfig(dir);
                                       fs::permissions(dir / "_dosbox", notWritable);
                                       // The file is opened to everyone so that the unprivileged
                                       // child may write it. Only the folder then stands in the
                                       // way, and without this line the case would test a
                                       // read-only file once more.
                                       fs::permissions(target, fs::perms::all);
                                       return target;
                                   },
                                   Context::Unprivileged, WriteError::FolderRefuses},
                      WriteFailure{"NewFileInAFolderNotWritable",
                                   [](const fs::path& dir) {
                                       // The folder is created empty. With no file to replace, the
                                       // refusal is the plain one and speaks of creating.
                                       fs::create_directories(dir / "_dosbox");
                                       fs::permissions(dir / "_dosbox", notWritable);
                                       return dir / "_dosbox" / "KX1v.conf";
                                   },
                                   Context::Unprivileged, WriteError::CannotCreate},
                      WriteFailure{"WriteStopsShort", oldConfig, Context::SmallFileLimit,
                                   WriteError::StopsShort}),
    [](const auto& info) { return std::string(info.param.name); });

// The error of a failed byte-wise copy follows the system's error and names
// the file it concerns, and no temporary file is left behind.
enum class Concerns { Source, Target };
// One way for a copy to fail, with the text, the code and the file its error must carry.
struct CopyFailure {
    const char* name;
    // Lays out the case in dir: the source and the target of the copy.
    std::function<std::pair<fs::path, fs::path>(const fs::path& dir)> prepare;
    Context context;
    // Null selects the other kind of expectation: the two lines of the folder's refusal, which
    // carry no code, so the field below is then 0 and not looked at.
    const char* text; // with the system's code; none: the folder does not allow replacing
    int code;
    Concerns concerns = Concerns::Target; // the file the error names
    const char* immutable = nullptr;      // made immutable below dir, if any
};
void PrintTo(const CopyFailure& c, std::ostream* os) {
    *os << c.name;
}

// The parameter pairs a row with a way of writing, because the error must not depend on how the
// new file comes to its name.
class CopyFileFailure : public ::testing::TestWithParam<std::tuple<CopyFailure, Writing>> {};

// The error is flattened to one string for the way back from the child: text, code in brackets,
// file. With ENOENT as 2 on Linux, a missing source gives "File not found (2) " and the path of
// the source.
TEST_P(CopyFileFailure, GivesTheTextOfTheSystemsError) {
    const auto& [row, writing] = GetParam();
    test::TempDir tmp;
    // Named paths, not a structured binding: lambdas below capture them.
    const auto paths = row.prepare(tmp.path());
    const fs::path& source = paths.first;
    const fs::path& target = paths.second;
    // The old target is recorded before the copy. In some rows it is missing or a folder, and then
    // this is false and has to stay false.
    const bool existed = fs::is_regular_file(target);
    const std::string before = readBytes(target);
    test::ImmutableFlag flag;
    std::string whyNot;
    if (row.immutable && !flag.set(tmp.path() / row.immutable, whyNot))
        GTEST_SKIP() << whyNot;

    const std::string outcome = runIn(
        row.context,
        [&]() -> std::string {
            try {
                platform::copyFile(source.string(), target.string());
            } catch (const InOutError& e) {
                test::restoreDescriptorLimit(); // the copy has failed; now report it
                // The code is checked besides the text because one text can belong to several
                // codes: "Invalid filename" comes with ENOENT and with ENOTDIR.
                return std::string(e.what()) + " (" + std::to_string(e.code()) + ") " + e.file();
            } catch (const ReplaceRefusedError& e) {
                // The folder's refusal is an error of its own type, so it gets a handler of its
                // own and is reported by its lines alone.
                return test::errorLines(e);
            }
            return "(no error)";
        },
        writing);
    // As in the test of writing: with the flag still set, the temporary folder could not be
    // removed.
    flag.clear();

    // A copy has two paths, and the user needs the right one. A mistake in which of them is named
    // would pass unnoticed if only the text were compared.
    const fs::path& concerned = row.concerns == Concerns::Source ? source : target;
    // A row with a text expects the three parts put together as above; one without expects the
    // refusal, which concerns the target whatever the row's concerns field says.
    EXPECT_EQ(outcome, row.text ? std::string(row.text) + " (" + std::to_string(row.code) + ") " +
                                      concerned.string()
                                : folderRefusal("File access denied", target));
    EXPECT_EQ(fs::is_regular_file(target), existed);
    EXPECT_EQ(readBytes(target), before);
    EXPECT_EQ(test::temporaryFilesBelow(tmp.path()), std::vector<std::string>{});
}

// A source file with content and a game folder that holds an older copy.
std::pair<fs::path, fs::path> gameCopy(const fs::path& dir) {
    // 3000 bytes are more than the 1000 that SmallFileLimit allows, so a copy under that limit
    // fails while writing. The old target is three other bytes, so even a partly written one would
    // be noticed.
    writeBytes(dir / "source" / "SCIV.EXE", std::string(3000, 's'));
    writeBytes(dir / "KX3" / "SCIV.EXE", "old");
    return {dir / "source" / "SCIV.EXE", dir / "KX3" / "SCIV.EXE"};
}

// The text follows more than the code. ENOENT gives "File not found" when only the source file is
// missing, but "Invalid filename" when a folder on the way is. ENOTDIR, a path leading through a
// file, gives "Invalid filename" too, and EACCES gives "File access denied". EIO, EISDIR and EFBIG
// have no wording of their own here and appear as "I/O error" with the number, 5, 21 and 27 on
// Linux.
INSTANTIATE_TEST_SUITE_P(Cases, CopyFileFailure,
                         ::testing::Combine(
                             ::testing::Values(CopyFailure{"SourceFileMissing",
                                                           [](const fs::path& dir) {
                                                               auto paths = gameCopy(dir);
                                                               // Only the file goes and its folder stays, which
                                                               // sets this row apart from the next one.
                                                               fs::remove(paths.first);
                                                               return paths;
                                                           },
                                                           Context::Plain, "File not found", ENOENT,
                                                           Concerns::Source},
                                               CopyFailure{"SourceFolderMissing",
                                                           [](const fs::path& dir) {
                                                               auto paths = gameCopy(dir);
                                                               // The folder goes with all it holds. The code is
                                                               // still ENOENT, yet the text has to be the one for a
                                                               // bad path.
                                                               fs::remove_all(dir / "source");
                                                               return paths;
                                                           },
                                                           Context::Plain, "Invalid filename",
                                                           ENOENT, Concerns::Source},
                                               CopyFailure{"GameFolderMissing",
                                                           [](const fs::path& dir) {
                                                               auto paths = gameCopy(dir);
                                                               fs::remove_all(dir / "KX3");
                                                               return paths;
                                                           },
                                                           Context::Plain, "Invalid filename",
                                                           ENOENT},
                                               CopyFailure{"SourcePathThroughAFile",
                                                           [](const fs::path& dir) {
                                                               auto paths = gameCopy(dir);
                                                               // SCIV.EXE is a file, so a path that goes on below
                                                               // it cannot be resolved and the system answers
                                                               // ENOTDIR and not ENOENT.
                                                               return std::pair(paths.first /
                                                                                    "inner",
                                                                                paths.second);
                                                           },
                                                           Context::Plain, "Invalid filename",
                                                           ENOTDIR, Concerns::Source},
                                               CopyFailure{
                                                   "TargetPathThroughAFile",
                                                   [](const fs::path& dir) {
                                                       auto paths = gameCopy(dir);
                                                       // The same on the other side: the old copy serves as
                                                       // a folder on the way, and the error names the
                                                       // target.
                                                       return std::pair(paths.first,
                                                                        paths.second / "inner");
                                                   },
                                                   Context::Plain, "Invalid filename", ENOTDIR},
                                               CopyFailure{"SourceUnreadable",
                                                           [](const fs::path& dir) {
                                                               auto paths = gameCopy(dir);
                                                               // With no rights left the file is there but cannot
                                                               // be opened. The row needs the unprivileged context,
                                                               // as root could still read it.
                                                               fs::permissions(paths.first,
                                                                               fs::perms::none);
                                                               return paths;
                                                           },
                                                           Context::Unprivileged,
                                                           "File access denied", EACCES,
                                                           Concerns::Source},
                                               // A file that opens but whose bytes cannot be
                                               // read, as a damaged disk's: the memory of the
                                               // copying process, read where nothing is mapped.
                                               CopyFailure{"SourceReadFails",
                                                           [](const fs::path& dir) {
                                                               auto paths = gameCopy(dir);
                                                               fs::remove(paths.first);
                                                               // "self" means whichever process opens the link, so
                                                               // it works in the test program and in a child alike.
                                                               // The opening succeeds and the error comes only with
                                                               // the reading, so the copy has to clean up after a
                                                               // start that went well.
                                                               fs::create_symlink("/proc/self/mem",
                                                                                  paths.first);
                                                               return paths;
                                                           },
                                                           Context::Plain, "I/O error 5", EIO,
                                                           Concerns::Source},
                                               CopyFailure{"GameFolderNotWritable",
                                                           [](const fs::path& dir) {
                                                               auto paths = gameCopy(dir);
                                                               // Everyone may write the old copy, so the closed
                                                               // folder is the only obstacle and the longer refusal
                                                               // is expected.
                                                               fs::permissions(paths.second,
                                                                               fs::perms::all);
                                                               fs::permissions(dir / "KX3",
                                                                               notWritable);
                                                               return paths;
                                                           },
                                                           Context::Unprivileged, nullptr, 0},
                                               CopyFailure{"NewFileInAGameFolderNotWritable",
                                                           [](const fs::path& dir) {
                                                               auto paths = gameCopy(dir);
                                                               // Removed while the folder can still be written:
                                                               // taking a file out needs the folder's write bit,
                                                               // which the next step clears. With no old copy to
                                                               // replace, the plain text and code are expected.
                                                               fs::remove(paths.second);
                                                               fs::permissions(dir / "KX3",
                                                                               notWritable);
                                                               return paths;
                                                           },
                                                           Context::Unprivileged,
                                                           "File access denied", EACCES},
                                               // Read-only by its mode, which root may write: still
                                               // refused.
                                               CopyFailure{"ReadOnlyTarget",
                                                           [](const fs::path& dir) {
                                                               auto paths = gameCopy(dir);
                                                               fs::permissions(paths.second,
                                                                               readOnly);
                                                               return paths;
                                                           },
                                                           Context::Plain, "File access denied",
                                                           EACCES},
                                               CopyFailure{"ImmutableTarget", gameCopy,
                                                           Context::Plain, "File access denied",
                                                           EACCES, Concerns::Target,
                                                           "KX3/SCIV.EXE"},
                                               CopyFailure{"ImmutableGameFolder", gameCopy,
                                                           Context::Plain, nullptr, 0,
                                                           Concerns::Target, "KX3"},
                                               CopyFailure{"NoDescriptorForTheSource", gameCopy,
                                                           Context::NoDescriptorFree,
                                                           "Too many open files", EMFILE,
                                                           Concerns::Source},
                                               // The one descriptor goes to the target's
                                               // folder, opened first: the source's opening
                                               // is refused, and named.
                                               CopyFailure{"NoDescriptorForTheTarget", gameCopy,
                                                           Context::OneDescriptorFree,
                                                           "Too many open files", EMFILE,
                                                           Concerns::Source},
                                               CopyFailure{"TargetIsAFolder",
                                                           [](const fs::path& dir) {
                                                               auto paths = gameCopy(dir);
                                                               // The file makes room for a folder of the same name,
                                                               // which must not be replaced by a file.
                                                               fs::remove(paths.second);
                                                               fs::create_directory(paths.second);
                                                               return paths;
                                                           },
                                                           Context::Plain, "I/O error 21", EISDIR},
                                               CopyFailure{"SourceIsAFolder",
                                                           [](const fs::path& dir) {
                                                               auto paths = gameCopy(dir);
                                                               // The source is the folder itself and the target
                                                               // stays an ordinary file, so the same code as in the
                                                               // row before has to name the other path.
                                                               return std::pair(dir / "source",
                                                                                paths.second);
                                                           },
                                                           Context::Plain, "I/O error 21", EISDIR,
                                                           Concerns::Source},
                                               CopyFailure{"TargetTooLarge", gameCopy,
                                                           Context::SmallFileLimit, "I/O error 27",
                                                           EFBIG}),
                             everyWriting),
                         [](const auto& info) {
                             // Builds the test's name from the row and the way of writing. The
                             // plain way adds nothing, so there are "SourceFileMissing",
                             // "SourceFileMissing_ThroughProc" and
                             // "SourceFileMissing_NamedTemporary".
                             const Writing writing = std::get<1>(info.param);
                             return std::get<0>(info.param).name +
                                    (writing == Writing::Unnamed ? "" : "_" + writingName(writing));
                         });

class CopyFile : public ::testing::TestWithParam<Writing> {};

// Three files cover three cases at once: a large one over an old copy, an empty one over a file
// with content, and one that has no copy yet.
TEST_P(CopyFile, GivesAWholeFreshCopyAndReplacesAnOldOne) {
    test::TempDir tmp;
    // 7 MiB and 5 bytes, 7340037 in all. The odd remainder means that the size is no multiple of a
    // usual block size, so a copy that loses its last short piece would be found out.
    const std::string big(7 * 1024 * 1024 + 5, 'b');
    writeBytes(tmp.path() / "source" / "SCIV.EXE", big);
    writeBytes(tmp.path() / "source" / "EMPTY", "");
    writeBytes(tmp.path() / "KX3" / "SCIV.EXE", "an old copy that is longer than nothing");
    // The old content has to be gone afterwards. A copy that does nothing when there are no bytes
    // to write would leave it in place.
    writeBytes(tmp.path() / "KX3" / "EMPTY", "not empty before");
    writeBytes(tmp.path() / "source" / "NEW.DAT", "new");
    const auto copy = [&](const char* name) {
        platform::copyFile((tmp.path() / "source" / name).string(),
                           (tmp.path() / "KX3" / name).string());
    };

    // The context is plain, but for the two ways other than Unnamed runIn still uses a child, in
    // which the system's calls are refused as needed. The files are on disk either way, so the
    // test program can check them afterwards.
    EXPECT_EQ(runIn(
                  Context::Plain,
                  [&]() -> std::string {
                      try {
                          // The first failure ends the loop and its text becomes the outcome, so
                          // the files after it are not copied and the checks below fail as well.
                          for (const char* name : {"SCIV.EXE", "EMPTY", "NEW.DAT"})
                              copy(name);
                      } catch (const Error& e) {
                          return e.what();
                      }
                      return "(no error)";
                  },
                  GetParam()),
              "(no error)");

    EXPECT_EQ(readBytes(tmp.path() / "KX3" / "SCIV.EXE"), big);
    // Whether the file is there is checked apart from its content, as an empty target must be a
    // real file and not a missing one.
    EXPECT_TRUE(fs::is_regular_file(tmp.path() / "KX3" / "EMPTY"));
    EXPECT_EQ(readBytes(tmp.path() / "KX3" / "EMPTY"), "");
    EXPECT_EQ(readBytes(tmp.path() / "KX3" / "NEW.DAT"), "new");
    // Success must leave nothing behind either. This matters most for NamedTemporary, where the
    // new file has a temporary name in a folder until it is complete.
    EXPECT_EQ(test::temporaryFilesBelow(tmp.path()), std::vector<std::string>{});
}

// Here the way of writing is the whole name, so the plain one is spelt out as "Unnamed": a test's
// name must not be empty.
INSTANTIATE_TEST_SUITE_P(Ways, CopyFile, everyWriting,
                         [](const auto& info) { return writingName(info.param); });

} // namespace
} // namespace kx
