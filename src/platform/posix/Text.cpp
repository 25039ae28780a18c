// The code pages of DOSBox and the command interpreter on POSIX: the
// launcher's own UTF-8, as it is.

#include "platform/Platform.h"

namespace kx::platform {

std::string dosboxText(std::string_view utf8) { return std::string(utf8); }
std::string batchText(std::string_view utf8) { return std::string(utf8); }

} // namespace kx::platform
