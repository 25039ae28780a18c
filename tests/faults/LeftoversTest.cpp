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
    // Named as the launcher names its temporary files.
    const char* const removed[] = {
        "data/_dosbox/kx0123456789.kxtmp", "data/_dosbox/kxzzzzzzzzzz.kxtmp",
        "data/KX1v/kxa1b2c3d4e5.kxtmp",    "data/KX4/kx9z8y7x6w5v.kxtmp",
        "data/KX6/kx0000000000.kxtmp",
    };
    const char* const kept[] = {
        "data/KX2/NOTES.kxtmp",            // a player's own file with the suffix
        "data/_dosbox/KX1v.conf.kxtmp",    // a file's name with the suffix
        "data/KX2/kx012345678.kxtmp",      // nine letters
        "data/KX2/kx0123456789a.kxtmp",    // eleven
        "data/KX2/kxABCDEFGHIJ.kxtmp",     // capitals: letter case counts
        "data/KX2/KX0123456789.kxtmp",     // in the prefix too
        "data/KX2/kx0123456789.KXTMP",     // and in the suffix
        "data/KX2/kx01234-6789.kxtmp",     // a letter out of the range
        "data/KX2/kx0123456789.kxtmp.txt", // the suffix not at the end
        "data/KX2/.kxtmp",                 // hidden: the launcher never writes such a file
        "data/KX3/SUB/kx0123456789.kxtmp", // in a subfolder of a game folder
        "data/kx0123456789.kxtmp",         // in data/ itself
        "kx0123456789.kxtmp",              // in the program folder
        "data/KX7/kx0123456789.kxtmp",     // in a folder that is no game's
    };
    for (const char* name : removed)
        writeBytes(program.root() / name, "cut short");
    for (const char* name : kept)
        writeBytes(program.root() / name, "kept");
    fs::create_directories(program.gameFolder(3) / "kx9876543210.kxtmp" / "inside"); // a folder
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
