// Stands in for DOSBox in the launch tests, where the Windows DOSBox cannot
// run: the tests copy it into the DOSBox folder as dosbox.exe. It records how
// the start script started it, in launch-record.txt next to itself (UTF-8,
// written whole or not at all):
//   line 1: its arguments, separated by blanks
//   line 2: its current folder
//   line 3: the folder of the last "mount c" line of the configuration named
//           after -conf, read the way DOSBox reads it: in the ANSI code page,
//           and as a line of a batch file, where "%%" stands for "%"
//   line 4: SDL_VIDEODRIVER of its environment, "(not set)" without one
// and adds its arguments as a line to launch-log.txt next to itself, which so
// holds every start of the folder's DOSBox. With KX_RECORDER_RUNS_MS set it
// then runs that many milliseconds more, as DOSBox would.

#include "WindowsFiles.h" // windows.h, and the UTF-8 conversions of the Windows tests

#include <shellapi.h> // after windows.h, which it needs

#include <cwchar>
#include <string>
#include <string_view>

namespace {

using kx::test::toUtf8;

std::wstring fromAnsi(std::string_view bytes) {
    if (bytes.empty())
        return {};
    const int size = static_cast<int>(bytes.size());
    const int length = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, text.data(), length);
    return text;
}

std::string readFile(const std::wstring& path) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    ::CloseHandle(file);
    return bytes;
}

// The folder between the double-quotes of the configuration's last "mount c " line.
std::string mountFolder(const std::string& config) {
    constexpr std::string_view mount = "mount c \"";
    std::size_t line = config.rfind(mount);
    if (line == std::string::npos)
        return {};
    line += mount.size();
    const std::size_t end = config.find('"', line);
    std::string folder;
    for (std::size_t i = line; i < end && i < config.size(); ++i) {
        folder += config[i];
        if (config[i] == '%' && i + 1 < end && config[i + 1] == '%')
            ++i;
    }
    return toUtf8(fromAnsi(folder));
}

} // namespace

int main() {
    int count = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::wstring arguments, configName;
    for (int i = 1; i < count; ++i) {
        if (i > 1)
            arguments += L' ';
        arguments += argv[i];
        if (std::wstring_view(argv[i - 1]) == L"-conf")
            configName = argv[i];
    }

    wchar_t folder[4 * MAX_PATH];
    const DWORD folderLength = ::GetCurrentDirectoryW(4 * MAX_PATH, folder);

    wchar_t driver[64];
    ::SetLastError(ERROR_SUCCESS);
    const DWORD driverLength = ::GetEnvironmentVariableW(L"SDL_VIDEODRIVER", driver, 64);
    const std::string videoDriver =
        driverLength == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND
            ? "(not set)"
            : toUtf8(std::wstring_view(driver, driverLength < 64 ? driverLength : 0));

    const std::string record = toUtf8(arguments) + "\n" +
                               toUtf8(std::wstring_view(folder, folderLength)) + "\n" +
                               mountFolder(readFile(configName)) + "\n" + videoDriver + "\n";

    wchar_t self[4 * MAX_PATH];
    std::wstring path(self, ::GetModuleFileNameW(nullptr, self, 4 * MAX_PATH));
    const std::wstring folderOfSelf = path.substr(0, path.find_last_of(L'\\') + 1);
    path = folderOfSelf + L"launch-record.txt";

    // One write at the end of the log: starts at one moment each add a whole line.
    const std::string line = toUtf8(arguments) + "\n";
    HANDLE log =
        ::CreateFileW((folderOfSelf + L"launch-log.txt").c_str(), FILE_APPEND_DATA,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
    DWORD logged = 0;
    const bool inLog =
        log != INVALID_HANDLE_VALUE &&
        ::WriteFile(log, line.data(), static_cast<DWORD>(line.size()), &logged, nullptr) &&
        logged == line.size();
    if (log != INVALID_HANDLE_VALUE)
        ::CloseHandle(log);
    if (!inLog)
        return 1;
    const std::wstring temporary = path + L".part";
    HANDLE file =
        ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    const bool ok =
        ::WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr) &&
        written == record.size();
    ::CloseHandle(file);
    const bool recorded =
        ok && ::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
    // KX_RECORDER_RUNS_MS: it keeps running that long, as DOSBox does while
    // its game is played.
    wchar_t runs[16];
    if (::GetEnvironmentVariableW(L"KX_RECORDER_RUNS_MS", runs, 16) > 0)
        ::Sleep(static_cast<DWORD>(std::wcstoul(runs, nullptr, 10)));
    return recorded ? 0 : 1;
}
