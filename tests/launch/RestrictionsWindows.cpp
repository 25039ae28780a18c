#include "Restrictions.h"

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

} // namespace kx::test
