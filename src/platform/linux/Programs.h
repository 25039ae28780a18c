#pragma once

#include <optional>
#include <string>
#include <vector>

// Where the start script's program is looked up on Linux: by the check before
// play (placesWithoutProgram) and by the runner (StartScript.cpp) alike.
namespace kx::platform::posix {

// The folders where the runner looks for the start script's program, in its
// order, each once: folder, where it runs the program, then the folders of
// PATH as execvp reads it (with its default when there is none). A relative
// one is taken from folder, as the runner finds it there; an empty one or "."
// is folder itself.
std::vector<std::string> programFolders(const std::string& folder);

// The path of program in place, when a file of that name there may be run.
std::optional<std::string> programIn(const std::string& place, const std::string& program);

} // namespace kx::platform::posix
