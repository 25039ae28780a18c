#pragma once

#include <string>
#include <string_view>

// Windows only: the launcher's UTF-8 text and the UTF-16 text of the system's
// wide calls, converted the one way the launcher does it (the platform layer
// and the Windows tests alike).
namespace kx::platform {

std::wstring toUtf16(std::string_view utf8);
std::string toUtf8(std::wstring_view utf16);

} // namespace kx::platform
