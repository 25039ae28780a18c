/*
 * Turns UTF-8 paths into wide strings for the file calls of Windows.
 */
#include "WindowsFiles.h"

#include <stdexcept>

namespace kx::test {

std::filesystem::path u8path(std::string_view utf8) {
    return std::filesystem::path(wide(utf8));
}

DWORD attributesOf(const std::string& path) {
    // A missing path gives INVALID_FILE_ATTRIBUTES here, whereas setAttributes throws.
    return ::GetFileAttributesW(wide(path).c_str());
}

void setAttributes(const std::string& path, DWORD attributes) {
    if (!::SetFileAttributesW(wide(path).c_str(), attributes))
        throw std::runtime_error("cannot set the attributes of " + path);
}

} // namespace kx::test
