#pragma once

#include "catalogue/PathStyle.h"

#include <string>
#include <string_view>

namespace kx {

// The program that the start script's second line starts.
inline constexpr std::string_view startProgram = "dosbox";

// The start script of game n: two lines, each followed by CR LF. The first
// changes into folder, the DOSBox folder as the command interpreter reads it
// (platform::exactPath), in the given path style (changeFolderLine). The
// second is "dosbox -conf <GameDir>.conf".
std::string startScriptText(PathStyle style, std::string_view folder, int n);

// The start script of game n on Windows whose first line changes into the
// script's own folder (changeToOwnFolderLine), the DOSBox folder; the second
// as startScriptText's.
std::string ownFolderStartScriptText(int n);

} // namespace kx
