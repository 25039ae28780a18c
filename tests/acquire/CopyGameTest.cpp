// The copy engine on real files of a POSIX file system: what is listed, what
// arrives in the game folder, and what stays when a copy fails.

#include "acquire/CopyGame.h"
#include "catalogue/Paths.h"
#include "common/Errors.h"
#include "platform/Platform.h"

#include "Restrictions.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace kx {
namespace {

namespace fs = std::filesystem;
using namespace test; // the folders, files and error texts of the test helpers

ino_t inodeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}

std::string allByteValues() {
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    return bytes;
}

// A program folder with data/ and the (empty) game folder of game 1, and a
// source folder elsewhere.
class CopyGameTest : public ::testing::Test {
protected:
    static constexpr int n = 1; // KX1v, SCIDHUV.EXE

    void SetUp() override {
        fs::create_directories(game);
        fs::create_directories(source);
    }

    // Lists from, then copies what was listed, recording the percentages.
    void copyFrom(const std::string& from) {
        copyGame(from, listSourceFiles(from), layout, n, [&](int p) { percents.push_back(p); });
    }
    std::string sourceFolder() const { return (source / "").string(); }

    test::TempDir tmp{"kx-copy"};
    Layout layout{tmp.withSeparator(), kx::PathStyle::Posix};
    fs::path game = layout.gameFolder(n);
    fs::path source = tmp.path() / "elsewhere" / "KX1 copy";
    std::vector<int> percents;
};

TEST_F(CopyGameTest, CopiesTheVisibleFilesDirectlyInTheSourceFolderByteForByte) {
    const std::string big(3 * 1024 * 1024 + 17, 'x');
    writeBytes(source / "SCIDHUV.EXE", allByteValues());
    writeBytes(source / "RESOURCE.MAP", big);
    writeBytes(source / "EMPTY.DAT", "");
    writeBytes(source / "read only.txt", "kept");
    fs::permissions(source / "read only.txt", fs::perms::owner_read | fs::perms::group_read);
    writeBytes(source / ".hidden", "dot file");
    writeBytes(source / ".git" / "config", "dot folder");
    writeBytes(source / "SAVES" / "SAVE.001", "subfolder");
    ASSERT_EQ(::mkfifo((source / "PIPE").c_str(), 0644), 0);
    fs::create_directory_symlink(source / "SAVES", source / "LINKDIR");

    const auto listed = listSourceFiles(sourceFolder());
    EXPECT_EQ(listed, (std::vector<std::string>{"EMPTY.DAT", "RESOURCE.MAP", "SCIDHUV.EXE",
                                                "read only.txt"}));

    copyGame(sourceFolder(), listed, layout, n, nullptr);
    EXPECT_EQ(entriesOf(game), listed);
    EXPECT_EQ(readBytes(game / "SCIDHUV.EXE"), allByteValues());
    EXPECT_EQ(readBytes(game / "RESOURCE.MAP"), big);
    EXPECT_EQ(readBytes(game / "EMPTY.DAT"), "");
    EXPECT_EQ(readBytes(game / "read only.txt"), "kept");
}

TEST_F(CopyGameTest, ReadOnlySourceGivesAWritableCopyWithFreshDates) {
    writeBytes(source / "SCIDHUV.EXE", "program");
    fs::permissions(source / "SCIDHUV.EXE", fs::perms::owner_read | fs::perms::owner_exec |
                                                fs::perms::group_read | fs::perms::others_read);
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 20);
    fs::last_write_time(source / "SCIDHUV.EXE", longAgo);

    copyFrom(sourceFolder());
    // A second copy must be able to replace the first one.
    copyFrom(sourceFolder());

    const auto perms = fs::status(game / "SCIDHUV.EXE").permissions();
    EXPECT_NE(perms & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(perms & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec),
              fs::perms::none);
    EXPECT_GT(fs::last_write_time(game / "SCIDHUV.EXE"),
              fs::file_time_type::clock::now() - std::chrono::hours(1));
    EXPECT_EQ(readBytes(game / "SCIDHUV.EXE"), "program");
}

TEST_F(CopyGameTest, ReplacesFilesOfTheSameNamesAndLeavesTheOthers) {
    writeBytes(game / "RESOURCE.CFG", "an older and much longer configuration");
    writeBytes(game / "SAVE.001", "the player's game");
    writeBytes(source / "RESOURCE.CFG", "new");
    writeBytes(source / "SCIDHUV.EXE", "program");

    copyFrom(sourceFolder());

    EXPECT_EQ(readBytes(game / "RESOURCE.CFG"), "new");
    EXPECT_EQ(readBytes(game / "SAVE.001"), "the player's game");
    EXPECT_EQ(readBytes(game / "SCIDHUV.EXE"), "program");
}

TEST_F(CopyGameTest, TakesTheListOnceBeforeTheFirstFile) {
    writeBytes(source / "A.DAT", "a");
    writeBytes(source / "B.DAT", "b");
    const auto listed = listSourceFiles(sourceFolder());

    copyGame(sourceFolder(), listed, layout, n,
             [&](int) { writeBytes(source / "C.DAT", "appeared during the copy"); });

    EXPECT_EQ(entriesOf(game), (std::vector<std::string>{"A.DAT", "B.DAT"}));
}

TEST_F(CopyGameTest, ProgressRunsFromNoughtToAHundred) {
    for (const char* name : {"1", "2", "3", "4", "5"})
        writeBytes(source / name, name);
    copyFrom(sourceFolder());
    EXPECT_EQ(percents, (std::vector<int>{0, 25, 50, 75, 100}));
}

// The third of five files fails: the error names that file, the source that
// could not be read or the target that could not be written; the first two
// stay copied, nothing after it is copied, and no temporary file is left
// behind.
enum class Concerns { Source, Target };
struct MiddleFailure {
    const char* name;
    std::function<void(const fs::path& source, const fs::path& game)> cause;
    const char* text;
    Concerns concerns;
    const char* thirdTarget; // what the game folder then holds as "3", or nullptr
};
void PrintTo(const MiddleFailure& c, std::ostream* os) {
    *os << c.name;
}

class CopyGameMiddleFailure : public CopyGameTest,
                              public ::testing::WithParamInterface<MiddleFailure> {};

TEST_P(CopyGameMiddleFailure, StopsThereAndKeepsWhatWasCopied) {
    for (const char* name : {"1", "2", "3", "4", "5"})
        writeBytes(source / name, std::string("new ") + name);
    const auto listed = listSourceFiles(sourceFolder());
    GetParam().cause(source, game);

    const fs::path third = (GetParam().concerns == Concerns::Source ? source : game) / "3";
    EXPECT_EQ(errorTextOf([&] {
                  copyGame(sourceFolder(), listed, layout, n,
                           [&](int p) { percents.push_back(p); });
              }),
              GetParam().text + ("\n" + third.string()));

    EXPECT_EQ(percents, (std::vector<int>{0, 25, 50}));
    EXPECT_EQ(readBytes(game / "1"), "new 1");
    EXPECT_EQ(readBytes(game / "2"), "new 2");
    if (GetParam().thirdTarget)
        EXPECT_EQ(readBytes(game / "3"), GetParam().thirdTarget);
    else
        EXPECT_FALSE(fs::exists(game / "3"));
    EXPECT_FALSE(fs::exists(game / "4"));
    EXPECT_FALSE(fs::exists(game / "5"));
    for (const auto& name : entriesOf(game))
        EXPECT_EQ(name.find(".kxtmp"), std::string::npos) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyGameMiddleFailure,
    ::testing::Values(
        // Read-only by its mode: refused also when the launcher runs as root,
        // which the system itself would let through.
        MiddleFailure{"ReadOnlyTarget",
                      [](const fs::path&, const fs::path& game) {
                          writeBytes(game / "3", "old 3");
                          fs::permissions(game / "3", fs::perms::owner_read |
                                                          fs::perms::group_read |
                                                          fs::perms::others_read);
                      },
                      "File access denied", Concerns::Target, "old 3"},
        MiddleFailure{"SourceFileGone",
                      [](const fs::path& source, const fs::path&) { fs::remove(source / "3"); },
                      "File not found", Concerns::Source, nullptr},
        MiddleFailure{"SourceFileGoneTargetKept",
                      [](const fs::path& source, const fs::path& game) {
                          writeBytes(game / "3", "old 3");
                          fs::remove(source / "3");
                      },
                      "File not found", Concerns::Source, "old 3"},
        // A file that opens but whose bytes cannot be read, as on a damaged
        // disk: the memory of the copying process, where nothing is mapped.
        MiddleFailure{"SourceUnreadable",
                      [](const fs::path& source, const fs::path& game) {
                          writeBytes(game / "3", "old 3");
                          fs::remove(source / "3");
                          fs::create_symlink("/proc/self/mem", source / "3");
                      },
                      "I/O error 5", Concerns::Source, "old 3"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that another program holds open, the target (RESOURCE.CFG of a
// running game) or the source, stops nothing here: POSIX systems know no
// sharing modes. The holder goes on reading what it opened; the game folder
// has the new file.
TEST_F(CopyGameTest, FilesHeldOpenAreCopiedAsUsual) {
    writeBytes(game / "RESOURCE.CFG", "old");
    writeBytes(source / "RESOURCE.CFG", "new");
    writeBytes(source / "SCIDHUV.EXE", "program");
    std::ifstream heldTarget(game / "RESOURCE.CFG", std::ios::binary);
    std::ifstream heldSource(source / "SCIDHUV.EXE", std::ios::binary);

    EXPECT_EQ(errorTextOf([&] { copyFrom(sourceFolder()); }), "");

    EXPECT_EQ(readBytes(game / "RESOURCE.CFG"), "new");
    EXPECT_EQ(readBytes(game / "SCIDHUV.EXE"), "program");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(heldTarget), {}), "old");
}

TEST_F(CopyGameTest, AMissingSourceFolderIsAnInvalidFilename) {
    writeBytes(source / "SCIDHUV.EXE", "program");
    const auto listed = listSourceFiles(sourceFolder());
    fs::remove_all(source);

    EXPECT_EQ(errorTextOf([&] { copyGame(sourceFolder(), listed, layout, n, nullptr); }),
              "Invalid filename\n" + sourceFolder() + "SCIDHUV.EXE");
    EXPECT_EQ(errorTextOf([&] { listSourceFiles(sourceFolder()); }),
              "Invalid filename\n" + sourceFolder());
    EXPECT_EQ(errorTextOf([&] { listSourceFiles(source.string()); }),
              "Invalid filename\n" + sourceFolder());
    EXPECT_TRUE(fs::is_empty(game));
}

// Copying from the game folder itself, however its path is spelled, skips
// every file, since each is its own target: nothing is rewritten, and a
// read-only file does not stop the copy.
struct OwnFolderSpelling {
    const char* name;
    std::function<std::string(const fs::path& tmp, const fs::path& game)> folder;
};
void PrintTo(const OwnFolderSpelling& c, std::ostream* os) {
    *os << c.name;
}

class CopyGameFromItsOwnFolder : public CopyGameTest,
                                 public ::testing::WithParamInterface<OwnFolderSpelling> {};

TEST_P(CopyGameFromItsOwnFolder, LeavesEveryFileAsItWas) {
    writeBytes(game / "SCIDHUV.EXE", allByteValues());
    writeBytes(game / "RESOURCE.CFG", "soundDrv=SNDBLAST.DRV");
    fs::permissions(game / "RESOURCE.CFG",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const ino_t program = inodeOf(game / "SCIDHUV.EXE");
    const ino_t config = inodeOf(game / "RESOURCE.CFG");

    const std::string from = GetParam().folder(tmp.path(), game);
    EXPECT_EQ(errorTextOf([&] { copyFrom(from); }), "");

    EXPECT_EQ(percents, (std::vector<int>{0, 100}));
    EXPECT_EQ(readBytes(game / "SCIDHUV.EXE"), allByteValues());
    EXPECT_EQ(readBytes(game / "RESOURCE.CFG"), "soundDrv=SNDBLAST.DRV");
    EXPECT_EQ(inodeOf(game / "SCIDHUV.EXE"), program);
    EXPECT_EQ(inodeOf(game / "RESOURCE.CFG"), config);
    EXPECT_EQ(entriesOf(game), (std::vector<std::string>{"RESOURCE.CFG", "SCIDHUV.EXE"}));
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, CopyGameFromItsOwnFolder,
    ::testing::Values(
        OwnFolderSpelling{
            "SamePath", [](const fs::path&, const fs::path& game) { return game.string() + "/"; }},
        OwnFolderSpelling{"DotSegment", [](const fs::path&,
                                           const fs::path& game) { return game.string() + "/./"; }},
        OwnFolderSpelling{
            "DotDotSegment",
            [](const fs::path&, const fs::path& game) { return game.string() + "/../KX1v/"; }},
        OwnFolderSpelling{"DoubledSeparators",
                          [](const fs::path&, const fs::path& game) {
                              return game.parent_path().string() + "//KX1v//";
                          }},
        OwnFolderSpelling{"SymlinkedFolder",
                          [](const fs::path& tmp, const fs::path& game) {
                              fs::create_directory_symlink(game, tmp / "shortcut");
                              return (tmp / "shortcut").string() + "/";
                          }},
        OwnFolderSpelling{"HardLinksElsewhere",
                          [](const fs::path& tmp, const fs::path& game) {
                              fs::create_directory(tmp / "links");
                              for (const char* name : {"SCIDHUV.EXE", "RESOURCE.CFG"})
                                  fs::create_hard_link(game / name, tmp / "links" / name);
                              return (tmp / "links").string() + "/";
                          }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kx
