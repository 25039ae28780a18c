#pragma once

#include "catalogue/Paths.h"
#include "launch/LineList.h"

#include <cstddef>
#include <string>
#include <string_view>

// The tail of a game's DOSBox configuration: "[autoexec]", a line the launcher
// never touches, then the three launch lines.
namespace kx {

// The line the launch lines follow, the line after it between them.
inline constexpr std::string_view autoexecLine = "[autoexec]";

// "mount c " + folder between double-quotes, folder being the game folder as
// DOSBox reads it (platform::exactPath), "%" doubled.
std::string mountLine(std::string_view folder);
// The longest game folder path that DOSBox 0.74 mounts, in bytes of its code
// page, with the separator DOSBox adds at its end: its mount command writes
// "local directory " and the path into a buffer of 256 bytes. Debian's DOSBox
// aborts on a longer one ("buffer overflow detected"); others overrun.
inline constexpr std::size_t longestMountFolder = 239;

// Whether DOSBox can mount folder, the game folder as DOSBox reads it, in the
// layout's style (longestMountFolder).
bool mountFolderFits(std::string_view folder, PathStyle style);

// GameExe[n], and for game 6 " -o resource.cfg" after it.
std::string runLine(int n);

// Removes the three lines below the line after "[autoexec]" and adds the mount
// line of folder (mountLine), "c:" and the run line of game n at the end. A configuration without
// "[autoexec]" gets that line, a comment line and the launch lines at its end.
// Throws ListIndexError when fewer than four lines follow "[autoexec]".
void setLaunchLines(LineList& config, std::string_view folder, int n);

} // namespace kx
