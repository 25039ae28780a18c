#pragma once

#include <windows.h>

#include "platform/Platform.h"
#include "platform/windows/Utf16.h"

#include "ScopedVariable.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Small helpers of the Windows tests, which work with UTF-8 paths as the
// launcher does and look at files through the system's own calls.
namespace kx::test {

using platform::toUtf16;
using platform::toUtf8;

// A path from UTF-8 text, whatever the narrow code page of the C++ library.
std::filesystem::path u8path(std::string_view utf8);

// The file's attributes, or INVALID_FILE_ATTRIBUTES.
DWORD attributesOf(const std::string& path);
void setAttributes(const std::string& path, DWORD attributes);

// Tells the slow DOSBox stand-in (kx_start_stand_in.exe as dosbox.exe in
// dosboxFolder) to end, and waits until it has, 10 s at most: its file, which
// the system keeps while it runs, is then removed, and the test's folder can go.
void releaseSlowStandIn(const std::filesystem::path& dosboxFolder);

// The platform layer acts as on a file system without short (8.3) names
// while it lives.
class NoShortNames {
public:
    NoShortNames() { platform::setShortNamesAvailable(false); }
    ~NoShortNames() { platform::setShortNamesAvailable(true); }
    NoShortNames(const NoShortNames&) = delete;
    NoShortNames& operator=(const NoShortNames&) = delete;
};

} // namespace kx::test
