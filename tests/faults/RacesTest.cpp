// A copy whose source or game folder changes after the launcher looked: the
// chosen program turned into a folder after the listing, a folder of a listed
// file's name in the game folder, the game folder gone, turned into a file or
// closed to new files. The copy stops with the system's text and loses
// nothing: the files copied before stay whole, the older versions of the rest
// stay as they were, and nothing else changes.

#include "ProgramFolder.h"
#include "Restrictions.h"
#include "TempDir.h"

#include "acquire/CopyGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace kx {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::writeBytes;

struct CopyRace {
    const char* name;
    // Changes the source folder or the game folder after the listing.
    std::function<void(const fs::path& source, const fs::path& game)> change;
    bool asOrdinaryUser; // a closed folder holds for root too only by giving up root's rights
    const char* text;
    std::size_t copiedBefore; // listed files copied before the failure
    bool namesSource;         // the next line names the source, else the target
    const char* file;         // the file it names
};
void PrintTo(const CopyRace& race, std::ostream* os) {
    *os << race.name;
}

class CopyAfterAChange : public ::testing::TestWithParam<CopyRace> {
protected:
    test::ProgramFolder program;
    test::TempDir sourceDir{"kx-source"};
    const fs::path source = sourceDir.path();
    const fs::path game = program.gameFolder(1);
};

TEST_P(CopyAfterAChange, StopsWithTheSystemsTextAndLosesNothing) {
    const CopyRace& race = GetParam();
    const std::vector<std::string> names = {"A.DAT", "SCIDHUV.EXE", "Z.DAT"};
    for (const auto& name : names)
        writeBytes(source / name, "new " + name + std::string(5000, '.'));
    writeBytes(game / "Z.DAT", "old Z.DAT");
    writeBytes(game / "SAVE.001", "saved game");
    const Layout layout = program.layout();
    const std::string sourceFolder = (source / "").string();
    const auto listed = listSourceFiles(sourceFolder);
    ASSERT_EQ(listed, names);

    race.change(source, game);
    std::map<std::string, std::string> expected = program.snapshot();
    for (std::size_t i = 0; i < race.copiedBefore; ++i)
        expected["data/KX1v/" + names[i]] = readBytes(source / names[i]);

    const auto copy = [&] { copyGame(sourceFolder, listed, layout, 1, nullptr); };
    const auto error = race.asOrdinaryUser ? test::errorTextAsOrdinaryUser(program.root(), copy)
                                           : test::errorTextOf(copy);
    if (!error)
        GTEST_SKIP() << "root's rights cannot be given up here";
    EXPECT_EQ(*error,
              race.text + ("\n" + ((race.namesSource ? source : game) / race.file).string()));
    // Also no temporary file is left.
    EXPECT_EQ(program.snapshot(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Races, CopyAfterAChange,
    ::testing::Values(CopyRace{"ChosenProgramTurnedIntoAFolder",
                               [](const fs::path& source, const fs::path&) {
                                   fs::remove(source / "SCIDHUV.EXE");
                                   writeBytes(source / "SCIDHUV.EXE" / "INSIDE.TXT", "inside");
                               },
                               false, "I/O error 21", 1, true, "SCIDHUV.EXE"},
                      CopyRace{"AFolderOfAListedNameInTheGameFolder",
                               [](const fs::path&, const fs::path& game) {
                                   writeBytes(game / "SCIDHUV.EXE" / "INSIDE.TXT", "inside");
                               },
                               false, "I/O error 21", 1, false, "SCIDHUV.EXE"},
                      CopyRace{"GameFolderGone",
                               [](const fs::path&, const fs::path& game) { fs::remove_all(game); },
                               false, "Invalid filename", 0, false, "A.DAT"},
                      CopyRace{"GameFolderTurnedIntoAFile",
                               [](const fs::path&, const fs::path& game) {
                                   fs::remove_all(game);
                                   writeBytes(game, "a file");
                               },
                               false, "Invalid filename", 0, false, "A.DAT"},
                      CopyRace{"GameFolderClosedToNewFiles",
                               [](const fs::path&, const fs::path& game) {
                                   fs::permissions(game,
                                                   fs::perms::owner_write | fs::perms::group_write |
                                                       fs::perms::others_write,
                                                   fs::perm_options::remove);
                               },
                               true, "File access denied", 0, false, "A.DAT"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kx
