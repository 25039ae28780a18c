#pragma once

#include "platform/Platform.h"

// What each system's folder (linux/, windows/) supplies behind the shared
// parts of the platform interface (Platform.cpp), and what the shared part
// gives them.
namespace kx::platform::native {

std::optional<ProgramEnd> openStartScript(const std::string& scriptPath, std::string_view text,
                                          WindowHandle owner,
                                          const std::vector<std::string>& outputFiles);

// A temporary file's name (see isTemporaryName) from random bits: 52 of them
// are used.
std::string temporaryName(std::uint64_t randomBits);

} // namespace kx::platform::native
