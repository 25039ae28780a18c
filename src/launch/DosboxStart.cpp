/*
 * Hands the start script to the platform layer and judges the end it reports. No reported end
 * means no failure; otherwise the error line is picked from the output first, because the verdict
 * depends on it as well as on the exit code.
 */
#include "launch/DosboxStart.h"

#include "common/Lines.h"

namespace kx {

std::string errorLineOf(std::string_view output) {
    std::string_view marked, last;
    forEachLine(output, [&](std::string_view line) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos)
            return;
        line.remove_prefix(start);
        // The line is known to hold a non-blank character, so the search succeeds: "ab  " has size
        // 4 and last position 1, and 2 characters go.
        line.remove_suffix(line.size() - 1 - line.find_last_not_of(" \t"));
        last = line;
        if (line.starts_with(dosboxErrorMark))
            marked = line;
    });
    return std::string(marked.empty() ? last : marked);
}

std::optional<StartFailure> startFailureOf(const platform::ProgramEnd& end) {
    using Cause = StartFailure::Cause;
    StartFailure failure{.cause = end.cause,
                         .program = end.program,
                         .code = end.code,
                         .errorLine = errorLineOf(end.output)};
    if (end.cause == Cause::ExitCode && end.code == 0 && !end.windowedAtOnce &&
        !failure.errorLine.starts_with(dosboxErrorMark))
        return std::nullopt;
    if (end.cause == Cause::LibraryMissing && !end.program.empty()) {
        // The cut keeps the last separator; for a bare name npos + 1 wraps to 0 and the folder is
        // empty.
        const std::string folder = end.program.substr(0, end.program.find_last_of("\\/:") + 1);
        if (!platform::fileExists(folder + std::string(dosboxLibrary)))
            failure.library = dosboxLibrary;
    }
    return failure;
}

std::optional<StartFailure> startDosbox(const std::string& scriptPath, std::string_view text,
                                        platform::WindowHandle owner) {
    const auto end = platform::openStartScript(scriptPath, text, owner, dosboxOutputFiles);
    return end ? startFailureOf(*end) : std::nullopt;
}

} // namespace kx
