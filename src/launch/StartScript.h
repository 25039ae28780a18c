#pragma once

#include "catalogue/Paths.h"

#include <string>
#include <string_view>

namespace kx {

// The program that the start script's second line starts.
inline constexpr std::string_view startProgram = "dosbox";

// The start script of game n: two lines, each followed by CR LF. The first
// changes into the DOSBox folder: with backslash paths `cd /d "<folder>"` with
// every "%" doubled, so it works from any drive and no part of the path runs
// as a command; otherwise `cd "<folder>"`. The second is
// "dosbox -conf <GameDir>.conf". The text is in the command interpreter's code page.
std::string startScriptText(const Layout& layout, int n);

} // namespace kx
