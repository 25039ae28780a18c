// A DOSBox that is there but does not run, handed over for real: the shell
// opens the start script, the system's command interpreter runs it, and the
// hand-over tells what kept DOSBox from running; a DOSBox that is slow to
// show its window holds the hand-over until its window is up.

#include "RecordedLaunch.h"
#include "WindowsFiles.h"

#include "catalogue/Paths.h"
#include "common/Errors.h"
#include "launch/PlayCommand.h"
#include "launch/StartScript.h"
#include "platform/Platform.h"

#include "ProgramFolder.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kx::test {
namespace {

namespace fs = std::filesystem;
using Cause = StartFailure::Cause;

// A program folder named as players name theirs, whose DOSBox is the stand-in
// of StartStandIn.cpp doing what mode says, and the start script of game 2
// written as play writes it.
Layout folderWithStandIn(const TempDir& dir, const std::string& mode) {
    const Layout layout =
        programFolderWithRecorder(dir.withSeparator() + "Program Files & 50% Games");
    const std::string dosbox = layout.dosboxFolder() + "dosbox.exe";
    const std::string standIn = Layout::ofRunningProgram()->AppPath() + KX_START_STAND_IN;
    EXPECT_TRUE(::CopyFileW(toUtf16(standIn).c_str(), toUtf16(dosbox).c_str(), FALSE)) << standIn;
    writeBytes(u8path(layout.dosboxFolder() + "stand-in.txt"), mode);
    platform::writeTextFile(layout.startScript(),
                            startScriptText(PathStyle::Windows, layout.dosboxFolder(), 2));
    return layout;
}

std::optional<StartFailure> handOver(const Layout& layout) {
    return startDosbox(layout.startScript(), readBytes(u8path(layout.startScript())), 0);
}

TEST(StartFailure, TheHandOverTellsWhatKeptDosboxFromRunning) {
    struct Case {
        const char* name;
        std::optional<std::string> content; // nothing: the failing stand-in
        Cause cause;
        std::string errorLine;
    };
    const Case cases[] = {
        {"empty", std::string(), Cause::NotProgram, ""},
        {"random bytes", randomBytes(64 * 1024), Cause::NotProgram, ""},
        {"a program image for another processor", programImageHeader(0xAA64), Cause::NotProgram,
         ""},
        {"an error line and exit code 1", std::nullopt, Cause::ExitCode,
         "Exit to error: could not open video"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir{"kx-start"};
        const Layout layout = folderWithStandIn(dir, "fails");
        const std::string dosbox = layout.dosboxFolder() + "dosbox.exe";
        if (c.content)
            writeBytes(u8path(dosbox), *c.content);

        const auto failure = handOver(layout);

        ASSERT_TRUE(failure.has_value());
        EXPECT_TRUE(platform::sameFile(failure->program, dosbox)) << failure->program;
        if (c.cause == Cause::NotProgram) {
            // The interpreter's "not recognized", or the loader's "not a
            // valid program" where it gets that far.
            EXPECT_TRUE(failure->cause == Cause::NotProgram ||
                        failure->cause == Cause::DamagedProgram)
                << static_cast<int>(failure->cause) << " " << failure->code;
        } else {
            EXPECT_EQ(failure->cause, c.cause);
            EXPECT_EQ(failure->code, 1);
        }
        EXPECT_EQ(failure->errorLine, c.errorLine);
    }
}

// A start script the shell cannot open is an error, with the system's text.
TEST(StartFailure, AScriptTheShellCannotOpenIsAnError) {
    TempDir dir{"kx-start"};
    const std::string script = dir.withSeparator() + "gone\\rungam.bat";
    try {
        platform::openStartScript(script,
                                  startScriptText(PathStyle::Windows, dir.withSeparator(), 2), 0);
        ADD_FAILURE() << "no error";
    } catch (const StartError& error) {
        const std::string text = error.what();
        EXPECT_TRUE(text.starts_with("Не удалось выполнить файл запуска \"" + script + "\": "))
            << text;
        EXPECT_GT(text.size(), script.size() + 40) << "without the system's text";
    }
}

// The stand-in's window comes 2 s after its process: the hand-over ends once
// it is up, not when the process appears, and then tells of no failure.
TEST(StartFailure, TheHandOverEndsOnceTheWindowIsUp) {
    TempDir dir{"kx-start"};
    const Layout layout = folderWithStandIn(dir, "slow");
    const fs::path folder = u8path(layout.dosboxFolder());

    const auto failure = handOver(layout);

    EXPECT_EQ(failure.has_value(), false);
    EXPECT_TRUE(fs::exists(folder / "starts.txt"));
    EXPECT_TRUE(fs::exists(folder / "window.txt")) << "the hand-over ended before the window";
    releaseSlowStandIn(folder);
}

// A folder whose name the console's code page lacks a character of, on a
// drive without short names: the start script names it through the
// interpreter itself, and DOSBox starts in it.
TEST(StartFailure, AFolderTheConsoleCannotNamePlays) {
    const NoShortNames noShortNames;
    TempDir dir{"kx-start"};
    const Layout layout = programFolderWithRecorder(dir.withSeparator() + "Games—KX");

    const PlayPreparation play = preparePlay(layout, 2);

    ASSERT_EQ(play.message, std::nullopt) << *play.message;
    EXPECT_EQ(play.startScriptText, "cd /d \"%~dp0\"\r\ndosbox -conf KX2.conf\r\n");
    EXPECT_EQ(startDosbox(play.startScript, play.startScriptText, 0).has_value(), false);
    const auto record = waitForRecord(u8path(recordOf(layout)), std::chrono::seconds(30));
    ASSERT_TRUE(record) << "dosbox was not started";
    std::string dosboxFolder = layout.dosboxFolder();
    dosboxFolder.pop_back();
    EXPECT_TRUE(platform::sameFile(record->currentFolder, dosboxFolder)) << record->currentFolder;
    EXPECT_TRUE(platform::sameFile(record->mountFolder, layout.gameFolder(2)))
        << record->mountFolder;
}

} // namespace
} // namespace kx::test
