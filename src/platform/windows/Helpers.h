#pragma once

#include "common/Errors.h"
#include "platform/windows/Utf16.h"

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

// What the Windows files of the platform layer share: the handle holder, the
// launcher's errors from the system's error codes, UTF-8 and UTF-16 text, the
// pieces of a path, and whole reads and writes. The launcher's UTF-8 paths
// become the wide (UTF-16) system calls' at this boundary (Utf16.h).
namespace kx::platform::windows {

// Whether c is a path separator: '\\' or '/', which the system takes as well.
bool isSeparator(char c);

// The folder part of path, its last separator (or the drive's colon) included.
std::string folderOf(const std::string& path);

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

// The system's own text for an error code, in the user's language, without
// its line end; "error <code>" where the system has none.
std::string systemMessage(DWORD code);

// The error of a failed byte-wise operation on path, from the system's error
// code; it names path.
InOutError ioError(DWORD code, const std::string& path);

InOutError lastIoError(const std::string& path);

DWORD attributesOf(const std::string& path);

// What the file system tells of the file or folder at path, its identity
// (volume serial number and file index) among it; false when it cannot be
// opened.
bool identityOf(const std::string& path, BY_HANDLE_FILE_INFORMATION& info);

// Removes the file at path (Files.cpp). A file that cannot be removed stays as
// it is.
void deleteFile(const std::string& path) noexcept;

// Opens path for reading, a file on a disk only (never a pipe or a device).
HANDLE openForReading(const std::string& path);

// What the first bytes of a file tell of it as a program image (Programs.cpp).
struct ImageHeader {
    enum Kind { Unreadable, Empty, NoImage, Image } kind = Unreadable;
    unsigned machine = 0;   // Image: IMAGE_FILE_MACHINE_...
    unsigned subsystem = 0; // Image: IMAGE_SUBSYSTEM_...; 0 where the file is too short to tell
};
ImageHeader readImageHeader(const std::string& path);

// Writes all of data; false with the system's error set when a write fails or
// stops short.
bool writeAll(HANDLE file, const char* data, std::size_t size);

} // namespace kx::platform::windows
