#pragma once

#include "catalogue/Paths.h"

// Temporary files that a write cut short left behind. The launcher writes every
// file it changes to a temporary file of its own next to it ("kx<ten letters or
// digits>.kxtmp") and moves that over the file when complete; when the launcher
// or the computer stops in between, the temporary file stays.
namespace kx {

// Removes the files named as the launcher names its temporary files
// (platform::isTemporaryName) directly in the DOSBox folder and in each game
// folder, except those that a running writer (another launcher on the same
// folder) still holds, and nothing else: no other file, not a player's own
// file that merely ends in the temporary suffix, no folder, nothing in a
// subfolder. A folder that is missing or cannot be listed, and a file that
// cannot be removed, are left as they are; nothing is reported.
void removeLeftoverTemporaryFiles(const Layout& layout);

} // namespace kx
