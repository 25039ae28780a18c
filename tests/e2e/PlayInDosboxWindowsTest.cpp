// A start of game 2 from end to end on Windows, with the DOSBox for Windows
// that the launcher's packages ship: the play command prepares the shipped
// configuration, the shell opens the start script, the command interpreter
// starts dosbox.exe in the DOSBox folder, and DOSBox mounts the game folder as
// C: and runs the game's program, START.COM, which leaves a file behind as its
// proof. Headless (SDL's dummy video and audio drivers).

#include "StartCom.h"
#include "TempDir.h"
#include "WindowsFiles.h"
#include "catalogue/Paths.h"
#include "launch/PlayCommand.h"
#include "platform/Platform.h"
#include "platform/windows/Utf16.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h> // after windows.h, which it needs

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kx::platform::toUtf8;
using kx::test::contentOf;

// The DOSBox processes whose program lies in one folder. The shell leaves
// DOSBox running on its own, so the test ends it: when asked, and in any case
// on its way out, also after a failed assertion.
class DosboxProcesses {
public:
    explicit DosboxProcesses(std::string folder) : m_folder(std::move(folder)) {}
    ~DosboxProcesses() { endAll(); }
    DosboxProcesses(const DosboxProcesses&) = delete;
    DosboxProcesses& operator=(const DosboxProcesses&) = delete;

    // Ends every one of them; the number ended.
    std::size_t endAll() const {
        std::size_t ended = 0;
        for (HANDLE process : find()) {
            if (::TerminateProcess(process, 1) &&
                ::WaitForSingleObject(process, 10'000) == WAIT_OBJECT_0)
                ++ended;
            ::CloseHandle(process);
        }
        return ended;
    }

    std::size_t running() const {
        const auto processes = find();
        for (HANDLE process : processes)
            ::CloseHandle(process);
        return processes.size();
    }

private:
    // Open handles of the running dosbox.exe processes whose program lies in
    // the folder; the caller closes them.
    std::vector<HANDLE> find() const {
        std::vector<HANDLE> found;
        HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (snapshot == INVALID_HANDLE_VALUE)
            return found;
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = ::Process32FirstW(snapshot, &entry); more;
             more = ::Process32NextW(snapshot, &entry)) {
            if (::lstrcmpiW(entry.szExeFile, L"dosbox.exe") != 0)
                continue;
            HANDLE process =
                ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE,
                              FALSE, entry.th32ProcessID);
            if (!process)
                continue;
            wchar_t image[4 * MAX_PATH];
            DWORD size = 4 * MAX_PATH;
            if (::QueryFullProcessImageNameW(process, 0, image, &size) &&
                kx::platform::sameFile(toUtf8(std::wstring_view(image, size)),
                                       m_folder + "dosbox.exe"))
                found.push_back(process);
            else
                ::CloseHandle(process);
        }
        ::CloseHandle(snapshot);
        return found;
    }

    std::string m_folder;
};

// The program folder's name has blanks, "&" and "%", which the start script
// and the mount line must carry through the command interpreter and DOSBox;
// or characters that one code page or the other lacks, where DOSBox or the
// interpreter is given the folder's short name.
TEST(PlayInShippedDosbox, DosboxRunsTheGameProgramInTheMountedGameFolder) {
    const fs::path dosboxBuild = KX_DOSBOX_FOR_WINDOWS;
    for (const char* name : {"Program Files & 50% Games", "Player’s Games—é"}) {
        SCOPED_TRACE(name);
        kx::test::TempDir temp("kx-e2e");
        const fs::path program = temp.path() / kx::test::u8path(name);
        fs::create_directories(program / "data" / "KX2");
        fs::copy(KX_SHIPPED_DATA, program / "data" / "_dosbox");
        for (const char* file : {"dosbox.exe", "SDL.dll"})
            fs::copy_file(dosboxBuild / file, program / "data" / "_dosbox" / file);
        fs::copy_file(kx::test::startComFile, program / "data" / "KX2" / "START.COM");
        const kx::test::ScopedVariable video("SDL_VIDEODRIVER", "dummy");
        const kx::test::ScopedVariable audio("SDL_AUDIODRIVER", "dummy");

        const kx::Layout layout(toUtf8((program / "").wstring()), kx::PathStyle::Windows);
        const auto preparation = kx::preparePlay(layout, 2);
        ASSERT_FALSE(preparation.message) << *preparation.message;

        const DosboxProcesses dosbox(layout.dosboxFolder());
        const auto started = std::chrono::steady_clock::now();
        // It runs: no failure to tell.
        EXPECT_FALSE(kx::startDosbox(preparation.startScript, preparation.startScriptText, 0));

        const fs::path done = program / "data" / "KX2" / kx::test::startComProofFile;
        const std::string proof(kx::test::startComProof);
        while (contentOf(done) != proof && std::chrono::steady_clock::now() < started + 60s)
            std::this_thread::sleep_for(100ms);
        const auto seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

        ASSERT_EQ(contentOf(done).value_or("(no file)"), proof)
            << "after " << seconds << " s; DOSBox processes running from " << layout.dosboxFolder()
            << ": " << dosbox.running();
        EXPECT_EQ(dosbox.endAll(), 1u) << "DOSBox ran from the DOSBox folder once";
        EXPECT_EQ(dosbox.running(), 0u);
    }
}

// The shipped DOSBox that cannot run says why: without its SDL.dll the
// system's loader refuses it, and with a video driver SDL lacks it ends
// before its window is ever ready (with 0, after its own error line, which
// the shipped SDL keeps in stdout.txt beside it, and the failure quotes).
TEST(PlayInShippedDosbox, ADosboxThatCannotRunSaysWhy) {
    using Cause = kx::StartFailure::Cause;
    const fs::path dosboxBuild = KX_DOSBOX_FOR_WINDOWS;
    struct Case {
        const char* name;
        bool withLibrary;
        const char* videoDriver;
        Cause cause;
        long long code;
        std::string library;
        std::string errorLine;
    };
    const Case cases[] = {
        {"SDL.dll missing", false, "dummy", Cause::LibraryMissing, 0xC0000135, "SDL.dll", ""},
        {"no video", true, "none", Cause::ExitCode, 0, "",
         "Exit to error: Can't init SDL No available video device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kx::test::TempDir temp("kx-e2e");
        const fs::path program = temp.path() / "Program Files & 50% Games";
        fs::create_directories(program / "data" / "KX2");
        fs::copy(KX_SHIPPED_DATA, program / "data" / "_dosbox");
        fs::copy_file(dosboxBuild / "dosbox.exe", program / "data" / "_dosbox" / "dosbox.exe");
        if (c.withLibrary)
            fs::copy_file(dosboxBuild / "SDL.dll", program / "data" / "_dosbox" / "SDL.dll");
        fs::copy_file(kx::test::startComFile, program / "data" / "KX2" / "START.COM");
        const kx::test::ScopedVariable video("SDL_VIDEODRIVER", c.videoDriver);
        const kx::test::ScopedVariable audio("SDL_AUDIODRIVER", "dummy");
        const kx::Layout layout(toUtf8((program / "").wstring()), kx::PathStyle::Windows);
        const auto preparation = kx::preparePlay(layout, 2);
        ASSERT_FALSE(preparation.message) << *preparation.message;
        const DosboxProcesses dosbox(layout.dosboxFolder());

        const auto failure =
            kx::startDosbox(preparation.startScript, preparation.startScriptText, 0);

        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->cause, c.cause) << failure->code;
        EXPECT_EQ(failure->code, c.code);
        EXPECT_TRUE(kx::platform::sameFile(failure->program, layout.dosboxFolder() + "dosbox.exe"));
        EXPECT_EQ(failure->library, c.library);
        EXPECT_EQ(failure->errorLine, c.errorLine);
        EXPECT_EQ(dosbox.running(), 0u);
    }
}

} // namespace
