// Files that are not regular files where the launcher reads: a FIFO as the
// interpreter configuration, that configuration as a link to /dev/zero, a
// copy source that became a FIFO after the listing. Each would block for
// ever or read without end; the launcher opens them without waiting, sees
// they are no regular files and stops at once with "Cannot open file ..."
// (or, for a copy, the I/O error of a file that is no regular file),
// changing nothing it had not changed before. So does a configuration far
// larger than any configuration is.
// Each case runs in a child process that the system ends after 20 seconds,
// far more than the instant it takes.

#include "ChildProcess.h"
#include "ProgramFolder.h"
#include "Restrictions.h"
#include "TempDir.h"

#include "acquire/CopyGame.h"
#include "launch/PlayCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kx {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::writeBytes;

// errorTextOf(action) in a child process that a hang does not outlive.
std::string errorTextWithinLimit(const std::function<void()>& action) {
    return test::inChild([&] {
        ::alarm(20);
        return test::errorTextOf(action);
    });
}

std::string playError(const Layout& layout, int n) {
    return errorTextWithinLimit([&] {
        const auto result = preparePlay(layout, n);
        if (result.message)
            throw Error(*result.message);
    });
}

// The program folder after a play that stopped at the interpreter
// configuration: play writes the DOSBox configuration and the start script
// before it reads that file, so those two are written; nothing else changed.
std::map<std::string, std::string>
afterStopAtInterpreterConfig(const test::ProgramFolder& program,
                             std::map<std::string, std::string> before, int n) {
    before["data/_dosbox/" + std::string(test::gameFacts[n].dir) + ".conf"] =
        program.configAfterStart(n);
    before["data/_dosbox/rungam.bat"] = program.startScriptFor(n);
    return before;
}

// A FIFO, or a link to /dev/zero, where play reads a configuration: the
// interpreter configuration stops play at once with "Cannot open file",
// after what play writes before it; a DOSBox configuration that is no
// regular file is not found, and nothing is written. The file stays as it is.
TEST(SpecialFiles, AFifoOrADeviceAsAConfigurationStopsPlayAtOnce) {
    enum class Kind { Fifo, LinkToDevZero };
    struct Case {
        const char* name;
        int n;
        bool interpreterConfig; // otherwise the DOSBox configuration
        Kind kind;
    };
    const Case cases[] = {
        {"a FIFO as game 1's interpreter configuration", 1, true, Kind::Fifo},
        {"a FIFO as game 4's interpreter configuration", 4, true, Kind::Fifo},
        {"game 4's interpreter configuration a link to /dev/zero", 4, true, Kind::LinkToDevZero},
        {"a FIFO as game 2's DOSBox configuration", 2, false, Kind::Fifo},
        {"game 2's DOSBox configuration a link to /dev/zero", 2, false, Kind::LinkToDevZero},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ProgramFolder program;
        program.install(c.n);
        const fs::path file =
            c.interpreterConfig ? program.interpreterConfig(c.n) : program.config(c.n);
        fs::remove(file);
        if (c.kind == Kind::Fifo)
            ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
        else
            fs::create_symlink("/dev/zero", file);
        const auto before = test::snapshotOf(program.root());
        const auto expected =
            c.interpreterConfig ? afterStopAtInterpreterConfig(program, before, c.n) : before;

        EXPECT_EQ(playError(program.layout(), c.n),
                  c.interpreterConfig ? "Cannot open file " + file.string()
                                      : configNotFoundMessage(program.layout(), c.n));
        if (c.kind == Kind::Fifo)
            EXPECT_TRUE(fs::is_fifo(fs::symlink_status(file)));
        else
            EXPECT_EQ(fs::read_symlink(file), "/dev/zero");
        EXPECT_EQ(test::snapshotOf(program.root()), expected);
    }
}

// A configuration of a gigabyte (sparse: it takes no room on the disk), the
// interpreter configuration of game 1 or the DOSBox configuration of game 2:
// play stops at once with a message naming it, before reading it; play
// writes nothing it had not written before it came to that file.
TEST(SpecialFiles, AConfigurationOfAGigabyteStopsPlayAtOnce) {
    for (int n : {1, 2}) {
        SCOPED_TRACE("game " + std::to_string(n));
        test::ProgramFolder program;
        program.install(n);
        const fs::path file = n == 1 ? program.interpreterConfig(n) : program.config(n);
        fs::resize_file(file, std::uintmax_t(1) << 30);
        const auto before = test::snapshotOf(program.root());
        const auto expected = n == 1 ? afterStopAtInterpreterConfig(program, before, n) : before;

        EXPECT_EQ(playError(program.layout(), n),
                  "Cannot open file " + file.string() + ": it is larger than 4 MiB");
        EXPECT_EQ(test::snapshotOf(program.root()), expected);
    }
}

TEST(SpecialFiles, ACopySourceThatBecameAFifoAfterTheListingStopsTheCopyAtOnce) {
    test::ProgramFolder program;
    test::TempDir sourceDir{"kx-source"};
    const fs::path source = sourceDir.path();
    const fs::path game = program.gameFolder(1);
    for (const char* name : {"A.DAT", "SCIDHUV.EXE", "Z.DAT"})
        writeBytes(source / name, std::string("new ") + name);
    writeBytes(game / "SCIDHUV.EXE", "old SCIDHUV.EXE");
    const std::string sourceFolder = (source / "").string();
    const auto listed = listSourceFiles(sourceFolder);

    fs::remove(source / "SCIDHUV.EXE");
    ASSERT_EQ(::mkfifo((source / "SCIDHUV.EXE").c_str(), 0644), 0);
    auto expected = test::snapshotOf(program.root());
    expected["data/KX1v/A.DAT"] = "new A.DAT"; // the file before it

    // EINVAL: what Linux's own file copy (copy_file_range, sendfile) reports
    // for a file that is no regular file.
    EXPECT_EQ(
        errorTextWithinLimit([&] { copyGame(sourceFolder, listed, program.layout(), 1, nullptr); }),
        "I/O error 22\n" + (source / "SCIDHUV.EXE").string());
    EXPECT_EQ(test::snapshotOf(program.root()), expected);
    EXPECT_TRUE(fs::is_fifo(source / "SCIDHUV.EXE"));
}

} // namespace
} // namespace kx
