// The cleanup at start-up: the temporary files that a write cut short left in
// the DOSBox folder and in the game folders go; everything else stays.

#include "ProgramFolder.h"
#include "TempDir.h"

#include "catalogue/Leftovers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace kx {
namespace {

namespace fs = std::filesystem;
using test::writeBytes;

TEST(RemoveLeftoverTemporaryFiles, RemovesTheLaunchersTemporaryFilesAndNothingElse) {
    test::ProgramFolder program;
    program.installAll();
    fs::remove_all(program.gameFolder(5)); // a missing game folder is passed over
    const fs::path data = program.root() / "data";
    const char* const removed[] = {
        "data/_dosbox/KX1v.conf.kxtmp", "data/_dosbox/rungam.bat.kxtmp",
        "data/KX1v/RESOURCE.CFG.kxtmp", "data/KX4/SCIDHUV.EXE.kxtmp",
        "data/KX6/SIERRA.EXE.kxtmp",
    };
    const char* const kept[] = {
        "data/KX2/SAVE.KXTMP",      // another suffix: letter case counts
        "data/KX2/notes.kxtmp.txt", // the suffix not at the end
        "data/KX2/.kxtmp",          // hidden: the launcher never writes such a file
        "data/KX3/SUB/a.kxtmp",     // in a subfolder of a game folder
        "data/a.kxtmp",             // in data/ itself
        "a.kxtmp",                  // in the program folder
        "data/KX7/a.kxtmp",         // in a folder that is no game's
    };
    for (const char* name : removed)
        writeBytes(program.root() / name, "cut short");
    for (const char* name : kept)
        writeBytes(program.root() / name, "kept");
    fs::create_directories(program.gameFolder(3) / "FOLDER.kxtmp" / "inside"); // a folder
    auto expected = program.snapshot();
    for (const char* name : removed)
        expected.erase(name);

    removeLeftoverTemporaryFiles(program.layout());
    EXPECT_EQ(program.snapshot(), expected);
}

TEST(RemoveLeftoverTemporaryFiles, PassesOverAMissingDataTree) {
    test::TempDir empty{"kx-empty"};
    removeLeftoverTemporaryFiles(Layout(empty.withSeparator(), kx::PathStyle::Posix));
    EXPECT_TRUE(fs::is_empty(empty.path()));
}

} // namespace
} // namespace kx
