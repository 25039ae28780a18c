// The interpreter configuration RESOURCE.CFG on a real program folder: the
// sound-driver line of games 1 and 4, the whole text of game 6, and games 2, 3
// and 5 left alone. Its failures within the play command are tested there.

#include "launch/InterpreterConfig.h"

#include "ProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kx {
namespace {

namespace fs = std::filesystem;
using test::game6InterpreterConfig;
using test::ProgramFolder;
using test::readBytes;
using test::writeBytes;

// Puts bytes into a game's interpreter configuration on a fresh program folder, runs
// adjustInterpreterConfig and compares the file byte for byte. The table below drives the two
// games whose file is edited line by line; the later tests cover the game whose text is replaced
// as a whole and those whose file must stay as it is. A new folder is made inside the loops, so no
// row sees the files of another. Within a row the order counts: a repeated call has to find what
// the first one left.
struct SoundDriverRow {
    const char* name;
    std::string before;
    std::string after;
};

// The key matches with zero, one or two characters of any kind before it, in exactly this letter
// case, whatever follows it. In "xxsoundDrv" it starts at offset 2 and the whole line is replaced,
// prefix included; in "   soundDrv=ADL.DRV" it starts at offset 3, so the line stays and a new one
// is appended. The first match alone is replaced, even if another follows.
const SoundDriverRow soundDriverRows[] = {
    {"key at the first character", "videoDrv=VGA.DRV\r\nsoundDrv=ADL.DRV\r\nresMap=.\r\n",
     "videoDrv=VGA.DRV\r\nsoundDrv=SNDBLAST.DRV\r\nresMap=.\r\n"},
    {"one blank before the key", "a\r\n soundDrv = ADL.DRV\r\nb\r\n",
     "a\r\nsoundDrv=SNDBLAST.DRV\r\nb\r\n"},
    {"a tab before the key", "\tsoundDrv\t= ADL.DRV\r\n", "soundDrv=SNDBLAST.DRV\r\n"},
    {"two characters before the key", "# soundDrv=ADL.DRV\r\n", "soundDrv=SNDBLAST.DRV\r\n"},
    {"three characters before the key: no match, appended",
     "   soundDrv=ADL.DRV\r\n;;;soundDrv=ADL.DRV\r\n",
     "   soundDrv=ADL.DRV\r\n;;;soundDrv=ADL.DRV\r\nsoundDrv=SNDBLAST.DRV\r\n"},
    {"other letter case: no match, appended", "SoundDrv=ADL.DRV\r\nSOUNDDRV=ADL.DRV\r\n",
     "SoundDrv=ADL.DRV\r\nSOUNDDRV=ADL.DRV\r\nsoundDrv=SNDBLAST.DRV\r\n"},
    {"letters straight after the key", "soundDrvX=ADL.DRV\r\n", "soundDrv=SNDBLAST.DRV\r\n"},
    {"a line just long enough, and lines one character short",
     "soundDr\r\n  soundDr\r\nxxsoundDrv\r\n", "soundDr\r\n  soundDr\r\nsoundDrv=SNDBLAST.DRV\r\n"},
    {"the last line, without a line end", "videoDrv=VGA.DRV\nsoundDrv=ADL.DRV",
     "videoDrv=VGA.DRV\r\nsoundDrv=SNDBLAST.DRV\r\n"},
    {"two sound-driver lines: the first is replaced", "soundDrv=A\r\nx\r\n soundDrv=B\r\n",
     "soundDrv=SNDBLAST.DRV\r\nx\r\n soundDrv=B\r\n"},
    {"the first matching line, below a line that does not match",
     "   soundDrv=A\r\n soundDrv=B\r\nsoundDrv=C\r\n",
     "   soundDrv=A\r\nsoundDrv=SNDBLAST.DRV\r\nsoundDrv=C\r\n"},
    {"no sound-driver line: appended as the last line", "videoDrv=VGA.DRV\nresMap=.\n",
     "videoDrv=VGA.DRV\r\nresMap=.\r\nsoundDrv=SNDBLAST.DRV\r\n"},
    {"empty file", "", "soundDrv=SNDBLAST.DRV\r\n"},
    {"every other line kept byte for byte", "\tvideoDrv = VGA.DRV  \r\rsoundDrv\r\n\xC8\xFF\n",
     "\tvideoDrv = VGA.DRV  \r\n\r\nsoundDrv=SNDBLAST.DRV\r\n\xC8\xFF\r\n"},
};

TEST(InterpreterConfig, Games1And4SetTheSoundDriverLine) {
    for (int n : {1, 4}) {
        for (const auto& row : soundDriverRows) {
            SCOPED_TRACE("game " + std::to_string(n) + ": " + row.name);
            ProgramFolder program;
            writeBytes(program.interpreterConfig(n), row.before);
            adjustInterpreterConfig(program.layout(), n);
            EXPECT_EQ(readBytes(program.interpreterConfig(n)), row.after);
            // Further starts leave it as it is.
            adjustInterpreterConfig(program.layout(), n);
            // The line written by the first call starts with the key, so the second call replaces
            // it by itself. If it were not recognised, the rows that append would end up with two
            // driver lines.
            EXPECT_EQ(readBytes(program.interpreterConfig(n)), row.after);
        }
    }
}

TEST(InterpreterConfig, Game6GetsItsWholeTextWhateverTheFileHeld) {
    // The comparison below uses this same constant, so a shortened copy of it could pass there
    // unnoticed; the fixed length guards against that.
    ASSERT_EQ(game6InterpreterConfig.size(), 302u);
    // The last two texts are longer than the 302 bytes written, so a leftover tail would show. The
    // third begins with the right text, which must not be enough to leave the file alone.
    const std::string before[] = {
        "",
        "soundDrv=ADL.DRV\r\n",
        std::string(game6InterpreterConfig) + "extra line\r\n",
        std::string(5000, '\n'),
    };
    for (const auto& content : before) {
        // Cuts the 5000 line ends to a short trace; for the empty text substr(0, 20) is valid and
        // gives an empty string.
        SCOPED_TRACE(content.substr(0, 20));
        ProgramFolder program;
        writeBytes(program.interpreterConfig(6), content);
        adjustInterpreterConfig(program.layout(), 6);
        EXPECT_EQ(readBytes(program.interpreterConfig(6)), game6InterpreterConfig);
    }
}

TEST(InterpreterConfig, Game6CreatesAMissingFile) {
    ProgramFolder program;
    // The folder has to exist beforehand: the call creates the file in it, not the folder.
    fs::create_directories(program.gameFolder(6));
    adjustInterpreterConfig(program.layout(), 6);
    EXPECT_EQ(readBytes(program.interpreterConfig(6)), game6InterpreterConfig);
}

TEST(InterpreterConfig, Games2_3And5TouchNothing) {
    for (int n : {2, 3, 5}) {
        SCOPED_TRACE("game " + std::to_string(n));
        ProgramFolder program;
        // No game folder at all.
        adjustInterpreterConfig(program.layout(), n);
        EXPECT_FALSE(fs::exists(program.gameFolder(n)));
        // A file present, which would change if it were rewritten.
        writeBytes(program.interpreterConfig(n), "soundDrv=ADL.DRV\n");
        // The bare LF shows even a rewrite that keeps the driver, since written lines end in CR
        // LF.
        adjustInterpreterConfig(program.layout(), n);
        EXPECT_EQ(readBytes(program.interpreterConfig(n)), "soundDrv=ADL.DRV\n");
        // A folder in its place, which could be neither read nor replaced.
        fs::remove(program.interpreterConfig(n));
        // The file is removed first because a directory cannot be created over it.
        fs::create_directory(program.interpreterConfig(n));
        EXPECT_NO_THROW(adjustInterpreterConfig(program.layout(), n));
    }
}

} // namespace
} // namespace kx
