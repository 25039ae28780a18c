// What a hand-over that ended at once means for a play: which ends are a
// failed start of DOSBox, and which line of what it wrote is its error.

#include "launch/DosboxStart.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kx {
namespace {

using Cause = platform::ProgramEnd::Cause;

// The marker counts only at the start of a line, once blanks around the line are dropped, and the
// last such line wins even when other text follows it. Without one, the last line that isn't blank
// is taken: "first\n  last words  \n\n" gives "last words". Output of blanks alone gives an empty
// line.
TEST(DosboxErrorLine, IsTheLastMarkedLineOtherwiseTheLastWords) {
    struct Case {
        const char* output;
        const char* line;
    };
    const Case cases[] = {
        {"", ""},
        {"\r\n  \t\r\n", ""},
        {"first\n  last words  \n\n", "last words"},
        {"DOSBox version 0.74-3\r\nExit to error: could not open video\r\nbye\r\n",
         "Exit to error: could not open video"},
        {"Exit to error: first\nExit to error: second\nok\n", "Exit to error: second"},
        {"\tExit to error: Can't init SDL \t", "Exit to error: Can't init SDL"},
        {"an Exit to error: inside a line\nlast", "last"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorLineOf(c.output), c.line) << c.output;
}

TEST(DosboxStartFailure, IsAnEndThatDosboxThatRunsNeverHas) {
    struct Case {
        const char* name;
        platform::ProgramEnd end;
        bool failed;
        // Compared only for rows that expect a failure; the "ended with 0" row leaves it empty.
        std::string errorLine;
    };
    // The exit code alone does not decide. Code 0 with "Bye" is no failure, yet the same code and
    // output with the fourth field true is one, and so is code 0 when a marked error line was
    // written.
    const Case cases[] = {
        {"ended with 0", {Cause::ExitCode, "dosbox", 0, false, "Bye\n"}, false, ""},
        {"ended with 1", {Cause::ExitCode, "dosbox", 1, false, "bad\n"}, true, "bad"},
        {"its error line and 0",
         {Cause::ExitCode, "dosbox", 0, false, "Exit to error: Can't init SDL\nbye\n"},
         true,
         "Exit to error: Can't init SDL"},
        {"a windowed program ended at once with 0",
         {Cause::ExitCode, "dosbox", 0, true, "Bye\n"},
         true,
         "Bye"},
        {"not a program", {Cause::NotProgram, "dosbox", 8, false, ""}, true, ""},
        {"refused by the system", {Cause::SystemError, "dosbox", 2, false, ""}, true, ""},
        {"a damaged image", {Cause::DamagedProgram, "dosbox", 0xC000007B, false, ""}, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto failure = startFailureOf(c.end);
        // This has to stop the test on a mismatch, because the lines below dereference the
        // optional.
        ASSERT_EQ(failure.has_value(), c.failed);
        if (!failure)
            continue;
        EXPECT_EQ(failure->cause, c.end.cause);
        EXPECT_EQ(failure->program, c.end.program);
        EXPECT_EQ(failure->code, c.end.code);
        // Stays empty here since no row has the cause LibraryMissing.
        EXPECT_EQ(failure->library, "");
        EXPECT_EQ(failure->errorLine, c.errorLine);
    }
}

// A missing library is SDL.dll where it is not beside DOSBox; another one,
// unnamed, where it is.
TEST(DosboxStartFailure, NamesTheLibraryMissingBesideDosbox) {
    test::TempDir dir{"kx-library"};
    const std::string program = dir.withSeparator() + "dosbox.exe";
    const platform::ProgramEnd end{.cause = Cause::LibraryMissing, .program = program};
    // The folder is still empty at this point. Writing SDL.dll next changes the answer for the
    // very same end, so the lookup goes by the files beside the program at the time of the call.
    EXPECT_EQ(startFailureOf(end)->library, "SDL.dll");
    test::writeBytes(dir.path() / "SDL.dll", "library");
    EXPECT_EQ(startFailureOf(end)->library, "");
    // Without a program path there is no folder to look in, so no library is named.
    EXPECT_EQ(startFailureOf({.cause = Cause::LibraryMissing})->library, "");
}

} // namespace
} // namespace kx
