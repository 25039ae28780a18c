#pragma once

#include "catalogue/PathStyle.h"

#include <string_view>

// What DOSBox needs in the environment it inherits from the launcher, through
// the start script.
namespace kx {

// SDL's choice of video driver, and the one DOSBox for Windows is given:
// dosbox.exe picks SDL's DirectX driver unless the variable is set, and with
// it OpenGL output hangs at DOSBox's start under Wine and the mouse sticks;
// with windib (GDI) both work as on Linux.
inline constexpr std::string_view videoDriverVariable = "SDL_VIDEODRIVER";
inline constexpr std::string_view windowsVideoDriver = "windib";

// Gives the programs the launcher starts, on a system whose paths have
// style, what DOSBox needs: on Windows SDL's windib driver, unless the player
// has set a driver of his own. Elsewhere nothing. At start-up, before any
// other thread runs. True when the environment is as DOSBox needs it.
bool prepareDosboxEnvironment(PathStyle style);

} // namespace kx
