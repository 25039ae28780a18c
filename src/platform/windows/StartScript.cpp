// The start script on Windows: the shell opens it with the command
// interpreter, and the hand-over lasts until the program it names runs (its
// window ready) or has ended, or the interpreter has ended without it.

#include "platform/PlatformNative.h"
#include "platform/StartScriptCommand.h"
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

std::string fileNameOf(const std::string& path) {
    return path.substr(folderOf(path).size());
}

// The script's program among the interpreter's children: a process whose
// parent is the interpreter, that began after it (the id of an ended process
// comes back), and whose image is the file program by the file system's
// identity, not by the text of its path. Anything else the interpreter
// starts (its AutoRun command, the console host) is not it. Null when it is
// not (or no longer) there.
HANDLE findProgram(DWORD interpreterId, ULONGLONG interpreterCreated, const std::string& program) {
    Handle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.valid())
        return nullptr;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ParentProcessID != interpreterId || entry.th32ProcessID == interpreterId)
            continue;
        // WaitForInputIdle asks for the full query right; the limited one
        // still tells the image and the end.
        HANDLE process =
            ::OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, entry.th32ProcessID);
        if (!process)
            process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE,
                                    entry.th32ProcessID);
        if (!process)
            continue;
        FILETIME created{}, exited{}, kernel{}, user{};
        std::wstring image(32768, L'\0');
        DWORD length = static_cast<DWORD>(image.size());
        if (::GetProcessTimes(process, &created, &exited, &kernel, &user) &&
            ticks(created) >= interpreterCreated) {
            if (::QueryFullProcessImageNameW(process, 0, image.data(), &length)
                    ? sameFile(toUtf8(std::wstring_view(image.data(), length)), program)
                    : ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0 &&
                          ::_wcsicmp(entry.szExeFile, toUtf16(fileNameOf(program)).c_str()) == 0)
                return process; // one that has just ended (Wine then tells no image) by its name
        }
        ::CloseHandle(process);
    }
    return nullptr;
}

// What a windowed program keeps beside its image in place of its output and
// errors: the files of outputFiles, each only when written since the given
// moment, one after the other.
std::string outputSince(const std::string& program, const std::vector<std::string>& outputFiles,
                        ULONGLONG since) {
    std::string output;
    for (const std::string& name : outputFiles) {
        const std::string file = folderOf(program) + name;
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!::GetFileAttributesExW(toUtf16(file).c_str(), GetFileExInfoStandard, &data) ||
            ticks(data.ftLastWriteTime) < since)
            continue;
        try {
            output += readTextFile(file) + "\n";
        } catch (const Error&) {
            // unreadable: nothing to quote from it
        }
    }
    return output;
}

// The exit codes of the system and of the command interpreter that tell why
// a program did not start.
constexpr DWORD interpreterUnknownCommand = 9009; // not recognized as a program
constexpr DWORD dllNotFound = 0xC0000135;         // STATUS_DLL_NOT_FOUND
constexpr DWORD invalidImageFormat = 0xC000007B;  // STATUS_INVALID_IMAGE_FORMAT

// Whose end the hand-over saw.
enum class Ended {
    Interpreter,   // the interpreter's, without the program running
    ProgramAtOnce, // the windowed program's, before its window was ready or
                   // within earlyEndBound of its start
    Program,       // the program's, one with no window to wait for
};

// What an exit code says of a start that ended at once: the system's and the
// interpreter's codes for a program that did not start, otherwise the exit
// code and what the program wrote.
ProgramEnd endOf(DWORD code, Ended ended, const std::string& program,
                 const std::vector<std::string>& outputFiles, ULONGLONG since) {
    const bool byInterpreter = ended == Ended::Interpreter;
    using Cause = ProgramEnd::Cause;
    ProgramEnd end{
        .cause = Cause::ExitCode, .program = program, .code = static_cast<long long>(code)};
    if (byInterpreter && (code == interpreterUnknownCommand || code == ERROR_BAD_EXE_FORMAT)) {
        end.cause = Cause::NotProgram;
    } else if (code == dllNotFound) {
        end.cause = Cause::LibraryMissing;
    } else if (code == invalidImageFormat) {
        end.cause = Cause::DamagedProgram;
    } else {
        end.windowedAtOnce = ended == Ended::ProgramAtOnce;
        if (!program.empty())
            end.output = outputSince(program, outputFiles, since);
    }
    return end;
}

std::optional<ProgramEnd> endOf(HANDLE process, Ended ended, const std::string& program,
                                const std::vector<std::string>& outputFiles, ULONGLONG since) {
    DWORD code = 0;
    if (!::GetExitCodeProcess(process, &code))
        return std::nullopt;
    return endOf(code, ended, program, outputFiles, since);
}

// Waits until the hand-over is over, at most startScriptTakeBound: the
// script's program, found among the interpreter's children, has its window
// ready for input and has run for earlyEndBound (a program may touch its
// window and still end at once), or has ended; or the interpreter has ended
// without starting it. A program with no window to wait for (a console
// program) counts as running once it has run for earlyEndBound. What kept
// the program from running, where that is how it ended.
std::optional<ProgramEnd> watchStart(HANDLE interpreter, const std::string& program,
                                     const std::vector<std::string>& outputFiles) {
    constexpr DWORD pollMilliseconds = 15;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + startScriptTakeBound;
    const DWORD id = ::GetProcessId(interpreter);
    FILETIME created{}, exited{}, kernel{}, user{};
    ::GetProcessTimes(interpreter, &created, &exited, &kernel, &user);
    const ULONGLONG since = ticks(created);
    std::optional<Handle> started;
    Clock::time_point runsFrom; // when it was found: it runs from about then
    bool ready = false;         // its window has been ready for input
    // A program that has no window to wait for; not learned from
    // WaitForInputIdle, which fails as well for a windowed one that is still
    // being loaded.
    const bool windowless = readImageHeader(program).subsystem != IMAGE_SUBSYSTEM_WINDOWS_GUI;
    while (Clock::now() < deadline) {
        if (!started) {
            if (::WaitForSingleObject(interpreter, pollMilliseconds) != WAIT_TIMEOUT)
                return endOf(interpreter, Ended::Interpreter, program, outputFiles, since);
            if (HANDLE found = program.empty() ? nullptr : findProgram(id, since, program)) {
                started.emplace(found);
                runsFrom = Clock::now();
            }
            continue;
        }
        // Ended while loading, or its window ready: whichever comes first.
        const DWORD idle = ready || windowless
                               ? ::WaitForSingleObject(started->get(), pollMilliseconds)
                               : ::WaitForInputIdle(started->get(), pollMilliseconds);
        if (::WaitForSingleObject(started->get(), 0) == WAIT_OBJECT_0)
            return endOf(started->get(), windowless ? Ended::Program : Ended::ProgramAtOnce,
                         program, outputFiles, since);
        ready = ready || (!windowless && idle == 0);
        if ((ready || windowless) && Clock::now() - runsFrom >= earlyEndBound)
            return std::nullopt;
    }
    return std::nullopt;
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
// text cannot be handed to it. It tells which program the file names.
std::optional<ProgramEnd> openStartScript(const std::string& scriptPath, std::string_view text,
                                          WindowHandle owner,
                                          const std::vector<std::string>& outputFiles) {
    const ComForShell com;
    const std::wstring file = toUtf16(scriptPath);
    const std::wstring folder = toUtf16(folderOf(scriptPath));
    SHELLEXECUTEINFOW open{};
    open.cbSize = sizeof open;
    // The interpreter's process, to watch; the shell done with the file
    // before this returns (the calling thread may end soon after). The shell
    // shows no box of its own: a failure is the launcher's to tell.
    open.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    open.hwnd = reinterpret_cast<HWND>(owner);
    open.lpVerb = L"open";
    open.lpFile = file.c_str();
    open.lpDirectory = folder.empty() ? nullptr : folder.c_str();
    open.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&open))
        throw StartError(scriptPath, systemMessage(::GetLastError()));
    const Handle interpreter(open.hProcess);
    if (!interpreter.valid()) {
        // Opened by a program that gives no process to watch: nothing tells.
        ::Sleep(static_cast<DWORD>(startScriptTakeBound.count()));
        return std::nullopt;
    }
    // The file the interpreter starts after "cd /d" into the script's folder.
    const std::string program =
        programFile(folderOf(scriptPath), startScriptProgram(text)).value_or(std::string());
    return watchStart(interpreter.get(), program, outputFiles);
}

} // namespace native

} // namespace kx::platform
