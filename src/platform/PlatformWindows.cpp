// The platform interface on Windows: the wide (UTF-16) system calls, with the
// launcher's UTF-8 paths converted at this boundary.

#include "platform/Errors.h"
#include "platform/Platform.h"
#include "platform/PlatformNative.h"
#include "platform/WideText.h"

#include <windows.h>

#include <shellapi.h> // after windows.h, which it needs

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <random>

namespace kx::platform {

namespace {

std::string folderOf(const std::string& path) {
    const std::size_t last = path.find_last_of("\\/:");
    return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

std::wstring wide(std::string_view utf8) {
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), length);
    return text;
}

// UTF-16 text in the given code page (CP_UTF8 for the launcher's own strings).
std::string narrow(std::wstring_view text, UINT codePage) {
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length =
        ::WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
    return bytes;
}

// Closes a handle when it goes out of scope.
class Handle {
public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle() {
        if (valid())
            ::CloseHandle(m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return m_handle; }
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    // Closes now and reports whether the close succeeded.
    bool close() {
        HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return ::CloseHandle(handle) != 0;
    }

private:
    HANDLE m_handle;
};

// The error of a failed byte-wise operation, from the system's error code.
InOutError ioError(DWORD code) {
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
    return InOutError(number, ioFailureText(kind, number));
}

InOutError lastIoError() {
    return ioError(::GetLastError());
}

DWORD attributesOf(const std::string& path) {
    return ::GetFileAttributesW(wide(path).c_str());
}

bool isReadOnlyFile(const std::string& path) {
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// Opens path for reading, a file on a disk only (never a pipe or a device).
HANDLE openForReading(const std::string& path) {
    HANDLE file = ::CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE && ::GetFileType(file) != FILE_TYPE_DISK) {
        ::CloseHandle(file);
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

// A fresh short temporary file name, whatever the length of the target's name.
std::string temporaryName() {
    static std::atomic<std::uint64_t> counter{[] {
        std::random_device device;
        return (std::uint64_t(device()) << 32) ^ device() ^ ::GetCurrentProcessId();
    }()};
    // A step through the numbers that visits each once, scrambled.
    return native::temporaryName((counter.fetch_add(0x9E3779B97F4A7C15ull) ^ ::GetTickCount64()) *
                                 0xBF58476D1CE4E5B9ull);
}

// A new, empty temporary file of this writer's own next to target, created
// exclusively under a fresh short name (CREATE_NEW: an existing name, a link
// among them, is never opened), held open until it has been moved, so no
// cleanup removes it meanwhile; temporary receives its path. Its dates are
// those of its writing.
HANDLE createTemporary(const std::string& target, std::string& temporary) {
    const std::string folder = folderOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + temporaryName();
        // Shared for its move only: no one else may open it to read, write
        // or remove it (see removeAbandonedTemporaryFile).
        HANDLE file = ::CreateFileW(wide(temporary).c_str(), GENERIC_WRITE | DELETE,
                                    FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            return file;
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return INVALID_HANDLE_VALUE;
    }
    ::SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

// The attributes of the file at target that a file replacing it keeps (not
// read-only: such a file is never replaced); normal ones when there is none.
DWORD keptAttributes(const std::string& target) {
    constexpr DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD attributes = attributesOf(target);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        (attributes & kept) == 0)
        return FILE_ATTRIBUTE_NORMAL;
    return attributes & kept;
}

// Writes all of data; false with the system's error set when a write fails or
// stops short.
bool writeAll(HANDLE file, const char* data, std::size_t size) {
    while (size > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, data, chunk, &written, nullptr))
            return false;
        if (written == 0) {
            ::SetLastError(ERROR_DISK_FULL);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// Copies the rest of in to out; false with the system's error set when a read
// or a write fails.
bool copyBytes(HANDLE in, HANDLE out) {
    static constexpr DWORD bufferSize = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[bufferSize]);
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(in, buffer.get(), bufferSize, &read, nullptr))
            return false;
        if (read == 0)
            return true;
        if (!writeAll(out, buffer.get(), read))
            return false;
    }
}

// Gives the complete temporary file, still open, the attributes it keeps and
// moves it over target, then closes it: it is open, and so cannot be removed
// by a cleanup (removeAbandonedTemporaryFile), until it has its new name.
// False with the system's error set when it cannot be moved.
bool replaceWith(Handle& file, const std::string& temporary, const std::string& target,
                 DWORD attributes) {
    FILE_BASIC_INFO basic{};
    if (::GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic, sizeof basic)) {
        basic.FileAttributes = attributes;
        ::SetFileInformationByHandle(file.get(), FileBasicInfo, &basic, sizeof basic);
    }
    const bool moved = ::MoveFileExW(wide(temporary).c_str(), wide(target).c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    const DWORD error = ::GetLastError();
    file.close();
    ::SetLastError(error);
    return moved;
}

// Text in the given code page; characters it lacks become its default character.
std::string inCodePage(std::string_view utf8, UINT codePage) {
    return narrow(wide(utf8), codePage);
}

} // namespace

char separator() {
    return '\\';
}

std::optional<std::string> executablePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return std::nullopt;
        if (length < buffer.size()) {
            buffer.resize(length);
            return narrow(buffer, CP_UTF8);
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool fileExists(const std::string& path) noexcept {
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool folderExists(const std::string& path) noexcept {
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void createFolder(const std::string& path) {
    if (!::CreateDirectoryW(wide(path).c_str(), nullptr))
        throw lastIoError();
}

std::vector<std::string> listFiles(const std::string& folder) {
    std::string pattern = folder;
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/' &&
        pattern.back() != ':')
        pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAW entry{};
    HANDLE find = ::FindFirstFileW(wide(pattern).c_str(), &entry);
    std::vector<std::string> names;
    if (find == INVALID_HANDLE_VALUE) {
        // An empty drive root has no entries at all, not even "." and "..".
        if (::GetLastError() == ERROR_FILE_NOT_FOUND)
            return names;
        throw lastIoError();
    }
    constexpr DWORD leftOut =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    do {
        if ((entry.dwFileAttributes & leftOut) == 0)
            names.push_back(narrow(entry.cFileName, CP_UTF8));
    } while (::FindNextFileW(find, &entry));
    const DWORD error = ::GetLastError();
    ::FindClose(find);
    if (error != ERROR_NO_MORE_FILES)
        throw ioError(error);
    std::sort(names.begin(), names.end());
    return names;
}

bool sameFile(const std::string& a, const std::string& b) noexcept {
    auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
        Handle file(::CreateFileW(wide(path).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        return file.valid() && ::GetFileInformationByHandle(file.get(), &info) != 0;
    };
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    return identity(a, ia) && identity(b, ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

std::string readTextFile(const std::string& path) {
    Handle file(openForReading(path));
    LARGE_INTEGER size{};
    if (!file.valid() || !::GetFileSizeEx(file.get(), &size))
        throw FileOpenError(path);
    if (static_cast<std::uint64_t>(size.QuadPart) > largestTextFile)
        throw FileTooLargeError(path, largestTextFile);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    char buffer[1 << 16];
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr))
            throw FileOpenError(path);
        if (read == 0)
            return bytes;
        bytes.append(buffer, read);
        if (bytes.size() > largestTextFile) // it grows as it is read
            throw FileTooLargeError(path, largestTextFile);
    }
}

void writeTextFile(const std::string& path, std::string_view bytes) {
    if (folderExists(path) || isReadOnlyFile(path))
        throw FileCreateError(path);
    std::string temporary;
    Handle file(createTemporary(path, temporary));
    if (!file.valid())
        throw FileCreateError(path);
    if (!writeAll(file.get(), bytes.data(), bytes.size()) || !::FlushFileBuffers(file.get())) {
        file.close();
        deleteFile(temporary);
        throw StreamWriteError();
    }
    if (!replaceWith(file, temporary, path, keptAttributes(path))) {
        deleteFile(temporary);
        throw FileCreateError(path);
    }
}

void copyFile(const std::string& source, const std::string& target) {
    Handle in(openForReading(source));
    if (!in.valid())
        throw lastIoError();
    if (isReadOnlyFile(target))
        throw ioError(ERROR_ACCESS_DENIED);
    std::string temporary;
    Handle out(createTemporary(target, temporary));
    if (!out.valid())
        throw lastIoError();
    bool copied = copyBytes(in.get(), out.get()) && ::FlushFileBuffers(out.get());
    DWORD error = copied ? ERROR_SUCCESS : ::GetLastError();
    if (copied && !replaceWith(out, temporary, target, keptAttributes(target))) {
        copied = false;
        error = ::GetLastError();
    }
    if (!copied) {
        out.close();
        deleteFile(temporary);
        throw ioError(error);
    }
}

struct FolderCopy::State {
    std::string source; // the folders, with the separator
    std::string target;
};

FolderCopy::FolderCopy(const std::string& sourceFolder, const std::string& targetFolder) {
    const auto withSeparator = [](const std::string& folder) {
        return !folder.empty() && (folder.back() == '\\' || folder.back() == '/') ? folder
                                                                                  : folder + '\\';
    };
    m_state.reset(new State{withSeparator(sourceFolder), withSeparator(targetFolder)});
}

FolderCopy::~FolderCopy() = default;

void FolderCopy::copy(const std::string& name) {
    const std::string source = m_state->source + name;
    const std::string target = m_state->target + name;
    if (!sameFile(source, target))
        copyFile(source, target);
}

void removeAbandonedTemporaryFile(const std::string& path) noexcept {
    // Its writer holds it open until it has been moved over its target: while
    // it does, an opening that shares it with no one is refused. Removed when
    // closed, and never through a link.
    Handle file(::CreateFileW(wide(path).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

namespace {

// The value of an environment variable of this process, which the command
// interpreter that the shell starts inherits; fallback when it is not set.
std::string environmentVariable(const wchar_t* name, std::string_view fallback) {
    const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0)
        return std::string(fallback);
    std::wstring value(size, L'\0');
    value.resize(::GetEnvironmentVariableW(name, value.data(), size));
    return narrow(value, CP_UTF8);
}

// The entries of a list separated by ";", without the double-quotes that the
// command interpreter drops; empty ones left out.
std::vector<std::string> listEntries(const std::string& list) {
    std::vector<std::string> entries;
    std::string entry;
    for (std::size_t pos = 0; pos <= list.size(); ++pos) {
        if (pos == list.size() || list[pos] == ';') {
            if (!entry.empty())
                entries.push_back(std::move(entry));
            entry.clear();
        } else if (list[pos] != '"') {
            entry += list[pos];
        }
    }
    return entries;
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// A folder of PATH as the command interpreter takes it in its current folder
// folder (which ends with a separator): a full path as it is, a path from
// the root on folder's drive, anything else below folder; "." is folder.
std::string resolvedIn(const std::string& folder, const std::string& entry) {
    if (entry == ".")
        return folder;
    const bool drive = entry.size() >= 2 && entry[1] == ':';
    if (drive || (entry.size() >= 2 && isSeparator(entry[0]) && isSeparator(entry[1])))
        return entry; // C:\..., C:..., \\server\share\...
    if (isSeparator(entry[0]))
        return folder.substr(0, 2) + entry; // \Tools on the drive of C:\...
    return folder + entry;
}

} // namespace

std::optional<std::vector<std::string>> placesWithoutProgram(const std::string& folder,
                                                             const std::string& program) {
    // As the command interpreter looks for a command without a folder or an
    // extension after "cd /d" into folder: in folder, then in each folder of
    // PATH, with each extension of PATHEXT.
    std::vector<std::string> places{folder};
    for (const auto& entry : listEntries(environmentVariable(L"PATH", "")))
        if (const std::string place = resolvedIn(folder, entry);
            std::find(places.begin(), places.end(), place) == places.end())
            places.push_back(place);
    const auto extensions = listEntries(environmentVariable(L"PATHEXT", ".COM;.EXE;.BAT;.CMD"));
    for (const auto& place : places) {
        const std::string named = place + (isSeparator(place.back()) ? "" : "\\") + program;
        for (const auto& extension : extensions)
            if (fileExists(named + extension))
                return std::nullopt;
    }
    return places;
}

void deleteFile(const std::string& path) noexcept {
    ::DeleteFileW(wide(path).c_str());
}

std::string dosboxText(std::string_view utf8) {
    return inCodePage(utf8, CP_ACP);
}
std::string batchText(std::string_view utf8) {
    return inCodePage(utf8, ::GetOEMCP());
}

namespace native {

// The command interpreter reads the file itself, line by line as it runs it;
// text cannot be handed to it.
void openStartScript(const std::string& scriptPath, std::string_view /*text*/, WindowHandle owner) {
    const std::wstring folder = wide(folderOf(scriptPath));
    ::ShellExecuteW(reinterpret_cast<HWND>(owner), L"open", wide(scriptPath).c_str(), nullptr,
                    folder.empty() ? nullptr : folder.c_str(), SW_SHOWNORMAL);
}

} // namespace native

std::wstring toUtf16(std::string_view utf8) { return wide(utf8); }

std::string toUtf8(std::wstring_view utf16) { return narrow(utf16, CP_UTF8); }

} // namespace kx::platform
