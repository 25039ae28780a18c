// Two launchers on one program folder, measured under the real shell and
// command interpreter: round after round, two player processes (this program
// again) play games 2 and 3 of one folder after random gaps, and the recorder
// standing in for DOSBox logs every start. A round's DOSBox and interpreters
// are ended by their process ids before the next round begins.
//
//   kx_play_race [rounds [largest gap in ms [ms each DOSBox runs]]]
//
// Prints, per round and in total, the starts of the player's own game, the
// starts of another player's game, the busy messages, and the plays refused
// because the start script could not be replaced (Wine's interpreter keeps it
// open while it runs). Exit code 1 when any start was another player's game,
// or a play that said it started has no start.

#include "RecordedLaunch.h"
#include "WindowsFiles.h"

#include "common/Errors.h"
#include "launch/PlayCommand.h"

#include "TempDir.h"

#include <shellapi.h> // after windows.h, which it needs
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace kx;
using namespace kx::test;
using namespace std::chrono_literals;

enum Outcome : DWORD { Started = 0, Busy = 2, ScriptHeld = 3, OtherFailure = 4, NoEnd = 5 };

// Whether a command interpreter runs (in the measurement's Wine prefix, only
// the players' do).
bool anInterpreterRuns() {
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more && !found;
         more = ::Process32NextW(snapshot, &entry))
        found = ::_wcsicmp(entry.szExeFile, L"cmd.exe") == 0;
    ::CloseHandle(snapshot);
    return found;
}

// One player: waits gap milliseconds, then plays game from the folder. A
// start script that cannot be replaced counts as held by the interpreter
// only while one runs.
int play(const std::string& programFolder, int game, int gap) {
    ::Sleep(static_cast<DWORD>(gap));
    const Layout layout(programFolder + "\\", PathStyle::Windows);
    try {
        const auto message = playGame(layout, game, 0);
        if (!message)
            return Started;
        std::fprintf(stderr, "game %d: %s\n", game, message->c_str());
        return *message == playBusyMessage() ? Busy : OtherFailure;
    } catch (const Error& error) {
        std::fprintf(stderr, "game %d: %s\n", game, error.what());
        return std::string(error.what()) == "Cannot create file " + layout.startScript() &&
                       anInterpreterRuns()
                   ? ScriptHeld
                   : OtherFailure;
    }
}

HANDLE startPlayer(const std::string& programFolder, int game, int gap) {
    wchar_t self[4 * MAX_PATH];
    const std::wstring program(self, ::GetModuleFileNameW(nullptr, self, 4 * MAX_PATH));
    std::wstring commandLine = L"\"" + program + L"\" player \"" + toUtf16(programFolder) + L"\" " +
                               std::to_wstring(game) + L" " + std::to_wstring(gap);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &process))
        return nullptr;
    ::CloseHandle(process.hThread);
    return process.hProcess;
}

// Ends the processes that descend from the players (interpreters, DOSBox,
// console hosts), by their ids, deepest first.
void endDescendants(std::set<DWORD> parents) {
    std::vector<DWORD> found;
    for (bool more = true; more;) {
        more = false;
        HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL next = ::Process32FirstW(snapshot, &entry); next;
             next = ::Process32NextW(snapshot, &entry))
            if (parents.count(entry.th32ParentProcessID) && !parents.count(entry.th32ProcessID)) {
                parents.insert(entry.th32ProcessID);
                found.push_back(entry.th32ProcessID);
                more = true;
            }
        ::CloseHandle(snapshot);
    }
    std::reverse(found.begin(), found.end());
    for (DWORD id : found) {
        HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
        if (!process)
            continue;
        ::TerminateProcess(process, 1);
        ::WaitForSingleObject(process, 10'000);
        ::CloseHandle(process);
    }
}

int measure(int rounds, int largestGap, int dosboxRuns) {
    TempDir dir{"kx-race"};
    const Layout layout = programFolderWithRecorder(dir.withSeparator() + "KX", {2, 3});
    ::SetEnvironmentVariableW(L"KX_RECORDER_RUNS_MS", std::to_wstring(dosboxRuns).c_str());
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> gapOf(0, largestGap);
    // lost: a play that said it started, whose start never came.
    int own = 0, others = 0, lost = 0, busy = 0, held = 0, failed = 0;
    std::size_t logged = 0;
    for (int round = 1; round <= rounds; ++round) {
        const int gaps[] = {gapOf(random), gapOf(random)};
        HANDLE players[2];
        std::set<DWORD> ids;
        for (int i = 0; i < 2; ++i) {
            // Without its last backslash, which would escape the closing quote.
            const std::string folder = layout.AppPath();
            players[i] = startPlayer(folder.substr(0, folder.size() - 1), 2 + i, gaps[i]);
            if (!players[i])
                return 2;
            ids.insert(::GetProcessId(players[i]));
        }
        std::vector<std::string> expected;
        DWORD outcome[2];
        for (int i = 0; i < 2; ++i) {
            outcome[i] = ::WaitForSingleObject(players[i], 60'000) == WAIT_OBJECT_0 &&
                                 ::GetExitCodeProcess(players[i], &outcome[i])
                             ? outcome[i]
                             : NoEnd;
            ::CloseHandle(players[i]);
            if (outcome[i] == Started)
                expected.push_back("-conf KX" + std::to_string(2 + i) + ".conf");
            busy += outcome[i] == Busy;
            held += outcome[i] == ScriptHeld;
            failed += outcome[i] != Started && outcome[i] != Busy && outcome[i] != ScriptHeld;
        }
        std::vector<std::string> starts = startsOf(layout, logged + expected.size(), 20s);
        starts.erase(starts.begin(), starts.begin() + static_cast<long>(logged));
        logged += starts.size();
        std::sort(starts.begin(), starts.end());
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> wrong;
        std::set_difference(starts.begin(), starts.end(), expected.begin(), expected.end(),
                            std::back_inserter(wrong));
        std::vector<std::string> missing;
        std::set_difference(expected.begin(), expected.end(), starts.begin(), starts.end(),
                            std::back_inserter(missing));
        others += static_cast<int>(wrong.size());
        lost += static_cast<int>(missing.size());
        own += static_cast<int>(starts.size() - wrong.size());
        std::printf("round %2d: gaps %3d %3d ms, outcomes %lu %lu, starts:", round, gaps[0],
                    gaps[1], outcome[0], outcome[1]);
        for (const auto& start : starts)
            std::printf(" [%s]", start.c_str());
        std::printf("%s\n", wrong.empty() ? "" : "  <- another player's game");
        std::fflush(stdout);
        endDescendants(ids);
    }
    std::printf("%d rounds, gaps 0-%d ms, DOSBox running %d ms: %d starts of the player's own "
                "game, %d of another player's game, %d busy messages, %d refused while the "
                "interpreter held the start script, %d other failures, %d starts that never "
                "came\n",
                rounds, largestGap, dosboxRuns, own, others, busy, held, failed, lost);
    return others == 0 && lost == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "player") {
        int count = 0;
        wchar_t** wideArgv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
        return play(toUtf8(wideArgv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    }
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 50;
    const int largestGap = argc > 2 ? std::atoi(argv[2]) : 500;
    const int dosboxRuns = argc > 3 ? std::atoi(argv[3]) : 20'000;
    return measure(rounds, largestGap, dosboxRuns);
}
