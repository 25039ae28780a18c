#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The two ways of writing paths the launcher knows. The style of a layout
// decides its separator, where a file name starts (on Windows also after a
// drive's colon, as in "C:SIERRA.EXE") and how the start script changes into
// a folder, so Windows paths are formed and checked byte for byte on any system.
namespace kx {

enum class PathStyle { Windows, Posix };

// The style of this system's own paths.
PathStyle nativePathStyle();

// '\\' for Windows, '/' for POSIX.
char separatorOf(PathStyle style);

// The text after the last separator (Windows: or the last colon) of path, and
// the text up to and including it.
std::string fileNamePart(PathStyle style, std::string_view path);
std::string folderPart(PathStyle style, std::string_view path);

// The start script's line that changes into folder. Windows: `cd /d "<folder>"`
// with every "%" doubled, so it works from any drive and no part of the path
// runs as a command; POSIX: `cd "<folder>"`.
std::string changeFolderLine(PathStyle style, std::string_view folder);

// The start script's line on Windows that changes into the script's own
// folder, which the command interpreter names itself from its command line
// (UTF-16): it needs no code page, for a folder that the console's code page
// cannot name.
inline constexpr std::string_view changeToOwnFolderLine = "cd /d \"%~dp0\"";

} // namespace kx
