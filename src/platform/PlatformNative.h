#pragma once

#include "platform/Platform.h"

// What each system's folder (linux/, windows/) supplies behind the shared
// parts of the platform interface (Platform.cpp), and what the shared part
// gives them.
namespace kx::platform::native {

std::optional<ProgramEnd> openStartScript(const std::string& scriptPath, std::string_view text,
                                          WindowHandle owner,
                                          const std::vector<std::string>& outputFiles);

// The whole content of the file at path, size bytes long as its system
// tells, read chunk by chunk with read (which gives at most count bytes into
// buffer and returns how many, 0 at its end, and throws FileOpenError when
// it fails): FileTooLargeError for a size above largestTextFile before a
// byte is read, and as soon as the file has grown past it while read.
std::string readWhole(const std::string& path, std::uint64_t size,
                      const std::function<std::size_t(char* buffer, std::size_t count)>& read);

// A temporary file's name (see isTemporaryName) from random bits: 52 of them
// are used.
std::string temporaryName(std::uint64_t randomBits);

} // namespace kx::platform::native
