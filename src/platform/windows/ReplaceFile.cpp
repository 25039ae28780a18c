// Replacing a file on Windows (writeTextFile), and the cleanup of temporary
// files whose writer is gone.

#include "platform/windows/ReplaceFile.h"

#include "platform/Platform.h"
#include "platform/PlatformNative.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace kx::platform {

namespace windows {

bool isReadOnlyFile(const std::string& path) {
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

namespace {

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

} // namespace

HANDLE createTemporary(const std::string& target, std::string& temporary) {
    const std::string folder = folderOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + temporaryName();
        // Shared for its move only: no one else may open it to read, write
        // or remove it (see removeAbandonedTemporaryFile).
        HANDLE file = ::CreateFileW(toUtf16(temporary).c_str(), GENERIC_WRITE | DELETE,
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

DWORD keptAttributes(const std::string& target) {
    return keptAttributesOf(attributesOf(target));
}

DWORD keptAttributesOf(DWORD attributes) {
    constexpr DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        (attributes & kept) == 0)
        return FILE_ATTRIBUTE_NORMAL;
    return attributes & kept;
}

bool renameOver(HANDLE file, const std::string& target) {
    const std::wstring name = toUtf16(target);
    // The name follows the structure's head, NUL-terminated.
    const std::size_t size =
        offsetof(FILE_RENAME_INFO, FileName) + (name.size() + 1) * sizeof(wchar_t);
    std::vector<char> bytes(size, 0);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(bytes.data());
    rename->ReplaceIfExists = TRUE;
    rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::memcpy(rename->FileName, name.data(), rename->FileNameLength);
    return ::SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(size)) !=
           0;
}

bool replaceWith(Handle& file, const std::string& temporary, const std::string& target,
                 DWORD attributes, Move move) {
    FILE_BASIC_INFO basic{};
    if (attributes != FILE_ATTRIBUTE_NORMAL &&
        ::GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic, sizeof basic)) {
        basic.FileAttributes = attributes;
        ::SetFileInformationByHandle(file.get(), FileBasicInfo, &basic, sizeof basic);
    }
    const bool moved = move == Move::WrittenThrough
                           ? ::MoveFileExW(toUtf16(temporary).c_str(), toUtf16(target).c_str(),
                                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0
                           : renameOver(file.get(), target);
    const DWORD error = ::GetLastError();
    file.close();
    ::SetLastError(error);
    return moved;
}

} // namespace windows

using namespace windows;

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
    if (!replaceWith(file, temporary, path, keptAttributes(path), Move::WrittenThrough)) {
        deleteFile(temporary);
        throw FileCreateError(path);
    }
}

void removeAbandonedTemporaryFile(const std::string& path) noexcept {
    // Its writer holds it open until it has been moved over its target: while
    // it does, an opening that shares it with no one is refused. Removed when
    // closed, and never through a link.
    Handle file(::CreateFileW(toUtf16(path).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

} // namespace kx::platform
