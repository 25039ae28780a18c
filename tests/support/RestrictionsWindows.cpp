#include "Restrictions.h"

#include <windows.h>

namespace kx::test {

// Windows keeps a read-only file from being replaced for every user; that is
// all fs::permissions can set here.
std::optional<std::string> errorTextAsOrdinaryUser(const std::filesystem::path&,
                                                   const std::function<void()>& action) {
    return errorTextOf(action);
}

bool accessBitsHold() {
    return false;
}

std::optional<std::string> errorTextWithFullDisk(const std::function<void()>&) {
    return std::nullopt;
}

// The standard library's resize_file stops at 2 GiB here.
void setFileSize(const std::filesystem::path& path, std::uint64_t size) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    const bool done = file != INVALID_HANDLE_VALUE &&
                      ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);
    if (!done)
        throw std::filesystem::filesystem_error(
            "cannot set the size", path,
            std::error_code(static_cast<int>(::GetLastError()), std::system_category()));
}

bool makeHidden(const std::filesystem::path& file) {
    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           ::SetFileAttributesW(file.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN) != 0;
}

} // namespace kx::test
