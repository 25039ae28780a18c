#pragma once

#include "platform/Platform.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a start of DOSBox that ended at once means: the hand-over of the start
// script (platform::openStartScript) tells how its program ended and what it
// wrote; here that becomes a failure, with DOSBox's own error line.
namespace kx {

// DOSBox's own line for an error it cannot go on after.
inline constexpr std::string_view dosboxErrorMark = "Exit to error:";

// The files beside dosbox.exe in which SDL for Windows, with its stdio
// redirect, keeps DOSBox's output and errors (where it may write there).
inline const std::vector<std::string> dosboxOutputFiles{"stdout.txt", "stderr.txt"};

// The library DOSBox for Windows comes with, beside it.
inline constexpr std::string_view dosboxLibrary = "SDL.dll";

// Why DOSBox did not start, or ended at once with a failure.
struct StartFailure {
    using Cause = platform::ProgramEnd::Cause;
    Cause cause = Cause::ExitCode;
    std::string program{};   // the file that was to run; empty when not known
    long long code = 0;      // see platform::ProgramEnd
    std::string library{};   // the missing library, when known
    std::string errorLine{}; // DOSBox's own error line, when it wrote one
};

// The line of output (what a program wrote, its last part at least) that
// tells its error: the last one carrying dosboxErrorMark, otherwise the last
// line that is not blank; without its line end and surrounding blanks.
std::string errorLineOf(std::string_view output);

// Whether a hand-over that ended so is a failed start of DOSBox, and which:
// a program that did not start is one; one that ended at once is one when
// its exit code says so, when it wrote DOSBox's error line (DOSBox 0.74 ends
// with 0 after one), or when it was a windowed program (on Windows a DOSBox
// that ran never ends so soon). A missing library is named when SDL.dll is
// not beside the program.
std::optional<StartFailure> startFailureOf(const platform::ProgramEnd& end);

// Hands the start script over (platform::openStartScript, with DOSBox's
// output files) and judges how it ended: nothing once DOSBox runs.
std::optional<StartFailure> startDosbox(const std::string& scriptPath, std::string_view text,
                                        platform::WindowHandle owner);

} // namespace kx
