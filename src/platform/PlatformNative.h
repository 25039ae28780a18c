#pragma once

#include "platform/Platform.h"

// What each system's implementation file supplies behind the shared parts of
// the platform interface.
namespace kx::platform::native {

void openStartScript(const std::string& scriptPath, std::string_view text, WindowHandle owner);

} // namespace kx::platform::native
