#include "platform/windows/Helpers.h"

#include <algorithm>

namespace kx::platform {

namespace windows {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

std::string systemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text(buffer ? buffer : L"", length);
    if (buffer)
        ::LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                             text.back() == L'.'))
        text.pop_back();
    return text.empty() ? "error " + std::to_string(code) : toUtf8(text);
}

std::string folderOf(const std::string& path) {
    const std::size_t last = path.find_last_of("\\/:");
    // The separator is kept, so a name can be appended directly: "C:\g\a.txt" gives "C:\g\",
    // "C:a.txt" gives "C:", and a bare name gives "".
    return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

InOutError ioError(DWORD code, const std::string& path) {
    IoFailure kind = IoFailure::Other;
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
        kind = IoFailure::FileNotFound;
        break;
    case ERROR_PATH_NOT_FOUND:
        kind = IoFailure::PathNotFound;
        break;
    case ERROR_TOO_MANY_OPEN_FILES:
        kind = IoFailure::TooManyOpenFiles;
        break;
    case ERROR_ACCESS_DENIED:
        kind = IoFailure::AccessDenied;
        break;
    default:
        break;
    }
    const int number = static_cast<int>(code);
    return InOutError(number, ioFailureText(kind, number), path);
}

InOutError lastIoError(const std::string& path) {
    return ioError(::GetLastError(), path);
}

DWORD attributesOf(const std::string& path) {
    return ::GetFileAttributesW(toUtf16(path).c_str());
}

bool identityOf(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    Handle file(::CreateFileW(toUtf16(path).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file.valid() && ::GetFileInformationByHandle(file.get(), &info) != 0;
}

HANDLE openForReading(const std::string& path) {
    HANDLE file =
        ::CreateFileW(toUtf16(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE && ::GetFileType(file) != FILE_TYPE_DISK) {
        ::CloseHandle(file);
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

bool writeAll(HANDLE file, const char* data, std::size_t size) {
    while (size > 0) {
        // WriteFile counts in 32 bits, so larger data goes out in pieces of at most 1 GiB: 2.5 GiB
        // takes at least three calls.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, data, chunk, &written, nullptr))
            return false;
        // A write that succeeds with no bytes would repeat forever; it is reported as a full disk
        // instead.
        if (written == 0) {
            ::SetLastError(ERROR_DISK_FULL);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

} // namespace windows

std::wstring toUtf16(std::string_view utf8) {
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), length);
    return text;
}

std::string toUtf8(std::wstring_view utf16) {
    if (utf16.empty())
        return {};
    const int size = static_cast<int>(utf16.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, bytes.data(), length, nullptr, nullptr);
    return bytes;
}

} // namespace kx::platform
