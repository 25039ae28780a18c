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

// Every file and folder below root: the relative path ("/" after a folder)
// and the bytes of a regular file (of one above a MiB only its size); of a
// link where it points, of a FIFO only that it is one (reading it would wait).
std::map<std::string, std::string> snapshotOf(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string key = fs::relative(entry.path(), root).generic_string();
        if (entry.is_symlink())
            files[key] = "(link to " + fs::read_symlink(entry.path()).string() + ")";
        else if (entry.is_directory())
            files[key + "/"] = "";
        else if (entry.is_fifo())
            files[key] = "(FIFO)";
        else if (entry.file_size() > (1u << 20))
            files[key] = "(" + std::to_string(entry.file_size()) + " bytes)";
        else
            files[key] = readBytes(entry.path());
    }
    return files;
}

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

TEST(SpecialFiles, AFifoAsTheInterpreterConfigurationStopsPlayAtOnce) {
    for (int n : {1, 4}) {
        SCOPED_TRACE("game " + std::to_string(n));
        test::ProgramFolder program;
        program.install(n);
        fs::remove(program.interpreterConfig(n));
        ASSERT_EQ(::mkfifo(program.interpreterConfig(n).c_str(), 0644), 0);
        const auto expected = afterStopAtInterpreterConfig(program, snapshotOf(program.root()), n);

        EXPECT_EQ(playError(program.layout(), n),
                  "Cannot open file " + program.interpreterConfig(n).string());
        EXPECT_TRUE(fs::is_fifo(program.interpreterConfig(n)));
        EXPECT_EQ(snapshotOf(program.root()), expected);
    }
}

TEST(SpecialFiles, TheInterpreterConfigurationAsALinkToDevZeroStopsPlayAtOnce) {
    test::ProgramFolder program;
    program.install(4);
    fs::remove(program.interpreterConfig(4));
    fs::create_symlink("/dev/zero", program.interpreterConfig(4));
    const auto expected = afterStopAtInterpreterConfig(program, snapshotOf(program.root()), 4);

    EXPECT_EQ(playError(program.layout(), 4),
              "Cannot open file " + program.interpreterConfig(4).string());
    EXPECT_EQ(fs::read_symlink(program.interpreterConfig(4)), "/dev/zero");
    EXPECT_EQ(snapshotOf(program.root()), expected);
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
        const auto before = snapshotOf(program.root());
        const auto expected = n == 1 ? afterStopAtInterpreterConfig(program, before, n) : before;

        EXPECT_EQ(playError(program.layout(), n),
                  "Cannot open file " + file.string() + ": it is larger than 4 MiB");
        EXPECT_EQ(snapshotOf(program.root()), expected);
    }
}

TEST(SpecialFiles, ADosboxConfigurationThatIsNoRegularFileIsNotFound) {
    test::ProgramFolder program;
    program.install(2);
    fs::remove(program.config(2));
    ASSERT_EQ(::mkfifo(program.config(2).c_str(), 0644), 0);
    auto before = snapshotOf(program.root());
    EXPECT_EQ(playError(program.layout(), 2), configNotFoundMessage(program.layout(), 2));
    EXPECT_EQ(snapshotOf(program.root()), before);

    fs::remove(program.config(2));
    fs::create_symlink("/dev/zero", program.config(2));
    before = snapshotOf(program.root());
    EXPECT_EQ(playError(program.layout(), 2), configNotFoundMessage(program.layout(), 2));
    EXPECT_EQ(snapshotOf(program.root()), before);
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
    auto expected = snapshotOf(program.root());
    expected["data/KX1v/A.DAT"] = "new A.DAT"; // the file before it

    // EINVAL: what Linux's own file copy (copy_file_range, sendfile) reports
    // for a file that is no regular file.
    EXPECT_EQ(
        errorTextWithinLimit([&] { copyGame(sourceFolder, listed, program.layout(), 1, nullptr); }),
        "I/O error 22\n" + (source / "SCIDHUV.EXE").string());
    EXPECT_EQ(snapshotOf(program.root()), expected);
    EXPECT_TRUE(fs::is_fifo(source / "SCIDHUV.EXE"));
}

} // namespace
} // namespace kx
