// Program folders whose names hold characters that mean something to a shell,
// to the command interpreter or to DOSBox. The install-path check refuses the
// names that cannot be written into DOSBox's mount line (a double-quote or a
// control character) and lets the others through; from those the play
// command writes only inside the program folder, its start script and mount
// line hold the folder exactly, the real runner starts DOSBox in the DOSBox
// folder with the configuration's name, and no part of a name ever runs as a
// command. Copying from and into such folders works too.

#include "ChildProcess.h"
#include "ProgramFolder.h"
#include "ScopedVariable.h"
#include "TempDir.h"

#include "acquire/CopyGame.h"
#include "catalogue/InstallPathCheck.h"
#include "launch/DosboxConfig.h"
#include "launch/LineList.h"
#include "launch/PlayCommand.h"
#include "platform/Platform.h"
#include "platform/StartScriptCommand.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kx {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::writeBytes;
using Snapshot = std::map<std::string, std::string>;

// The names that try to run a command create a file of this name.
constexpr const char* proofOfACommand = "pwned";

struct HostileName {
    const char* label;
    // empty: as long as DOSBox can mount game 1's folder (longestMountFolder):
    // the program folder's path 229 characters
    std::string name;
};
void PrintTo(const HostileName& row, std::ostream* os) {
    *os << row.label;
}

const HostileName acceptedNames[] = {
    {"Blanks", " My  Games "},
    {"Ampersands", "Tom & Jerry&&"},
    {"Percents", "100% %PATH% %1 %%"},
    {"Carets", "a^b ^^"},
    {"Parentheses", "(x86) )(("},
    {"Exclamations", "Hi! !PATH!"},
    {"Apostrophes", "it's 'so'"},
    {"Backquotes", "`touch pwned`"},
    {"CommandSubstitution", "$(touch pwned)"},
    {"Semicolons", "a;touch pwned;"},
    {"AmpersandCommand", "a & touch pwned & "},
    {"PipeAndRedirection", "a | touch pwned > pwned"},
    {"Variables", "$HOME ${PATH} $1"},
    {"LeadingDash", "-rf --help"},
    {"Wildcards", "* ? [a]"},
    {"LongPath", ""},
};

const HostileName refusedNames[] = {
    {"DoubleQuote", "say \"hi\""},
    {"LineFeed", "two\nlines"},
    {"CarriageReturn", "two\rlines"},
    {"Tab", "a\tb"},
    {"Escape", "a\x1b[1mb"},
    {"Byte01", "a\001b"},
    {"Byte1F", "a\037b"},
};

TEST(HostileNames, TheInstallPathCheckRefusesExactlyThoseTheMountLineCannotHold) {
    for (const auto& row : acceptedNames)
        EXPECT_EQ(installPathMessage("/home/kx/" + row.name + "/"), std::nullopt) << row.label;
    for (const auto& row : refusedNames)
        EXPECT_NE(installPathMessage("/home/kx/" + row.name + "/"), std::nullopt) << row.label;
}

std::vector<std::string> linesOf(const std::string& text) {
    LineList lines;
    lines.setText(text);
    return lines.lines();
}

// The folder a mount line names: the text between its double-quotes, with the
// doubled "%" of DOSBox's [autoexec] read back as one.
std::optional<std::string> mountedFolder(const std::string& line) {
    const std::string start = "mount c \"";
    if (!line.starts_with(start) || !line.ends_with("\"") || line.size() < start.size() + 1)
        return std::nullopt;
    const std::string quoted = line.substr(start.size(), line.size() - start.size() - 1);
    std::string folder;
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] == '"')
            return std::nullopt;
        if (quoted[i] == '%' && (i + 1 == quoted.size() || quoted[++i] != '%'))
            return std::nullopt;
        folder += quoted[i];
    }
    return folder;
}

// A parent folder holding a program folder of the hostile name, the current
// folder of the test program, the record of the stand-in for DOSBox and an
// empty folder that serves as PATH.
class HostileProgramFolder : public ::testing::TestWithParam<HostileName> {
protected:
    void SetUp() override {
        std::string name = GetParam().name;
        if (name.empty())
            name = std::string(229 - (parent.path() / "").string().size() - 1, 'L');
        root = parent.path() / name;
        layout.emplace((root / "").string(), PathStyle::Posix);
        if (GetParam().name.empty()) {
            ASSERT_EQ(layout->AppPath().size(), 229u);
            ASSERT_EQ(layout->gameFolder(1).size() + 1, longestMountFolder);
        }
        for (const auto& folder : {root / "data" / "_dosbox", records, work, emptyPath})
            fs::create_directories(folder);
        m_oldFolder = fs::current_path();
        fs::current_path(work);
    }
    void TearDown() override { fs::current_path(m_oldFolder); }

    // Game n as the play command finds it: its DOSBox configuration as shipped,
    // its starting program and an interpreter configuration.
    void install(int n) {
        writeBytes(layout->dosboxConfig(n), test::shippedConfig);
        writeBytes(layout->presenceMarker(n), "MZ");
        writeBytes(layout->interpreterConfig(n), test::installedInterpreterConfig);
    }

    // A stand-in for DOSBox in the DOSBox folder, which records its current
    // folder and its arguments, a line each.
    void placeDosboxStandIn() {
        const fs::path program = layout->dosboxFolder() + "dosbox";
        writeBytes(program, "#!/bin/sh\n"
                            "printf '%s\\n' \"$(pwd -P)\" \"$@\" > \"$KX_DOSBOX_RECORD.part\"\n"
                            "/bin/mv \"$KX_DOSBOX_RECORD.part\" \"$KX_DOSBOX_RECORD\"\n");
        fs::permissions(program, fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    }

    // Hands the start script to the real runner, with nothing on PATH, and
    // waits for the stand-in's record.
    std::optional<std::vector<std::string>> launch(const PlayPreparation& prepared) {
        const fs::path record = records / "record";
        fs::remove(record);
        {
            const test::ScopedVariable recordTo("KX_DOSBOX_RECORD", record.string());
            const test::ScopedVariable path("PATH", emptyPath.string());
            platform::setStartScriptOpener(nullptr);
            platform::openStartScript(prepared.startScript, prepared.startScriptText, 0);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists(record)) {
            if (std::chrono::steady_clock::now() > deadline)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::vector<std::string> lines;
        std::string text = readBytes(record);
        for (std::size_t end; (end = text.find('\n')) != std::string::npos; text.erase(0, end + 1))
            lines.push_back(text.substr(0, end));
        fs::remove(record);
        return lines;
    }

    // Where a command run from a name would have left its proof.
    std::vector<std::string> proofs() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(parent.path()))
            if (entry.path().filename() == proofOfACommand)
                found.push_back(entry.path().string());
        return found;
    }

    test::TempDir parent{"kx-hostile"};
    fs::path records = parent.path() / "records";
    fs::path work = parent.path() / "work";
    fs::path emptyPath = parent.path() / "bin";
    fs::path root;
    std::optional<Layout> layout;

private:
    fs::path m_oldFolder;
};

TEST_P(HostileProgramFolder, PlayWritesOnlyItsFilesAndLaunchesFromTheDosboxFolder) {
    EXPECT_EQ(installPathMessage(layout->AppPath()), std::nullopt);
    for (int n : {1, 4, 6})
        install(n);
    placeDosboxStandIn();
    const auto key = [&](const std::string& path) {
        return fs::relative(path, parent.path()).string();
    };

    for (int n : {1, 4, 6}) {
        SCOPED_TRACE("game " + std::to_string(n));
        const std::string dir = test::gameFacts[n].dir;
        Snapshot expected = test::snapshotOf(parent.path());

        const PlayPreparation prepared = preparePlay(*layout, n);
        ASSERT_EQ(prepared.message, std::nullopt);
        ASSERT_EQ(prepared.startScript, layout->startScript());

        // The mount line names the game folder exactly.
        const auto config = linesOf(readBytes(layout->dosboxConfig(n)));
        ASSERT_EQ(config.size(), linesOf(std::string(test::shippedConfigHead)).size() + 3);
        const std::string mountLine = config[config.size() - 3];
        const auto mounted = mountedFolder(mountLine);
        ASSERT_TRUE(mounted.has_value()) << mountLine;
        EXPECT_EQ(*mounted, layout->gameFolder(n));
        EXPECT_TRUE(fs::equivalent(*mounted, root / "data" / dir));

        // The configuration, the start script and the interpreter
        // configuration were written, and nothing else, inside the program
        // folder or outside it.
        expected[key(layout->dosboxConfig(n))] =
            std::string(test::shippedConfigHead) + mountLine + "\r\nc:\r\n" + runLine(n) + "\r\n";
        expected[key(layout->startScript())] =
            "cd \"" + layout->dosboxFolder() + "\"\r\ndosbox -conf " + dir + ".conf\r\n";
        expected[key(layout->interpreterConfig(n))] =
            n == 6 ? std::string(test::game6InterpreterConfig)
                   : "videoDrv=VGA320.DRV\r\nsoundDrv=SNDBLAST.DRV\r\naudioDrv=DACBLAST.DRV\r\n"
                     "resMap=.\r\n";
        EXPECT_EQ(test::snapshotOf(parent.path()), expected);

        // Read as the runner reads it, the start script changes into the
        // DOSBox folder exactly and starts DOSBox with the configuration's name.
        const auto command = platform::parseStartScript(readBytes(layout->startScript()));
        ASSERT_TRUE(command.has_value());
        EXPECT_EQ(command->folder, layout->dosboxFolder());
        EXPECT_EQ(command->program, "dosbox");
        EXPECT_EQ(command->arguments, (std::vector<std::string>{"-conf", dir + ".conf"}));

        // And so the real runner does.
        const auto record = launch(prepared);
        ASSERT_TRUE(record.has_value()) << "the stand-in for DOSBox did not start";
        EXPECT_EQ(*record, (std::vector<std::string>{fs::canonical(layout->dosboxFolder()).string(),
                                                     "-conf", dir + ".conf"}));
    }
    EXPECT_EQ(proofs(), std::vector<std::string>{});
}

TEST_P(HostileProgramFolder, CopiesFromAndIntoFoldersOfTheName) {
    const fs::path source = parent.path() / "from" / root.filename();
    const std::map<std::string, std::string> files = {{"SCIDHUV.EXE", std::string(70000, 'x')},
                                                      {"it's & (1) 100%.dat", "data"},
                                                      {"$(touch pwned)", "named like a command"}};
    for (const auto& [name, bytes] : files)
        writeBytes(source / name, bytes);
    const Snapshot before = test::snapshotOf(parent.path());

    ensureGameFolder(*layout, 1);
    const std::string sourceFolder = (source / "").string();
    const auto listed = listSourceFiles(sourceFolder);
    EXPECT_EQ(listed.size(), files.size());
    copyGame(sourceFolder, listed, *layout, 1, nullptr);

    // The game folder with the copies, and nothing else.
    Snapshot expected = before;
    const fs::path game = fs::relative(root, parent.path()) / "data" / "KX1v";
    expected[game.string() + "/"] = "";
    for (const auto& [name, bytes] : files)
        expected[(game / name).string()] = bytes;
    EXPECT_EQ(test::snapshotOf(parent.path()), expected);
    EXPECT_EQ(proofs(), std::vector<std::string>{});
}

// Makes top the root folder of this process, with the system's /proc in it as
// in any Linux root, seen by this process alone.
bool changeRootTo(const fs::path& top) {
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("/proc", (top / "proc").c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0 &&
           ::chroot(top.c_str()) == 0 && ::chdir("/") == 0;
}

// The root of a file system as the program folder, as a drive root (C:\) is
// on Windows: here in a child process whose root folder is changed.
TEST(DriveRootProgramFolder, PlaysAndCopiesLikeAnyOtherFolder) {
    test::TempDir top{"kx-root"};
    writeBytes(top.path() / "data" / "_dosbox" / "KX1v.conf", test::shippedConfig);
    writeBytes(top.path() / "data" / "KX1v" / "SCIDHUV.EXE", "MZ");
    writeBytes(top.path() / "data" / "KX1v" / "RESOURCE.CFG", "soundDrv=ADL.DRV\r\n");
    writeBytes(top.path() / "cdrom" / "SCIV.EXE", "MZ game 3");
    // DOSBox, for the play command to find (nothing else is in this root).
    writeBytes(top.path() / "data" / "_dosbox" / "dosbox", "#!/bin/sh\n");
    fs::permissions(top.path() / "data" / "_dosbox" / "dosbox", fs::perms::owner_all);
    fs::create_directory(top.path() / "proc");
    Snapshot expected = test::snapshotOf(top.path());

    const auto end = test::runInChild([&] {
        if (!changeRootTo(top.path()))
            test::skipChild("the root folder cannot be changed here");
        const Layout layout("/", kx::PathStyle::Posix);
        EXPECT_EQ(installPathMessage(layout.AppPath()), std::nullopt);
        EXPECT_EQ(preparePlay(layout, 1).message, std::nullopt);
        ensureGameFolder(layout, 3);
        copyGame("/cdrom/", listSourceFiles("/cdrom/"), layout, 3, nullptr);
    });
    if (end == test::ChildEnd::Skipped)
        GTEST_SKIP() << "the root folder cannot be changed here";
    EXPECT_EQ(end, test::ChildEnd::Passed);

    expected["data/_dosbox/KX1v.conf"] =
        std::string(test::shippedConfigHead) + "mount c \"/data/KX1v\"\r\nc:\r\nSCIDHUV.EXE\r\n";
    expected["data/_dosbox/rungam.bat"] = "cd \"/data/_dosbox/\"\r\ndosbox -conf KX1v.conf\r\n";
    expected["data/KX1v/RESOURCE.CFG"] = "soundDrv=SNDBLAST.DRV\r\n";
    expected["data/KX3/"] = "";
    expected["data/KX3/SCIV.EXE"] = "MZ game 3";
    EXPECT_EQ(test::snapshotOf(top.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Names, HostileProgramFolder, ::testing::ValuesIn(acceptedNames),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace kx
