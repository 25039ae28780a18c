#pragma once

#include "platform/Platform.h"

// What each system's folder (posix/, windows/) supplies behind the shared
// parts of the platform interface (Platform.cpp), and what the shared part
// gives them.
namespace kx::platform::native {

std::optional<StartFailure> openStartScript(const std::string& scriptPath, std::string_view text,
                                            WindowHandle owner);

// DOSBox's own line for an error it cannot go on after.
inline constexpr std::string_view dosboxErrorMark = "Exit to error:";

// The line of output (what a program wrote, its last part at least) that
// tells its error: the last one carrying dosboxErrorMark, otherwise the last
// line that is not blank; without its line end and surrounding blanks.
std::string errorLineOf(std::string_view output);

// Whether a program that ended at once failed: its exit code says so, or it
// wrote DOSBox's error line (DOSBox 0.74 ends with 0 after one).
bool endedInFailure(long long exitCode, std::string_view output);

// A temporary file's name (see isTemporaryName) from random bits: 52 of them
// are used.
std::string temporaryName(std::uint64_t randomBits);

} // namespace kx::platform::native
