// One play at a time per program folder, for real: the machine's named lock,
// the shell, the system's command interpreter reading the start script by
// itself, and the recorder standing in for DOSBox, which logs every start.

#include "RecordedLaunch.h"
#include "WindowsFiles.h"

#include "common/Errors.h"
#include "launch/PlayCommand.h"
#include "platform/Platform.h"

#include "ProgramFolder.h"
#include "TempDir.h"

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <random>
#include <thread>

namespace kx::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Holds the play lock of a DOSBox folder on a thread of its own, as another
// launcher's play does, until it is destroyed.
class LockHolder {
public:
    explicit LockHolder(const std::string& dosboxFolder) {
        std::future<void> taken = m_taken.get_future();
        m_thread = std::thread([this, dosboxFolder] {
            std::future<void> release = m_release.get_future();
            const bool held = platform::runWithPlayLock(dosboxFolder, 10s, [&] {
                m_taken.set_value();
                release.wait();
            });
            if (!held)
                m_taken.set_value();
        });
        taken.wait();
    }
    ~LockHolder() {
        m_release.set_value();
        m_thread.join();
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    std::promise<void> m_taken, m_release;
    std::thread m_thread;
};

// Takes the play lock of a DOSBox folder on a thread that ends while holding
// it, as a launcher that dies during its play.
void abandonLock(const std::string& dosboxFolder) {
    HANDLE thread = ::CreateThread(
        nullptr, 0,
        [](LPVOID folder) -> DWORD {
            platform::runWithPlayLock(*static_cast<const std::string*>(folder), 10s,
                                      [] { ::ExitThread(0); });
            return 1;
        },
        const_cast<std::string*>(&dosboxFolder), 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(::WaitForSingleObject(thread, 30'000), WAIT_OBJECT_0);
    ::CloseHandle(thread);
}

enum class Holder { Nobody, ThisFolder, ThisFolderInOtherLetters, AnotherFolder, DeadLauncher };

struct LockCase {
    const char* label;
    Holder holder;
    bool busy; // the play gives the message and writes nothing
};

void PrintTo(const LockCase& row, std::ostream* out) {
    *out << row.label;
}

class PlayLockTest : public ::testing::TestWithParam<LockCase> {};

// Game 2 is played from "KX" while the lock is held as the case says; a play
// that waits longer than its bound says so and writes nothing.
TEST_P(PlayLockTest, APlayStartsOnlyWhenNoOtherPlayOfItsFolderIsUnderWay) {
    TempDir dir{"kx-lock"};
    const Layout layout = programFolderWithRecorder(dir.withSeparator() + "KX");
    const Layout sameInOtherLetters(dir.withSeparator() + "kx\\", PathStyle::Windows);
    const Layout another = programFolderWithRecorder(dir.withSeparator() + "Other");

    std::optional<LockHolder> holder;
    switch (GetParam().holder) {
    case Holder::Nobody:
        break;
    case Holder::ThisFolder:
        holder.emplace(layout.dosboxFolder());
        break;
    case Holder::ThisFolderInOtherLetters:
        holder.emplace(sameInOtherLetters.dosboxFolder());
        break;
    case Holder::AnotherFolder:
        holder.emplace(another.dosboxFolder());
        break;
    case Holder::DeadLauncher:
        abandonLock(layout.dosboxFolder());
        break;
    }

    const auto message = playGame(layout, 2, 0, 1s);

    if (GetParam().busy) {
        EXPECT_EQ(message, playBusyMessage());
        EXPECT_FALSE(fs::exists(u8path(layout.startScript())));
        EXPECT_EQ(readBytes(u8path(layout.dosboxConfig(2))), shippedConfig);
    } else {
        ASSERT_EQ(message, std::nullopt);
        const auto record = waitForRecord(u8path(recordOf(layout)), 30s);
        ASSERT_TRUE(record) << "dosbox was not started";
        EXPECT_EQ(record->arguments, "-conf KX2.conf");
    }
}

const LockCase lockCases[] = {
    {"free", Holder::Nobody, false},
    {"heldForThisFolder", Holder::ThisFolder, true},
    {"heldForThisFolderNamedInOtherLetters", Holder::ThisFolderInOtherLetters, true},
    {"heldForAnotherFolder", Holder::AnotherFolder, false},
    {"abandonedByALauncherThatEnded", Holder::DeadLauncher, false},
};
INSTANTIATE_TEST_SUITE_P(Holders, PlayLockTest, ::testing::ValuesIn(lockCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Ends the command interpreters this program started that still run, by
// their process ids.
void endOwnInterpreters() {
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more;
         more = ::Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID != ::GetCurrentProcessId() ||
            ::_wcsicmp(entry.szExeFile, L"cmd.exe") != 0)
            continue;
        if (HANDLE process =
                ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID)) {
            ::TerminateProcess(process, 1);
            ::WaitForSingleObject(process, 10'000);
            ::CloseHandle(process);
        }
    }
    ::CloseHandle(snapshot);
}

// The script's program is a batch file that runs on in the interpreter and
// starts nothing: the hand-over ends at its bound all the same, and the
// folder is free for the next play (from another thread: a mutex is its
// holder's again at once).
TEST(PlaysOfOneFolder, APlayWhoseDosboxNeverStartsLetsGoOfTheFolder) {
    TempDir dir{"kx-never"};
    const Layout layout(dir.withSeparator() + "KX\\", PathStyle::Windows);
    fs::create_directories(u8path(layout.gameFolder(2)));
    writeBytes(u8path(layout.dosboxConfig(2)), shippedConfig);
    writeBytes(u8path(layout.dosboxFolder() + "dosbox.bat"),
               "@echo off\r\n:again\r\ngoto again\r\n");

    EXPECT_EQ(playGame(layout, 2, 0), std::nullopt);
    bool free = false;
    std::thread([&] { free = platform::runWithPlayLock(layout.dosboxFolder(), 1s, [] {}); }).join();
    endOwnInterpreters();
    EXPECT_TRUE(free) << "the folder is still held";
}

// Two launchers play games 2 and 3 of one program folder at nearly the same
// moment, round after round: every start is the game of the play that made
// it. The only other outcome allowed is Wine's: its interpreter keeps the
// start script open while it runs, so the second play cannot replace it
// ("Cannot create file ...rungam.bat") and starts nothing.
TEST(PlaysOfOneFolder, TwoPlaysAtOnceEachStartTheirOwnGame) {
    constexpr int rounds = 10;
    TempDir dir{"kx-two"};
    const Layout layout = programFolderWithRecorder(dir.withSeparator() + "KX", {2, 3});
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> gap(0, 100);

    std::vector<std::string> expected;
    int refusedWhileHeld = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int gaps[] = {gap(random), gap(random)};
        std::string outcome[2];
        std::vector<std::thread> players;
        for (int player = 0; player < 2; ++player)
            players.emplace_back([&, player] {
                std::this_thread::sleep_for(std::chrono::milliseconds(gaps[player]));
                try {
                    const auto message = playGame(layout, 2 + player, 0);
                    outcome[player] = message ? *message : "started";
                } catch (const Error& error) {
                    outcome[player] = error.what();
                }
            });
        for (auto& player : players)
            player.join();
        for (int player = 0; player < 2; ++player) {
            if (outcome[player] == "started")
                expected.push_back("-conf KX" + std::to_string(2 + player) + ".conf");
            else if (outcome[player] == "Cannot create file " + layout.startScript())
                ++refusedWhileHeld;
            else
                ADD_FAILURE() << "player of game " << 2 + player << ": " << outcome[player];
        }
        // Every start of this round is logged before the next round begins.
        EXPECT_EQ(startsOf(layout, expected.size(), 30s).size(), expected.size());
    }
    auto starts = startsOf(layout, expected.size(), 30s);
    std::sort(starts.begin(), starts.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(starts, expected) << "a play started another play's game";
    std::printf("[ starts   ] %zu of %d plays started, %d refused while the interpreter held "
                "the script\n",
                expected.size(), 2 * rounds, refusedWhileHeld);
}

} // namespace
} // namespace kx::test
