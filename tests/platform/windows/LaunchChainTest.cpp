// The play command's hand-over for real: the core prepares the files, the
// shell opens the start script, the system's command interpreter runs it, and
// the program it starts as dosbox (a recorder standing in for DOSBox) writes
// down how it was started.

#include "RecordedLaunch.h"
#include "WindowsFiles.h"

#include "catalogue/Paths.h"
#include "launch/PlayCommand.h"
#include "platform/Platform.h"

#include "ProgramFolder.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <random>
#include <thread>

namespace kx::test {
namespace {

namespace fs = std::filesystem;

struct FolderName {
    const char* label;
    const char* folder;
};

void PrintTo(const FolderName& name, std::ostream* out) {
    *out << name.label;
}

// A folder of its own below the given one, removed afterwards.
class ScopedFolder {
public:
    explicit ScopedFolder(const std::string& parent) {
        std::random_device random;
        m_path = parent + "kx-cwd-" + std::to_string(random());
        fs::create_directories(u8path(m_path));
    }
    ~ScopedFolder() {
        std::error_code ignored;
        fs::remove_all(u8path(m_path), ignored);
    }
    ScopedFolder(const ScopedFolder&) = delete;
    ScopedFolder& operator=(const ScopedFolder&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

std::string currentFolder() {
    wchar_t buffer[4 * MAX_PATH];
    return toUtf8(std::wstring_view(buffer, ::GetCurrentDirectoryW(4 * MAX_PATH, buffer)));
}

char driveOf(const std::string& path) {
    return static_cast<char>(::toupper(static_cast<unsigned char>(path[0])));
}

// The program folder, named by the test's parameter, lies in the temporary
// folder; the test's current folder is a folder next to the test program, on
// another drive (under Wine: C: and Z:).
class LaunchChainTest : public ::testing::TestWithParam<FolderName> {
protected:
    void SetUp() override {
        const std::string programFolder = m_dir.withSeparator() + GetParam().folder;
        m_layout.emplace(programFolderWithRecorder(programFolder));

        m_savedFolder = currentFolder();
        m_workFolder.emplace(Layout::ofRunningProgram()->AppPath());
        ASSERT_TRUE(::SetCurrentDirectoryW(toUtf16(m_workFolder->path()).c_str()));
        m_onAnotherDrive = driveOf(m_workFolder->path()) != driveOf(programFolder);
    }

    void TearDown() override {
        if (!m_savedFolder.empty())
            ::SetCurrentDirectoryW(toUtf16(m_savedFolder).c_str());
    }

    // Checks the record of one start, waiting for it at most patience, and
    // that no part of the folder name ran as a command (the names of the
    // injection cases make a folder "pwned").
    void expectDosboxStartedRight(std::chrono::seconds patience) {
        const Layout& layout = *m_layout;
        const auto record = waitForRecord(u8path(recordOf(layout)), patience);
        ASSERT_TRUE(record) << "dosbox was not started";
        EXPECT_EQ(record->arguments, "-conf KX2.conf");
        // The folders by their own names, or by their short names where the
        // code page lacks a character of them.
        std::string dosboxFolder = layout.dosboxFolder();
        dosboxFolder.pop_back();
        EXPECT_TRUE(platform::sameFile(record->currentFolder, dosboxFolder))
            << record->currentFolder;
        EXPECT_TRUE(platform::sameFile(record->mountFolder, layout.gameFolder(2)))
            << record->mountFolder;
        for (const auto& folder : {m_dir.path(), u8path(layout.AppPath()),
                                   u8path(layout.dosboxFolder()), u8path(m_workFolder->path())})
            EXPECT_FALSE(fs::exists(folder / "pwned"))
                << "a part of the folder name ran as a command";
    }

    TempDir m_dir{"kx-launch"};
    std::optional<Layout> m_layout;
    std::string m_savedFolder;
    std::optional<ScopedFolder> m_workFolder;
    bool m_onAnotherDrive = false;
};

TEST_P(LaunchChainTest, TheShellOpensTheStartScriptAndDosboxStartsInItsFolder) {
    const PlayPreparation play = preparePlay(*m_layout, 2);
    ASSERT_FALSE(play.message);
    const auto failure = startDosbox(play.startScript, play.startScriptText, 0);
    EXPECT_FALSE(failure) << startFailedMessage(*m_layout, *failure);
    expectDosboxStartedRight(std::chrono::seconds(30)); // started; its record may be on its way
}

// The script itself reaches the DOSBox folder from a current folder on
// another drive, with no working folder given to the interpreter.
TEST_P(LaunchChainTest, TheStartScriptWorksFromAnotherDrive) {
    if (!m_onAnotherDrive)
        GTEST_SKIP() << "the temporary folder and the test program are on one drive";
    const PlayPreparation play = preparePlay(*m_layout, 2);
    ASSERT_FALSE(play.message);
    wchar_t interpreter[MAX_PATH];
    ASSERT_GT(::GetEnvironmentVariableW(L"ComSpec", interpreter, MAX_PATH), 0u);
    std::wstring commandLine = L"cmd.exe /d /c \"\"" + toUtf16(play.startScript) + L"\"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(::CreateProcessW(interpreter, commandLine.data(), nullptr, nullptr, FALSE, 0,
                                 nullptr, nullptr, &startup, &process));
    EXPECT_EQ(::WaitForSingleObject(process.hProcess, 60'000), WAIT_OBJECT_0);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    expectDosboxStartedRight(std::chrono::seconds(2)); // the interpreter waited for dosbox
}

// The check before play and the command interpreter agree on a relative
// folder of PATH: both take it from the DOSBox folder, whatever the current
// folder of the launcher.
TEST(LaunchChain, TheInterpreterFindsDosboxInARelativePathFolderAsTheCheckDoes) {
    TempDir dir{"kx-launch"};
    const Layout layout(dir.withSeparator() + "KX\\", PathStyle::Windows);
    fs::create_directories(u8path(layout.gameFolder(2)));
    writeBytes(u8path(layout.dosboxConfig(2)), shippedConfig);
    const std::string bin = layout.dosboxFolder() + "bin\\";
    fs::create_directories(u8path(bin));
    const std::string recorder = Layout::ofRunningProgram()->AppPath() + KX_LAUNCH_RECORDER;
    ASSERT_TRUE(::CopyFileW(toUtf16(recorder).c_str(), toUtf16(bin + "dosbox.exe").c_str(), TRUE));
    wchar_t path[32767];
    const DWORD length = ::GetEnvironmentVariableW(L"PATH", path, 32767);
    const ScopedVariable relativeFirst("PATH", "bin;" + toUtf8(std::wstring_view(path, length)));

    const PlayPreparation play = preparePlay(layout, 2);
    ASSERT_EQ(play.message, std::nullopt);
    const auto failure = startDosbox(play.startScript, play.startScriptText, 0);
    EXPECT_FALSE(failure) << startFailedMessage(layout, *failure);

    const auto record = waitForRecord(u8path(bin + "launch-record.txt"), std::chrono::seconds(30));
    ASSERT_TRUE(record) << "dosbox was not started";
    EXPECT_EQ(record->arguments, "-conf KX2.conf");
    std::string dosboxFolder = layout.dosboxFolder();
    dosboxFolder.pop_back();
    EXPECT_TRUE(platform::sameFile(record->currentFolder, dosboxFolder)) << record->currentFolder;
}

// Program folder names: blanks, "&", "%", "^", parentheses, a command hidden
// in the name, and characters outside ASCII, which the interpreter and DOSBox
// read in their own code pages, some of which lack them.
const FolderName folderNames[] = {
    {"blanks", "Program Files Games"},
    {"ampersand", "Tom & Jerry"},
    {"percent", "100% a%kx_none%b%%c"},
    {"caret", "a^b^^c"},
    {"parentheses", "Games (x86)"},
    {"command", "x & md pwned & rem"},
    {"commandAfterParenthesis", "(x) & md pwned"},
    {"accentedLetter", "Jeux é"},
    {"umlaut", "Spiele ü"},
    {"emDash", "Games—KX"},
    {"rightQuote", "Player’s Games"},
    {"numeroSign", "Games №2"},
    {"guillemets", "«Games»"},
    {"cjk", "游戏"},
    {"emoji", "Games 🎮"},
};
INSTANTIATE_TEST_SUITE_P(FolderNames, LaunchChainTest, ::testing::ValuesIn(folderNames),
                         [](const auto& info) { return std::string(info.param.label); });

// Play from a folder whose look-alike (what a best-fit conversion would make
// of its name) lies beside it, with a DOSBox of its own: DOSBox starts in the
// folder played from, and the look-alike's is never started.
TEST(LaunchChain, PlayNeverEntersALookAlikeFolder) {
    const struct {
        const char* played;
        const char* lookAlike;
    } pairs[] = {
        {"Games—KX", "Games-KX"},
        {"Player’s Games", "Player's Games"},
        {"Games-é", "Games-e"},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.played);
        TempDir dir{"kx-lookalike"};
        const Layout played = programFolderWithRecorder(dir.withSeparator() + pair.played);
        const Layout lookAlike = programFolderWithRecorder(dir.withSeparator() + pair.lookAlike);

        const PlayPreparation play = preparePlay(played, 2);
        ASSERT_FALSE(play.message) << *play.message;
        platform::openStartScript(play.startScript, play.startScriptText, 0);
        const auto record = waitForRecord(u8path(recordOf(played)), std::chrono::seconds(30));
        ASSERT_TRUE(record) << "dosbox of " << pair.played << " was not started";
        EXPECT_TRUE(platform::sameFile(record->mountFolder, played.gameFolder(2)))
            << record->mountFolder;
        EXPECT_FALSE(fs::exists(u8path(recordOf(lookAlike))))
            << "the dosbox of " << pair.lookAlike << " was started";
    }
}

// Where a folder has no short name and DOSBox's code page lacks a character
// of it, play says so and writes nothing: not the configuration, not the
// start script. (A character only the console's code page lacks is no
// hindrance: StartFailureTest.)
TEST(LaunchChain, AFolderThatCannotBeNamedIsRefusedBeforeAnythingIsWritten) {
    const NoShortNames noShortNames;
    for (const char* name : {"游戏", "Games 🎮"}) {
        SCOPED_TRACE(name);
        TempDir dir{"kx-unsayable"};
        const Layout layout = programFolderWithRecorder(dir.withSeparator() + name);

        const PlayPreparation play = preparePlay(layout, 2);

        EXPECT_EQ(play.message,
                  folderNotSayableMessage(platform::TextReader::Program, layout.gameFolder(2)));
        EXPECT_EQ(readBytes(u8path(layout.dosboxConfig(2))), shippedConfig);
        EXPECT_FALSE(fs::exists(u8path(layout.startScript())));
    }
}

} // namespace
} // namespace kx::test
