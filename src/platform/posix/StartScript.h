#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The start script's two lines, read the way the command interpreter reads
// them: line 1 changes the folder (cd, an optional /d, the folder, in
// double-quotes or bare), line 2 names a program and its arguments, separated
// by blanks.
namespace kx::platform {

struct StartScriptCommand {
    std::string folder;
    std::string program;
    std::vector<std::string> arguments;
};

// The command of a start script, or nothing when the text is not two lines of
// that form.
std::optional<StartScriptCommand> parseStartScript(std::string_view text);

} // namespace kx::platform
