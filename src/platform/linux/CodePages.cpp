// The folders named in the texts for a program and the start script's runner
// on Linux: both read the launcher's own bytes, and file names are bytes.

#include "platform/Platform.h"

namespace kx::platform {

std::optional<std::string> exactPath(TextReader, const std::string& path) {
    return path;
}

std::string firstMissingCharacter(TextReader, std::string_view) {
    return {};
}

void setShortNamesAvailable(bool) {}

} // namespace kx::platform
