// A start of game 2 from end to end: the play command prepares the shipped
// configuration, the start-script runner starts the real DOSBox in the DOSBox
// folder, and DOSBox mounts the game folder as C: and runs the game's program,
// here a tiny DOS program that leaves a file behind as its proof.

#include "ChildProcess.h"
#include "ScopedVariable.h"
#include "StartCom.h"
#include "TempDir.h"
#include "catalogue/Paths.h"
#include "launch/DosboxConfig.h"
#include "launch/PlayCommand.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kx::test::contentOf;

const fs::path shippedData = KX_SHIPPED_DATA_DIR;
const fs::path installedDosbox = "/usr/bin/dosbox";

const std::string doneText(kx::test::startComProof);

// The DOSBox processes that run in one folder. The start-script runner leaves
// DOSBox running on its own, so the test ends it: when asked, and in any case
// on its way out, also after a failed assertion.
class DosboxProcesses {
public:
    explicit DosboxProcesses(fs::path folder) : m_folder(fs::canonical(folder)) {}
    ~DosboxProcesses() { endAll(); }
    DosboxProcesses(const DosboxProcesses&) = delete;
    DosboxProcesses& operator=(const DosboxProcesses&) = delete;

    // Running processes whose program is dosbox and whose current folder is ours.
    std::vector<pid_t> find() const {
        std::vector<pid_t> found;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::error_code ignored;
            const fs::path exe = fs::read_symlink(entry.path() / "exe", ignored);
            if (ignored || exe.filename() != "dosbox")
                continue;
            const fs::path cwd = fs::read_symlink(entry.path() / "cwd", ignored);
            if (!ignored && cwd == m_folder)
                found.push_back(static_cast<pid_t>(std::stol(name)));
        }
        return found;
    }

    // Ends every one of them, asking first and then forcing; the number ended.
    std::size_t endAll() const {
        const auto processes = find();
        for (pid_t pid : processes) {
            ::kill(pid, SIGTERM);
            if (!waitForEnd(pid, 5s)) {
                ::kill(pid, SIGKILL);
                waitForEnd(pid, 5s);
            }
        }
        return processes.size();
    }

private:
    // Reaps the process when it has become our child (we are a subreaper),
    // else watches /proc until it is gone or a zombie.
    static bool ended(pid_t pid) {
        int status = 0;
        const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
        if (reaped == pid)
            return true;
        if (reaped == 0)
            return false;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            return true;
        const std::size_t paren = line.rfind(')');
        return paren == std::string::npos || paren + 2 >= line.size() || line[paren + 2] == 'Z' ||
               line[paren + 2] == 'X';
    }

    static bool waitForEnd(pid_t pid, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!ended(pid)) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    fs::path m_folder;
};

struct ProgramFolder {
    const char* testName;
    const char* folderName;
};

void PrintTo(const ProgramFolder& folder, std::ostream* out) {
    *out << '"' << folder.folderName << '"';
}

class PlayInDosbox : public ::testing::TestWithParam<ProgramFolder> {
protected:
    static void SetUpTestSuite() {
        // DOSBox outlives the runner's middle process; as subreaper the test
        // inherits it and can reap it once it is ended.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    }
    static void TearDownTestSuite() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

// Lays out the shipped data tree with START.COM as game 2's program in the
// program folder at program (created) under temp, headless.
class GameTwoFolder {
public:
    GameTwoFolder(const kx::test::TempDir& temp, const fs::path& program)
        : m_program(program), m_home("HOME", (temp.path() / "home").string()),
          m_video("SDL_VIDEODRIVER", "dummy"), m_audio("SDL_AUDIODRIVER", "dummy") {
        fs::create_directories(program);
        fs::copy(shippedData, program / "data", fs::copy_options::recursive);
        fs::create_directories(program / "data" / "KX2");
        fs::copy_file(kx::test::startComFile, program / "data" / "KX2" / "START.COM");
        // Headless, and no settings of the user's own DOSBox.
        fs::create_directories(temp.path() / "home");
    }
    kx::Layout layout() const {
        return kx::Layout((m_program / "").string(), kx::PathStyle::Posix);
    }
    fs::path done() const { return m_program / "data" / "KX2" / kx::test::startComProofFile; }

private:
    fs::path m_program;
    kx::test::ScopedVariable m_home, m_video, m_audio;
};

// Plays game 2 through the start-script runner and the real DOSBox, and waits
// for START.COM's proof.
void playGameTwoInDosbox(const GameTwoFolder& folder) {
    ASSERT_TRUE(::access(installedDosbox.c_str(), X_OK) == 0)
        << "DOSBox is not installed: " << installedDosbox
        << " is missing. tools/install-deps.sh installs Debian's dosbox package.";
    const kx::Layout layout = folder.layout();
    const auto preparation = kx::preparePlay(layout, 2);
    ASSERT_FALSE(preparation.message) << *preparation.message;

    const DosboxProcesses dosbox(layout.dosboxFolder());
    const auto started = std::chrono::steady_clock::now();
    kx::platform::openStartScript(preparation.startScript, preparation.startScriptText, 0);

    const fs::path done = folder.done();
    const auto deadline = started + 60s;
    while (contentOf(done) != doneText && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    ASSERT_EQ(contentOf(done).value_or("(no file)"), doneText)
        << "after " << seconds << " s; DOSBox processes running in " << layout.dosboxFolder()
        << ": " << dosbox.find().size();
    EXPECT_EQ(dosbox.endAll(), 1u) << "DOSBox ran in the DOSBox folder once";
    EXPECT_TRUE(dosbox.find().empty());
}

TEST_P(PlayInDosbox, DosboxRunsTheGameProgramInTheMountedGameFolder) {
    kx::test::TempDir temp("kx-e2e");
    const GameTwoFolder folder(temp, temp.path() / GetParam().folderName);
    playGameTwoInDosbox(folder);
}

// A program folder under temp whose game 2 folder path is length bytes long.
fs::path programFolderForGameTwoFolderOf(const kx::test::TempDir& temp, std::size_t length) {
    const std::size_t tail = std::string("/data/KX2").size();
    const std::size_t name = length - tail - temp.path().string().size() - 1;
    return temp.path() / std::string(name, 'L');
}

// The longest game folder DOSBox 0.74 mounts (kx::longestMountFolder, with the
// separator it adds): the game runs.
TEST_F(PlayInDosbox, TheLongestGameFolderDosboxMountsPlays) {
    kx::test::TempDir temp("kx-e2e");
    const GameTwoFolder folder(temp,
                               programFolderForGameTwoFolderOf(temp, kx::longestMountFolder - 1));
    ASSERT_EQ(folder.layout().gameFolder(2).size() + 1, kx::longestMountFolder);
    playGameTwoInDosbox(folder);
}

// One byte more: the real DOSBox aborts on such a mount line, so play shows
// its message instead, writes nothing and starts nothing.
TEST_F(PlayInDosbox, AGameFolderOneByteLongerShowsTheMessageInstead) {
    ASSERT_TRUE(::access(installedDosbox.c_str(), X_OK) == 0) << "DOSBox is not installed";
    kx::test::TempDir temp("kx-e2e");
    const GameTwoFolder folder(temp, programFolderForGameTwoFolderOf(temp, kx::longestMountFolder));
    const kx::Layout layout = folder.layout();
    ASSERT_EQ(layout.gameFolder(2).size(), kx::longestMountFolder);

    // What DOSBox does with that mount line.
    const fs::path config = temp.path() / "probe.conf";
    kx::test::writeBytes(config,
                         "[autoexec]\r\n" + kx::mountLine(layout.gameFolder(2)) + "\r\nexit\r\n");
    const pid_t probe = ::fork();
    if (probe == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execl(installedDosbox.c_str(), "dosbox", "-conf", config.c_str(), "-exit", nullptr);
        ::_exit(127);
    }
    const int status = kx::test::reap(probe);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT)
        << "DOSBox mounts a longer folder than kx::longestMountFolder: status " << status;

    const std::string configBefore = kx::test::readBytes(layout.dosboxConfig(2));
    const auto preparation = kx::preparePlay(layout, 2);
    EXPECT_EQ(preparation.message, kx::mountFolderTooLongMessage(layout, 2));
    EXPECT_EQ(kx::test::readBytes(layout.dosboxConfig(2)), configBefore);
    EXPECT_FALSE(fs::exists(layout.startScript()));
}

INSTANTIATE_TEST_SUITE_P(ProgramFolders, PlayInDosbox,
                         ::testing::Values(ProgramFolder{"PlainFolder", "launcher"},
                                           ProgramFolder{"BlanksAndAmpersand",
                                                         "Program Files & Games"},
                                           // DOSBox expands %...% in its [autoexec] lines.
                                           ProgramFolder{"PercentSigns", "100% %PATH% games"}),
                         [](const auto& info) { return std::string(info.param.testName); });

} // namespace
