// Reading a text file on Windows, under its size limit.

#include "platform/Platform.h"
#include "platform/windows/Helpers.h"

namespace kx::platform {

using namespace windows;

// Checks the size, then gathers the bytes unconverted in pieces of up to 64 KiB; a read that fails
// midway throws as a failed opening does, so partial text is never returned.
std::string readTextFile(const std::string& path) {
    Handle file(openForReading(path));
    LARGE_INTEGER size{};
    if (!file.valid() || !::GetFileSizeEx(file.get(), &size))
        throw FileOpenError(path);
    // Comes before the reserve, so an oversized file costs no memory; a file of exactly the limit
    // passes.
    if (static_cast<std::uint64_t>(size.QuadPart) > largestTextFile)
        throw FileTooLargeError(path, largestTextFile);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    char buffer[1 << 16];
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr))
            throw FileOpenError(path);
        // A successful read of zero bytes marks the end; an empty file returns here on the first
        // pass.
        if (read == 0)
            return bytes;
        bytes.append(buffer, read);
        if (bytes.size() > largestTextFile) // it grows as it is read
            throw FileTooLargeError(path, largestTextFile);
    }
}

} // namespace kx::platform
