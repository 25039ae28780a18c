// Stands in for a DOSBox for Windows, a windowed program as DOSBox is, that
// fails or is slow to show its window; the tests copy it into the DOSBox
// folder as dosbox.exe, with stand-in.txt beside it saying what it does:
//   fails  writes a banner to stdout.txt and DOSBox's error line to
//          stderr.txt beside itself, as SDL keeps a program's output there,
//          and ends at once with exit code 1;
//   slow   adds a line to starts.txt beside itself, waits 2 s, then shows a
//          window and writes window.txt beside itself, and serves its window
//          until release.txt appears beside it (at most 20 s).

#include <windows.h>

#include <string>
#include <string_view>

namespace {

std::wstring ownFolder() {
    wchar_t self[4 * MAX_PATH];
    const std::wstring path(self, ::GetModuleFileNameW(nullptr, self, 4 * MAX_PATH));
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

std::string readFile(const std::wstring& path) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    char buffer[64];
    DWORD read = 0;
    ::ReadFile(file, buffer, sizeof buffer, &read, nullptr);
    ::CloseHandle(file);
    return std::string(buffer, read);
}

bool writeFile(const std::wstring& path, std::string_view bytes, DWORD disposition) {
    HANDLE file = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, disposition, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok =
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    ::CloseHandle(file);
    return ok;
}

int fail(const std::wstring& folder) {
    writeFile(folder + L"stdout.txt", "DOSBox version 0.74-3\r\n", CREATE_ALWAYS);
    writeFile(folder + L"stderr.txt", "Exit to error: could not open video\r\n", CREATE_ALWAYS);
    return 1;
}

int slow(const std::wstring& folder) {
    writeFile(folder + L"starts.txt", "start\n", OPEN_ALWAYS);
    ::Sleep(2000);
    // A window where the system has a display; the message loop either way,
    // which is what tells the system the program waits for input.
    HWND window = ::CreateWindowExW(0, L"STATIC", L"DOSBox stand-in", WS_OVERLAPPEDWINDOW, 0, 0,
                                    320, 200, nullptr, nullptr, nullptr, nullptr);
    if (window)
        ::ShowWindow(window, SW_SHOWNORMAL);
    writeFile(folder + L"window.txt", "", CREATE_ALWAYS);
    ::SetTimer(nullptr, 0, 50, nullptr);
    const DWORD start = ::GetTickCount();
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (::GetFileAttributesW((folder + L"release.txt").c_str()) != INVALID_FILE_ATTRIBUTES ||
            ::GetTickCount() - start > 20000)
            break;
        ::DispatchMessageW(&message);
    }
    return 0;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const std::wstring folder = ownFolder();
    const std::string mode = readFile(folder + L"stand-in.txt");
    if (mode.starts_with("fails"))
        return fail(folder);
    if (mode.starts_with("slow"))
        return slow(folder);
    return 2;
}
