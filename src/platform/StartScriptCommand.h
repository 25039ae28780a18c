#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The start script's two lines, read the way the command interpreter reads
// them: line 1 changes the folder (cd, an optional /d, the folder, in
// double-quotes or bare), line 2 names a program and its arguments, separated
// by blanks. Both systems read them here: the POSIX runner all of it, the
// Windows hand-over the program it watches for.
namespace kx::platform {

struct StartScriptCommand {
    std::string folder;
    std::string program;
    std::vector<std::string> arguments;
};

// The command of a start script, or nothing when the text is not two lines of
// that form.
std::optional<StartScriptCommand> parseStartScript(std::string_view text);

// The program the script's second line names, its first word, whatever the
// other lines hold; empty when there is none.
std::string startScriptProgram(std::string_view text);

} // namespace kx::platform
