#pragma once

#include "catalogue/Paths.h"
#include "launch/LineList.h"

#include <array>
#include <string_view>

// The game interpreter's own configuration, RESOURCE.CFG in the game folder.
namespace kx {

inline constexpr std::string_view SoundDriverReplacement = "soundDrv=SNDBLAST.DRV";

// The whole interpreter configuration of game 6.
extern const std::array<std::string_view, 18> Game6InterpreterText;

// Position of the first line whose characters 1-8, 2-9 or 3-10 are exactly
// "soundDrv", or -1.
int findSoundDriverLine(const LineList& config);

// The sound-driver line becomes SoundDriverReplacement, in place; a list
// without one gets it as its last line.
void setSoundDriverLine(LineList& config);

// As GameInterpreterEdit[n] says: the sound-driver line becomes
// SoundDriverReplacement (added at the end when there is none), or the whole
// file gets Game6InterpreterText, or nothing. Throws FileOpenError, FileCreateError,
// StreamWriteError.
void adjustInterpreterConfig(const Layout& layout, int n);

} // namespace kx
