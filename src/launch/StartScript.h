#pragma once

#include "catalogue/Paths.h"

#include <string>
#include <string_view>

namespace kx {

// The program that the start script's second line starts.
inline constexpr std::string_view startProgram = "dosbox";

// The start script of game n: two lines, each followed by CR LF. The first
// changes into the DOSBox folder in the layout's path style
// (changeFolderLine). The second is
// "dosbox -conf <GameDir>.conf". The text is in the command interpreter's code page.
std::string startScriptText(const Layout& layout, int n);

} // namespace kx
