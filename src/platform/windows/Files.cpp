// Files and folders on Windows: whether they are there, which are the same,
// listing, creating and removing them.

#include "platform/Platform.h"
#include "platform/windows/Helpers.h"

#include <algorithm>

namespace kx::platform {

using namespace windows;

char separator() {
    return '\\';
}

bool fileExists(const std::string& path) noexcept {
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool folderExists(const std::string& path) noexcept {
    const DWORD attributes = attributesOf(path);
    // A failed lookup returns INVALID_FILE_ATTRIBUTES, which has every bit set, the folder bit
    // among them. Without the first test a missing path would count as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void createFolder(const std::string& path) {
    if (!::CreateDirectoryW(toUtf16(path).c_str(), nullptr))
        throw lastIoError(path);
}

std::vector<std::string> listFiles(const std::string& folder) {
    std::string pattern = folder;
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/' &&
        pattern.back() != ':')
        pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAW entry{};
    HANDLE find = ::FindFirstFileW(toUtf16(pattern).c_str(), &entry);
    std::vector<std::string> names;
    if (find == INVALID_HANDLE_VALUE) {
        // An empty drive root has no entries at all, not even "." and "..".
        if (::GetLastError() == ERROR_FILE_NOT_FOUND)
            return names;
        throw lastIoError(folder);
    }
    constexpr DWORD leftOut =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    do {
        if ((entry.dwFileAttributes & leftOut) == 0)
            names.push_back(toUtf8(entry.cFileName));
    } while (::FindNextFileW(find, &entry));
    const DWORD error = ::GetLastError();
    ::FindClose(find);
    if (error != ERROR_NO_MORE_FILES)
        throw ioError(error, folder);
    std::sort(names.begin(), names.end());
    return names;
}

bool sameFile(const std::string& a, const std::string& b) noexcept {
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    // A file index is unique only within its volume, so the serial number is compared as well.
    // When either file cannot be examined the answer is false.
    return identityOf(a, ia) && identityOf(b, ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

void windows::deleteFile(const std::string& path) noexcept {
    ::DeleteFileW(toUtf16(path).c_str());
}

} // namespace kx::platform
