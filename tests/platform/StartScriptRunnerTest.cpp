// The start script on Linux: the runner that starts the program its two lines
// name, detached, from the folder they name (how the lines are read:
// StartScriptCommandTest.cpp).

#include "catalogue/Paths.h"
#include "common/Errors.h"
#include "launch/DosboxStart.h"
#include "launch/StartScript.h"
#include "platform/Platform.h"

#include "ProgramFolder.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kx {
namespace {

namespace fs = std::filesystem;

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: find would match it at each position
// and the loop would not end.
void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// What the stand-in for DOSBox recorded about how it was started.
using Record = std::multimap<std::string, std::string>;

std::optional<Record> waitForRecord(const fs::path& file) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(file)) {
        if (std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Record record;
    const std::string text = test::readBytes(file);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // On a last line without a line feed, end is npos; the count is then larger than what is
        // left, and substr cuts it to the rest of the text.
        const std::string line = text.substr(pos, end - pos);
        const std::size_t eq = line.find('=');
        // Only the first "=" splits the line, so "arg=a=b" is stored as arg with the value "a=b".
        // A line without one becomes a key with an empty value.
        record.emplace(line.substr(0, eq), eq == std::string::npos ? "" : line.substr(eq + 1));
        pos = end == std::string::npos ? text.size() : end + 1;
    }
    return record;
}

std::vector<std::string> valuesOf(const Record& record, const std::string& key) {
    std::vector<std::string> values;
    auto [from, to] = record.equal_range(key);
    for (auto it = from; it != to; ++it)
        values.push_back(it->second);
    return values;
}

// A program folder whose DOSBox folder may hold a stand-in for DOSBox, and a
// folder on PATH that may hold another one. A stand-in records its name, its
// arguments, its folder, its parent, its session and its input into a file,
// then runs until the test releases it.
class StartScriptRunner : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        fs::create_directories(records);
        fs::create_directories(layout.dosboxFolder());
        fs::create_directories(onPath);
        const char* path = std::getenv("PATH");
        // getenv gives null when PATH is not set, and a string must not be built from null.
        savedPath = path ? path : "";
        ::setenv("PATH", (onPath.string() + ":" + savedPath).c_str(), 1);
        platform::writeTextFile(layout.startScript(), script);
    }

    void TearDown() override {
        ::setenv("PATH", savedPath.c_str(), 1);
        test::writeBytes(records / "release", "");
        // Let a stand-in still waiting end before its folders go.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (fs::exists(records / "record") && !fs::exists(records / "finished") &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    void placeStandIn(const fs::path& folder, const std::string& name) {
        std::string script = R"sh(#!/bin/sh
PATH=/usr/bin:/bin # its own tools, whatever PATH the runner was given
read -r pid comm state ppid pgrp sid rest < /proc/$$/stat
{
  printf 'program=%s\n' '@NAME@'
  for a in "$@"; do printf 'arg=%s\n' "$a"; done
  printf 'folder=%s\n' "$(pwd -P)"
  printf 'parent=%s\nsession=%s\n' "$ppid" "$sid"
  printf 'input=%s\n' "$(readlink /proc/$$/fd/0)"
} > '@RECORDS@/record.part'
mv '@RECORDS@/record.part' '@RECORDS@/record'
i=0
while [ ! -e '@RECORDS@/release' ] && [ $i -lt 400 ]; do
  sleep 0.05; i=$((i + 1))
done
: > '@RECORDS@/finished'
)sh";
        // Both values land between single quotes in the shell text, which keeps blanks and commas
        // as they are; a value with a single quote in it would break the script.
        replaceAll(script, "@NAME@", name);
        replaceAll(script, "@RECORDS@", records.string());
        test::writeBytes(folder / "dosbox", script);
        // Without the execute bits the file could not be started as a program.
        fs::permissions(folder / "dosbox", fs::perms::owner_all | fs::perms::group_read |
                                               fs::perms::group_exec | fs::perms::others_read |
                                               fs::perms::others_exec);
    }

    // True when the test program has no child left, running or ended.
    static bool noChildLeft() {
        // Cleared first, so that an ECHILD left by an earlier call cannot pass for the answer of
        // this one.
        errno = 0;
        // With WNOHANG, waitpid gives 0 while a child still runs and the child's id when one has
        // ended without being collected. Only -1 with ECHILD means that there is none of either
        // kind.
        return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
    }

    // Declared first because the members below take their paths from it; it is also destroyed
    // last.
    test::TempDir tmp{"kx-run"};
    fs::path records = tmp.path() / "records";
    fs::path onPath = tmp.path() / "bin";
    Layout layout{(tmp.path() / GetParam()).string() + "/", kx::PathStyle::Posix};
    std::string script = startScriptText(layout.style(), layout.dosboxFolder(), 1);
    std::string savedPath;
};

TEST_P(StartScriptRunner, StartsTheDosboxFolderOwnProgramDetached) {
    // Both places are filled, so the recorded name tells which of the two the runner preferred.
    placeStandIn(layout.dosboxFolder(), "dosbox folder");
    placeStandIn(onPath, "PATH");

    platform::openStartScript(layout.startScript(), script, 0);
    EXPECT_TRUE(noChildLeft());

    const auto record = waitForRecord(records / "record");
    ASSERT_TRUE(record.has_value()) << "the program did not start";
    // Still running: the launcher did not wait for it.
    EXPECT_FALSE(fs::exists(records / "finished"));
    EXPECT_EQ(valuesOf(*record, "program"), std::vector<std::string>{"dosbox folder"});
    EXPECT_EQ(valuesOf(*record, "arg"), (std::vector<std::string>{"-conf", "KX1v.conf"}));
    EXPECT_EQ(valuesOf(*record, "folder"),
              std::vector<std::string>{fs::canonical(layout.dosboxFolder()).string()});
    EXPECT_EQ(valuesOf(*record, "input"), std::vector<std::string>{"/dev/null"});
    // A parent and a session other than the test's own are what makes the program detached.
    EXPECT_NE(valuesOf(*record, "parent"), std::vector<std::string>{std::to_string(::getpid())});
    EXPECT_NE(valuesOf(*record, "session"), std::vector<std::string>{std::to_string(::getsid(0))});
}

TEST_P(StartScriptRunner, FallsBackToTheProgramOnPath) {
    // The DOSBox folder stays empty, which leaves PATH as the only source; the program must still
    // run in the DOSBox folder.
    placeStandIn(onPath, "PATH");

    platform::openStartScript(layout.startScript(), script, 0);
    EXPECT_TRUE(noChildLeft());

    const auto record = waitForRecord(records / "record");
    ASSERT_TRUE(record.has_value()) << "the program did not start";
    EXPECT_EQ(valuesOf(*record, "program"), std::vector<std::string>{"PATH"});
    EXPECT_EQ(valuesOf(*record, "arg"), (std::vector<std::string>{"-conf", "KX1v.conf"}));
    EXPECT_EQ(valuesOf(*record, "folder"),
              std::vector<std::string>{fs::canonical(layout.dosboxFolder()).string()});
}

// The script its writer handed over, not what another launcher has put into
// the file since.
TEST_P(StartScriptRunner, StartsTheScriptItWasHandedWhateverTheFileHoldsNow) {
    placeStandIn(layout.dosboxFolder(), "dosbox folder");
    test::writeBytes(layout.startScript(),
                     startScriptText(layout.style(), layout.dosboxFolder(), 2));

    platform::openStartScript(layout.startScript(), script, 0);

    const auto record = waitForRecord(records / "record");
    ASSERT_TRUE(record.has_value()) << "the program did not start";
    EXPECT_EQ(valuesOf(*record, "arg"), (std::vector<std::string>{"-conf", "KX1v.conf"}));
}

// A relative folder on PATH ("bin", ".") is taken from the DOSBox folder, where
// the runner runs, by the check before play as by the runner itself; the
// launcher's own current folder plays no part.
TEST_P(StartScriptRunner, TakesRelativePathFoldersFromTheDosboxFolder) {
    const fs::path current = tmp.path() / "current";
    fs::create_directories(current / "bin");
    // Two decoys: a runner that took "bin" or "." from the current folder would start one of
    // these.
    placeStandIn(current, "current folder");
    placeStandIn(current / "bin", "current folder, bin");
    const fs::path saved = fs::current_path();
    fs::current_path(current);
    ::setenv("PATH", "bin:.", 1);
    const std::string folder = layout.dosboxFolder();

    // Where the runner looks: the DOSBox folder, its bin, the DOSBox folder again.
    EXPECT_EQ(platform::placesWithoutProgram(folder, "dosbox"),
              (std::vector<std::string>{folder, folder + "bin"}));
    platform::openStartScript(layout.startScript(), script, 0);
    EXPECT_TRUE(noChildLeft());

    // Found where the runner finds it, with nothing in the current folder.
    fs::remove_all(current / "bin");
    fs::remove(current / "dosbox");
    fs::create_directories(layout.dosboxFolder() + "bin");
    placeStandIn(layout.dosboxFolder() + "bin", "DOSBox folder, bin");
    EXPECT_EQ(platform::placesWithoutProgram(folder, "dosbox"), std::nullopt);
    platform::openStartScript(layout.startScript(), script, 0);
    const auto record = waitForRecord(records / "record");
    // Restored before the assertion, which would leave the test on failure with the whole process
    // still in the temporary folder.
    fs::current_path(saved);
    ASSERT_TRUE(record.has_value()) << "the program did not start";
    EXPECT_EQ(valuesOf(*record, "program"), std::vector<std::string>{"DOSBox folder, bin"});
    EXPECT_EQ(valuesOf(*record, "folder"),
              std::vector<std::string>{fs::canonical(layout.dosboxFolder()).string()});
}

TEST_P(StartScriptRunner, ReportsAProgramThatIsMissingOrAScriptThatIsNotTheTwoLines) {
    // No program anywhere: not even the system's own DOSBox is on PATH.
    ::setenv("PATH", onPath.c_str(), 1);
    const auto failure = platform::openStartScript(layout.startScript(), script, 0);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->cause, platform::ProgramEnd::Cause::SystemError);
    EXPECT_EQ(failure->code, ENOENT);
    EXPECT_TRUE(noChildLeft());
    // A script that is not the two lines.
    placeStandIn(layout.dosboxFolder(), "dosbox folder");
    EXPECT_THROW(platform::openStartScript(layout.startScript(), "dosbox -conf KX1v.conf\r\n", 0),
                 StartError);
    EXPECT_TRUE(noChildLeft());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(records / "record"));
}

// A DOSBox that the system does not start, or that ends at once, is reported
// with the cause, its exit code and what it wrote, from which play tells a
// failure with its own error line; one that runs is not reported.
TEST_P(StartScriptRunner, TellsADosboxThatDidNotStartFromOneThatRuns) {
    using Cause = platform::ProgramEnd::Cause;
    struct Case {
        const char* name;
        std::string content;
        std::optional<Cause> cause; // nothing: it runs
        long long code;
        std::string output;
        bool failed; // what play makes of it
        std::string errorLine;
    };
    const Case cases[] = {
        {"empty", "", Cause::NotProgram, ENOEXEC, "", true, ""},
        {"random bytes", test::randomBytes(64 * 1024), Cause::NotProgram, ENOEXEC, "", true, ""},
        {"a script whose interpreter is missing", "#!/nonexistent/sh\n", Cause::SystemError, ENOENT,
         "", true, ""},
        {"an error line and status 1",
         "#!/bin/sh\necho 'DOSBox version 0.74-3'\necho 'Exit to error: could not open video' "
         ">&2\nexit 1\n",
         Cause::ExitCode, 1, "DOSBox version 0.74-3\nExit to error: could not open video\n", true,
         "Exit to error: could not open video"},
        {"the last line and status 3", "#!/bin/sh\nprintf 'first\\n  last words  \\n\\n'\nexit 3\n",
         Cause::ExitCode, 3, "first\n  last words  \n\n", true, "last words"},
        {"DOSBox's error line and status 0",
         "#!/bin/sh\necho 'Exit to error: Can'\\''t init SDL'\necho 'bye'\n", Cause::ExitCode, 0,
         "Exit to error: Can't init SDL\nbye\n", true, "Exit to error: Can't init SDL"},
        {"killed by a signal", "#!/bin/sh\nkill -9 $$\n", Cause::ExitCode, 128 + 9, "", true, ""},
        {"ends at once with success", "#!/bin/sh\necho 'Bye'\n", Cause::ExitCode, 0, "Bye\n", false,
         ""},
        {"runs", "#!/bin/sh\nsleep 5\n", std::nullopt, 0, "", false, ""},
    };
    const fs::path dosbox = fs::path(layout.dosboxFolder()) / "dosbox";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeBytes(dosbox, c.content);
        fs::permissions(dosbox, fs::perms::owner_all);
        const auto end = platform::openStartScript(layout.startScript(), script, 0);
        EXPECT_TRUE(noChildLeft());
        ASSERT_EQ(end.has_value(), c.cause.has_value());
        if (!end)
            continue;
        EXPECT_EQ(end->cause, *c.cause);
        EXPECT_EQ(end->program, dosbox.string());
        EXPECT_EQ(end->code, c.code);
        EXPECT_EQ(end->output, c.output);
        const auto failure = startFailureOf(*end);
        ASSERT_EQ(failure.has_value(), c.failed);
        if (failure) {
            EXPECT_EQ(failure->errorLine, c.errorLine);
        }
    }
}

// A DOSBox that runs past the start writes on into a file nobody reads any
// more: what it writes then is dropped, not kept in memory for hours of play.
TEST_P(StartScriptRunner, KeepsNothingOfWhatARunningDosboxWritesLater) {
    const fs::path dosbox = fs::path(layout.dosboxFolder()) / "dosbox";
    const fs::path size = records / "size";
    test::writeBytes(dosbox, "#!/bin/sh\necho 'DOSBox version 0.74-3'\nsleep 2\n"
                             "head -c 1048576 /dev/zero 2>/dev/null\n"
                             "wc -c < /proc/$$/fd/1 > '" +
                                 size.string() + ".part'\nmv '" + size.string() + ".part' '" +
                                 size.string() + "'\n");
    fs::permissions(dosbox, fs::perms::owner_all);
    ASSERT_FALSE(platform::openStartScript(layout.startScript(), script, 0).has_value());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(size) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(size));
    EXPECT_EQ(test::readBytes(size), "22\n"); // its first line, and nothing after
}

// What the check before play finds in a file: a program of this machine, a
// script, or what keeps it from being one. The files are this test program's
// own with their header changed.
TEST(ProgramFault, TellsProgramsOfThisMachineFromOtherFiles) {
    using platform::ProgramFault;
    test::TempDir tmp{"kx-fault"};
    const std::string own = test::readBytes("/proc/self/exe").substr(0, 4096);
    const auto changed = [&own](std::size_t at, std::string bytes) {
        std::string copy = own;
        copy.replace(at, bytes.size(), bytes);
        return copy;
    };
    struct Case {
        const char* name;
        std::string content;
        ProgramFault fault;
    };
    const Case cases[] = {
        {"this program", own, ProgramFault::None},
        {"a script", "#!/bin/sh\nexit 0\n", ProgramFault::None},
        {"empty", "", ProgramFault::Empty},
        {"random bytes", test::randomBytes(64 * 1024), ProgramFault::NotProgram},
        {"text", "dosbox -conf KX1v.conf\n", ProgramFault::NotProgram},
        {"a Windows program", std::string("MZ\x90\0", 4) + std::string(60, '\0'),
         ProgramFault::NotProgram},
        {"an ELF header cut short", own.substr(0, 20), ProgramFault::NotProgram},
        {"an object file", changed(16, std::string("\x01\x00", 2)), ProgramFault::NotProgram},
        {"another processor", changed(18, std::string("\x08\x00", 2)) /* MIPS */,
         ProgramFault::OtherMachine},
        {"the other byte order", changed(5, own[5] == 1 ? "\x02" : "\x01"),
         ProgramFault::OtherMachine},
        {"the other word size", changed(4, own[4] == 2 ? "\x01" : "\x02"),
         ProgramFault::OtherMachine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = tmp.path() / "dosbox";
        test::writeBytes(file, c.content);
        EXPECT_EQ(platform::programFault(file.string()), c.fault);
    }
    // A file it may not read is the system's to judge.
    if (::geteuid() != 0) {
        fs::permissions(tmp.path() / "dosbox", fs::perms::owner_exec);
        EXPECT_EQ(platform::programFault((tmp.path() / "dosbox").string()), ProgramFault::None);
    }
    // The real DOSBox of the system, where it is installed.
    if (fs::exists("/usr/bin/dosbox")) {
        EXPECT_EQ(platform::programFault("/usr/bin/dosbox"), ProgramFault::None);
    }
}

INSTANTIATE_TEST_SUITE_P(ProgramFolders, StartScriptRunner,
                         ::testing::Values("kx-launcher", "My Games & Co (1) 100%"),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // folder names cannot serve. A third folder would get the second name
                             // again, and GoogleTest refuses duplicates.
                             return std::string(info.index == 0 ? "Plain" : "BlanksAndAmpersand");
                         });

} // namespace
} // namespace kx
