#pragma once

#include "catalogue/Paths.h"

// Temporary files that a write cut short left behind. The launcher writes every
// file it changes to "<name>.kxtmp" next to it and moves that over the file when
// complete; when the launcher or the computer stops in between, the temporary
// file stays.
namespace kx {

// Removes the files whose names end in the temporary suffix directly in the
// DOSBox folder and in each game folder, and nothing else: no other file, no
// folder, nothing in a subfolder. A folder that is missing or cannot be listed,
// and a file that cannot be removed, are left as they are; nothing is reported.
void removeLeftoverTemporaryFiles(const Layout& layout);

} // namespace kx
