// The start script on Windows: the shell opens it with the command
// interpreter, and the hand-over lasts until the interpreter has read it.

#include "platform/PlatformNative.h"
#include "platform/windows/Helpers.h"

#include <objbase.h>
#include <shellapi.h> // after windows.h, which it needs
#include <tlhelp32.h>

#include <chrono>
#include <cwchar>

namespace kx::platform {

using namespace windows;

namespace {

ULONGLONG ticks(const FILETIME& time) {
    return (ULONGLONG(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The creation time of the process with this id; nothing when it cannot be
// opened.
std::optional<ULONGLONG> creationTime(DWORD processId) {
    Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!process.valid() || !::GetProcessTimes(process.get(), &created, &exited, &kernel, &user))
        return std::nullopt;
    return ticks(created);
}

// Whether the interpreter has started the script's program: a process whose
// parent is the interpreter and that began after it (the id of an ended
// process comes back), other than the console host the system gives the
// interpreter as it starts. A process so new that it has no name yet may be
// that host: it counts once it has one.
bool startedTheProgram(DWORD interpreterId, ULONGLONG interpreterCreated) {
    Handle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.valid())
        return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ParentProcessID != interpreterId || entry.th32ProcessID == interpreterId ||
            entry.szExeFile[0] == L'\0' || ::_wcsicmp(entry.szExeFile, L"conhost.exe") == 0)
            continue;
        const auto created = creationTime(entry.th32ProcessID);
        if (!created || *created >= interpreterCreated)
            return true; // one that has already ended was started too
    }
    return false;
}

// Waits until the interpreter has read the whole script it runs: it has
// started the script's program, or it has ended; at most startScriptTakeBound.
// Without the interpreter's handle nothing tells: the whole bound.
void waitUntilRead(HANDLE interpreter) {
    constexpr DWORD pollMilliseconds = 15;
    if (!interpreter) {
        ::Sleep(static_cast<DWORD>(startScriptTakeBound.count()));
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + startScriptTakeBound;
    const DWORD id = ::GetProcessId(interpreter);
    FILETIME created{}, exited{}, kernel{}, user{};
    ::GetProcessTimes(interpreter, &created, &exited, &kernel, &user);
    while (std::chrono::steady_clock::now() < deadline) {
        if (::WaitForSingleObject(interpreter, pollMilliseconds) != WAIT_TIMEOUT)
            return;
        if (startedTheProgram(id, ticks(created)))
            return;
    }
}

// COM for the shell's extensions on the calling thread, while it lives.
class ComForShell {
public:
    ComForShell()
        : m_initialized(SUCCEEDED(
              ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComForShell() {
        if (m_initialized)
            ::CoUninitialize();
    }
    ComForShell(const ComForShell&) = delete;
    ComForShell& operator=(const ComForShell&) = delete;

private:
    bool m_initialized;
};

} // namespace

namespace native {

// The command interpreter reads the file itself, line by line as it runs it;
// text cannot be handed to it.
void openStartScript(const std::string& scriptPath, std::string_view /*text*/, WindowHandle owner) {
    const ComForShell com;
    const std::wstring file = wide(scriptPath);
    const std::wstring folder = wide(folderOf(scriptPath));
    SHELLEXECUTEINFOW open{};
    open.cbSize = sizeof open;
    // The interpreter's process, to watch; the shell done with the file
    // before this returns (the calling thread may end soon after).
    open.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
    open.hwnd = reinterpret_cast<HWND>(owner);
    open.lpVerb = L"open";
    open.lpFile = file.c_str();
    open.lpDirectory = folder.empty() ? nullptr : folder.c_str();
    open.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&open))
        return; // nothing was started
    waitUntilRead(open.hProcess);
    if (open.hProcess)
        ::CloseHandle(open.hProcess);
}

} // namespace native

} // namespace kx::platform
