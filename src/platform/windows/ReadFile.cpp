// Reading a text file on Windows, under its size limit.

#include "platform/Platform.h"
#include "platform/PlatformNative.h"
#include "platform/windows/Helpers.h"

namespace kx::platform {

using namespace windows;

// Opens the file, takes its size and hands native::readWhole a callback that reads on from the
// same handle; a failure to open, measure or read throws FileOpenError.
std::string readTextFile(const std::string& path) {
    Handle file(openForReading(path));
    LARGE_INTEGER size{};
    if (!file.valid() || !::GetFileSizeEx(file.get(), &size))
        throw FileOpenError(path);
    return native::readWhole(
        path, static_cast<std::uint64_t>(size.QuadPart), [&](char* buffer, std::size_t count) {
            DWORD read = 0;
            if (!::ReadFile(file.get(), buffer, static_cast<DWORD>(count), &read, nullptr))
                throw FileOpenError(path);
            // Can be less than count: at the end of the file ReadFile succeeds with 0 bytes.
            return static_cast<std::size_t>(read);
        });
}

} // namespace kx::platform
