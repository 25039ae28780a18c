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

bool makeHidden(const std::filesystem::path& file) {
    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           ::SetFileAttributesW(file.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN) != 0;
}

} // namespace kx::test
