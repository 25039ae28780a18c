// The play command up to the hand-over, on a real program folder: what it
// writes for each game, how it treats the shapes a configuration may have, and
// which files it has written when a step fails.

#include "launch/PlayCommand.h"

#include "ProgramFolder.h"
#include "Restrictions.h"

#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace kx {
namespace {

namespace fs = std::filesystem;
using test::accessBitsHold;
using test::errorTextAsOrdinaryUser;
using test::errorTextOf;
using test::errorTextWithFullDisk;
using test::ProgramFolder;
using test::readBytes;
using test::writeBytes;
using Snapshot = std::map<std::string, std::string>;

// The message names the file below the program folder, so all three roots give the same six texts,
// and a root with a blank in it needs no special care. Game 1's file carries a "v" (KX1v.conf),
// the other five have only their number.
TEST(ConfigNotFoundMessage, NamesTheConfigurationBelowTheProgramFolder) {
    for (const char* appPath : {R"(C:\Games\)", R"(C:\)", R"(D:\Program Files\KX\)"}) {
        SCOPED_TRACE(appPath);
        // The path style is passed in and not taken from the running system, so the Windows texts
        // are checked on Linux too. No folder on disk is needed: the message is made from the
        // layout alone.
        const Layout layout(appPath, kx::PathStyle::Windows);
        EXPECT_EQ(configNotFoundMessage(layout, 1), "Файл \"data\\_dosbox\\KX1v.conf\" не найден!");
        EXPECT_EQ(configNotFoundMessage(layout, 2), "Файл \"data\\_dosbox\\KX2.conf\" не найден!");
        EXPECT_EQ(configNotFoundMessage(layout, 3), "Файл \"data\\_dosbox\\KX3.conf\" не найден!");
        EXPECT_EQ(configNotFoundMessage(layout, 4), "Файл \"data\\_dosbox\\KX4.conf\" не найден!");
        EXPECT_EQ(configNotFoundMessage(layout, 5), "Файл \"data\\_dosbox\\KX5.conf\" не найден!");
        EXPECT_EQ(configNotFoundMessage(layout, 6), "Файл \"data\\_dosbox\\KX6.conf\" не найден!");
    }
    // Under the POSIX style only the separators inside the quotes change. The second check takes
    // the root folder itself as the program folder, which must not put a slash in front of "data".
    EXPECT_EQ(configNotFoundMessage(Layout("/opt/kx/", kx::PathStyle::Posix), 6),
              "Файл \"data/_dosbox/KX6.conf\" не найден!");
    EXPECT_EQ(configNotFoundMessage(Layout("/", kx::PathStyle::Posix), 1),
              "Файл \"data/_dosbox/KX1v.conf\" не найден!");
}

// On Windows, where the packages ship DOSBox, the advice adds that an
// antivirus program may have taken it away.
TEST(StartProgramMissingMessage, NamesThePlacesWithTheAdviceOfTheSystem) {
    EXPECT_EQ(startProgramMissingMessage(Layout(R"(C:\A&B\)", kx::PathStyle::Windows),
                                         {R"(C:\A&B\data\_dosbox\)", R"(C:\Windows)"}),
              "Не найден DOSBox: программы dosbox нет ни в одной из папок, где её ищет "
              "программа: \"C:\\A&&B\\data\\_dosbox\\\", \"C:\\Windows\".\r\n\r\n"
              "Положите DOSBox в папку data\\_dosbox.\r\n\r\n"
              "Возможно, dosbox.exe удалила из папки data\\_dosbox антивирусная программа: "
              "восстановите его из карантина антивируса или распакуйте пакет программы заново.");
    // On Linux the advice offers the dosbox package or the folder, and the paragraph about the
    // antivirus program is absent.
    EXPECT_EQ(startProgramMissingMessage(Layout("/opt/kx/", kx::PathStyle::Posix),
                                         {"/opt/kx/data/_dosbox/", "/usr/bin"}),
              "Не найден DOSBox: программы dosbox нет ни в одной из папок, где её ищет "
              "программа: \"/opt/kx/data/_dosbox/\", \"/usr/bin\".\r\n\r\n"
              "Установите DOSBox (пакет dosbox) или положите его в папку data/_dosbox.");
}

// Each cause in plain words, DOSBox's file named with its "&" doubled for the
// box, its own error line quoted, and the advice where the file is at fault.
TEST(StartFailedMessage, NamesTheFileTheCauseAndDosboxOwnLine) {
    using Cause = StartFailure::Cause;
    // The program folder has an "&" in its name, so every row below that names the file also
    // checks the doubling.
    const Layout windows(R"(C:\A&B\)", kx::PathStyle::Windows);
    const std::string file = R"(C:\A&B\data\_dosbox\dosbox.exe)";
    const std::string named = R"(DOSBox "C:\A&&B\data\_dosbox\dosbox.exe")";
    // Appended to the rows where the system would not start the file. The exit-code rows go
    // without it, since there DOSBox did start.
    const std::string advice = "\r\n\r\nПоложите DOSBox в папку data\\_dosbox.";
    struct Case {
        StartFailure failure;
        std::string message;
    };
    // The fields are the cause, the file, the code, the library's name and DOSBox's own error
    // line. The code shows only for SystemError and ExitCode: the 9009 of the first row appears
    // nowhere in its message. An exit code of 0 is left out, 1 and 3 are written in decimal,
    // 0xC0000005 in hexadecimal. An empty library name gives the general wording, an empty file
    // name leaves the bare word "DOSBox", and an "&" in DOSBox's line is doubled as in a path.
    const Case cases[] = {
        {{Cause::NotProgram, file, 9009, {}, {}},
         "Не удалось запустить " + named + ": система не запускает этот файл, это не программа." +
             advice},
        {{Cause::LibraryMissing, file, 0xC0000135, "SDL.dll", {}},
         "Не удалось запустить " + named + ": не найдена нужная ему библиотека SDL.dll." + advice},
        {{Cause::LibraryMissing, file, 0xC0000135, {}, {}},
         "Не удалось запустить " + named + ": не найдена нужная ему библиотека (DLL)." + advice},
        {{Cause::DamagedProgram, file, 0xC000007B, {}, {}},
         "Не удалось запустить " + named +
             ": файл программы повреждён или сделан для другой системы." + advice},
        {{Cause::SystemError, file, 5, {}, {}},
         "Не удалось запустить " + named + ": система не запускает его (ошибка 5)." + advice},
        {{Cause::ExitCode, file, 1, {}, "Exit to error: could not open video & sound"},
         named + " завершился сразу после запуска с кодом 1.\r\n\r\nDOSBox сообщил: \"Exit to "
                 "error: could not open video && sound\""},
        {{Cause::ExitCode, file, 0, {}, "Exit to error: Can't init SDL"},
         named + " завершился сразу после запуска.\r\n\r\nDOSBox сообщил: \"Exit to error: "
                 "Can't init SDL\""},
        {{Cause::ExitCode, file, 0xC0000005, {}, {}},
         named + " завершился сразу после запуска с кодом 0xC0000005."},
        {{Cause::ExitCode, {}, 3, {}, {}}, "DOSBox завершился сразу после запуска с кодом 3."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(startFailedMessage(windows, c.failure), c.message);
    }
    // The same cause with another code (8 and not 9009) gives the same sentence; only the path and
    // the advice follow the system.
    EXPECT_EQ(startFailedMessage(Layout("/opt/kx/", kx::PathStyle::Posix),
                                 {Cause::NotProgram, "/opt/kx/data/_dosbox/dosbox", 8, {}, {}}),
              "Не удалось запустить DOSBox \"/opt/kx/data/_dosbox/dosbox\": система не запускает "
              "этот файл, это не программа.\r\n\r\nУстановите DOSBox (пакет dosbox) или положите "
              "его в папку data/_dosbox.");
}

// Each test gets a fresh program folder of its own, so what one test writes or breaks cannot reach
// the next. Both parameterised fixtures below derive from this one.
class PlayCommand : public ::testing::Test {
protected:
    // The key of a file in a snapshot.
    std::string key(const fs::path& path) const {
        // The path is relative to the root and has forward slashes on both systems. It has to be
        // spelt as snapshot() spells it: a different spelling would add a second entry for the
        // same file, and the comparison would fail.
        return fs::relative(path, program.root()).generic_string();
    }
    // The command reports in two ways, and the tests rely on the difference: a missing
    // configuration comes back as the message of the result, while a step that fails leaves as an
    // exception.
    PlayPreparation play(int n) const { return preparePlay(program.layout(), n); }

    ProgramFolder program;
};

// The expected state is the whole folder as it was, with three entries replaced. Comparing whole
// snapshots catches a file too many as well as a wrong one, which checking the three files alone
// would not.
TEST_F(PlayCommand, WritesTheLaunchLinesTheStartScriptAndTheInterpreterConfiguration) {
    program.installAll();
    // The games are started one after another in the same folder, and there is a single start
    // script for all six. The snapshot is therefore taken anew in each round: it already holds
    // what the games before have written, and only this game's three files may differ from it.
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE("game " + std::to_string(n));
        Snapshot expected = program.snapshot();
        expected[key(program.config(n))] = program.configAfterStart(n);
        expected[key(program.startScript())] = program.startScriptFor(n);
        expected[key(program.interpreterConfig(n))] = program.interpreterConfigAfterStart(n);

        const PlayPreparation result = play(n);

        EXPECT_EQ(result.message, std::nullopt);
        EXPECT_EQ(result.startScript, program.startScript().string());
        // Nothing else changed, and no temporary file is left.
        EXPECT_EQ(program.snapshot(), expected);
    }
}

// The lines added by one start must be the very lines the next start removes. With "K A B C" below
// the section line, the first start leaves K and the three launch lines; the second takes those
// three away and appends them again, so the bytes are the same.
TEST_F(PlayCommand, ASecondStartChangesNoByte) {
    program.installAll();
    // A configuration without "[autoexec]" is given one at the first start.
    writeBytes(program.config(5), "[sdl]\nfullscreen=false\n");
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE("game " + std::to_string(n));
        play(n);
        // Taken after the first start and not before it, since the first start is expected to
        // change files. The comparison covers the start script and the interpreter configuration
        // as well.
        const Snapshot afterFirst = program.snapshot();
        play(n);
        EXPECT_EQ(program.snapshot(), afterFirst);
    }
}

// The bytes of a configuration before and after one start. The text before may have any line ends;
// the text after has CR LF throughout, because the whole file is written anew and not only the
// lines that change.
struct ShapeRow {
    // Becomes part of the test's name, so it may hold only letters and digits and has to be unique
    // within the table.
    const char* name;
    std::string before;
    std::string after; // "{launch}" stands for the three launch lines
};

// The rule behind the rows: the first line that is "[autoexec]" in any case of letters is looked
// up, the line below it stays, the next three go, everything after them stays, and the launch
// lines are added at the very end. So K, A, B, C, D becomes K, D and the launch lines. The whole
// line has to match, so a blank after the bracket makes it an ordinary line. A lone CR or LF ends
// a line as CR LF does.
const ShapeRow shapeRows[] = {
    {"LfLineEndsAndNoLineEndAtTheEnd",
     "[dosbox]\nmachine=svga_s3\n[autoexec]\n# comment\nmount c old\nc:\nOLD.EXE",
     "[dosbox]\r\nmachine=svga_s3\r\n[autoexec]\r\n# comment\r\n{launch}"},
    {"CrLineEnds", "[dosbox]\rmachine=svga_s3\r[autoexec]\r# comment\rA\rB\rC\r",
     "[dosbox]\r\nmachine=svga_s3\r\n[autoexec]\r\n# comment\r\n{launch}"},
    {"SectionLineInCapitals", "[AUTOEXEC]\r\nrem\r\nA\r\nB\r\nC\r\n",
     "[AUTOEXEC]\r\nrem\r\n{launch}"},
    {"TheLineBelowTheSectionLineStaysEvenEmpty", "[autoexec]\r\n\r\nA\r\nB\r\nC\r\n",
     "[autoexec]\r\n\r\n{launch}"},
    {"TwoSectionLinesTheRemovalsGoBelowTheFirst",
     "[autoexec]\r\nK\r\nA\r\nB\r\nC\r\n[Autoexec]\r\nD\r\nE\r\nF\r\nG\r\n",
     "[autoexec]\r\nK\r\n[Autoexec]\r\nD\r\nE\r\nF\r\nG\r\n{launch}"},
    {"LinesAfterTheLaunchersThreeStay", "[autoexec]\r\nK\r\nA\r\nB\r\nC\r\nD\r\n",
     "[autoexec]\r\nK\r\nD\r\n{launch}"},
    {"ALineWithMoreThanTheSectionNameIsNotIt",
     "[autoexec] \r\n x\r\n[autoexec]\r\nK\r\nA\r\nB\r\nC\r\n",
     "[autoexec] \r\n x\r\n[autoexec]\r\nK\r\n{launch}"},
};

// GoogleTest finds this by its name and argument type and prints the row's name in a failure, in
// place of the bytes of the struct.
void PrintTo(const ShapeRow& row, std::ostream* os) {
    *os << row.name;
}

class ConfigurationShape : public PlayCommand, public ::testing::WithParamInterface<ShapeRow> {};

TEST_P(ConfigurationShape, OnlyTheLaunchersLinesChange) {
    const ShapeRow& row = GetParam();
    // Both games are installed into the same folder, but each has a configuration of its own, so
    // the second round does not meet the file of the first.
    for (int n : {1, 6}) {
        SCOPED_TRACE("game " + std::to_string(n));
        program.install(n);
        writeBytes(program.config(n), row.before);
        std::string after = row.after;
        // The launch lines are what remains of the expected configuration once the head of the
        // shipped one is cut off. This holds only as long as configAfterStart(n) begins with
        // exactly that head.
        const std::string launch =
            program.configAfterStart(n).substr(test::shippedConfigHead.size());
        // 8 is the length of "{launch}". Each row has to contain the placeholder: without it
        // find() gives npos and replace() throws.
        after.replace(after.find("{launch}"), 8, launch);

        EXPECT_EQ(play(n).message, std::nullopt);
        EXPECT_EQ(readBytes(program.config(n)), after);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ConfigurationShape, ::testing::ValuesIn(shapeRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Here the name only goes into the trace of a failure, so unlike a ShapeRow's it may have blanks.
struct NoSectionRow {
    const char* name;
    std::string before;
    std::string keptLines; // the configuration's own lines, written back
};

// Having no section line is no error, while having one with too few lines below it is. The third
// row shows where the border runs: "[autoexec] " with a blank does not count, so it is kept as an
// ordinary line and a proper section line is added further down.
TEST_F(PlayCommand, AConfigurationWithoutTheSectionLineGetsOneAtItsEnd) {
    const NoSectionRow rows[] = {
        {"settings only", "[sdl]\nfullscreen=false\n[dosbox]\nmachine=svga_s3",
         "[sdl]\r\nfullscreen=false\r\n[dosbox]\r\nmachine=svga_s3\r\n"},
        {"empty file", "", ""},
        {"section line with a blank after it", "[autoexec] \r\nmount c x\r\n",
         "[autoexec] \r\nmount c x\r\n"},
    };
    program.install(4);
    const std::string launch = program.configAfterStart(4).substr(test::shippedConfigHead.size());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The file is overwritten for each row, so no row sees what the start of the row before
        // has left.
        writeBytes(program.config(4), row.before);
        EXPECT_EQ(play(4).message, std::nullopt);

        // Its own lines, the section line, one line the launcher may fill
        // (a comment), and the launch lines.
        const std::string after = readBytes(program.config(4));
        // The last of the file's own lines gets a CR LF even where it had no line end, as
        // "machine=svga_s3" in the first row. Otherwise the section line would be glued to it.
        const std::string head = row.keptLines + "[autoexec]\r\n";
        // These two checks are ASSERTs because the cut below counts on the head and the launch
        // lines standing at the two ends.
        ASSERT_TRUE(after.starts_with(head)) << after;
        ASSERT_TRUE(after.ends_with(launch)) << after;
        const std::string between =
            after.substr(head.size(), after.size() - head.size() - launch.size());
        // Together these two checks say that exactly one line stands in between: it ends with CR
        // LF, and no line end comes earlier. For "# x" and CR LF, five bytes, the first line end
        // is at 3, which is 5 - 2. The line matters for the next start, which keeps the line below
        // the section line and removes three more. With only the three launch lines there, that
        // start would stop with "List index out of bounds".
        EXPECT_TRUE(between.ends_with("\r\n")) << after;
        EXPECT_EQ(between.find_first_of("\r\n"), between.size() - 2) << after;
    }
}

// The message comes back in the result and no exception is thrown. The start script of game 2 has
// to survive too, which shows that the configuration is looked for before the script is written.
TEST_F(PlayCommand, AMissingConfigurationStopsTheCommandBeforeAnyWrite) {
    program.installAll();
    play(2); // an earlier start leaves a start script behind
    fs::remove(program.config(3));
    // Unlike the message tests above, this one works in a real folder, so the separators are those
    // of the running system.
    const std::string message = nativePathStyle() == PathStyle::Windows
                                    ? "Файл \"data\\_dosbox\\KX3.conf\" не найден!"
                                    : "Файл \"data/_dosbox/KX3.conf\" не найден!";
    Snapshot before = program.snapshot();
    EXPECT_EQ(play(3).message, message);
    EXPECT_EQ(program.snapshot(), before);

    // A folder of the configuration's name does not count as the configuration.
    fs::create_directory(program.config(3));
    // Taken again because the folder just made is now part of the state that must not change.
    before = program.snapshot();
    EXPECT_EQ(play(3).message, message);
    EXPECT_EQ(program.snapshot(), before);
}

// The message holds the index at which the removal failed, so a row also fixes where in the file
// the removal takes place.
struct ShortSectionRow {
    std::string config;
    const char* message;
};

// The index is the section line's own index plus 2, the first line to be removed. After "[sdl]"
// and "x=1" the section line has index 2, hence 4; as the first line it has index 0, hence 2. The
// index stays the same for all three removals, as the lines below move up. With rem, A and B, two
// removals succeed and the third finds nothing at 2. The removals happen in memory, so the file on
// disk keeps its lines.
TEST_F(PlayCommand, FewerThanFourLinesAfterTheSectionLineWriteNothing) {
    const ShortSectionRow rows[] = {
        {"[sdl]\r\nx=1\r\n[autoexec]\r\n", "List index out of bounds (4)"},
        {"[sdl]\r\nx=1\r\n[autoexec]\r\nrem\r\n", "List index out of bounds (4)"},
        {"[sdl]\r\nx=1\r\n[autoexec]\r\nrem\r\nA\r\n", "List index out of bounds (4)"},
        {"[sdl]\r\nx=1\r\n[autoexec]\r\nrem\r\nA\r\nB\r\n", "List index out of bounds (4)"},
        {"[autoexec]\r\nrem\r\nA\r\nB", "List index out of bounds (2)"},
        // The first section line counts, even if a second one follows it.
        {"[autoexec]\r\nrem\r\n[autoexec]\r\n", "List index out of bounds (2)"},
    };
    program.installAll();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.config);
        writeBytes(program.config(1), row.config);
        const Snapshot before = program.snapshot();
        EXPECT_EQ(errorTextOf([&] { play(1); }), row.message);
        EXPECT_EQ(program.snapshot(), before);
    }
}

// How a failure row runs the command.
enum class RunAs {
    Directly,     // as the tests run: the failure holds for every user, root too
    OrdinaryUser, // a read-only file, with an ordinary user's rights (root may write anything)
    AccessBits,   // an unreadable file or a closed folder: the same, where permission bits
                  // can do that
    FullDisk,     // with writes stopping short
};

// One way to make a start fail, and how far the start gets before it does. A path is known only
// once the test has its own program folder, so the message is a function and not a text.
struct FailureRow {
    const char* name;
    int game;
    // Run on a fully installed program folder. A plain function pointer is enough, as the lambdas
    // in the table capture nothing.
    void (*arrange)(const ProgramFolder&);
    RunAs runAs;
    std::string (*message)(const ProgramFolder&);
    // The two flags follow the order of the steps: configuration, start script, interpreter
    // configuration. A failure at the first step leaves both false, at the second only this one
    // true, at the third both true. True for the script alone cannot occur.
    bool configRewritten;
    bool startScriptWritten;
};

// The file has to go first, since a folder cannot be created under a name that a file holds.
void makeFolder(const fs::path& path) {
    fs::remove(path);
    fs::create_directory(path);
}
// The mode is set exactly as given and not added to the bits already there, so fs::perms::none
// really takes every right away.
void setMode(const fs::path& path, fs::perms mode) {
    fs::permissions(path, mode, fs::perm_options::replace);
}
constexpr auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
// The execute bits are needed so that the files inside can still be opened. Without the write bits
// no file can be created, renamed or removed there.
constexpr auto readOnlyFolder =
    readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

// The text for a file that cannot be opened for reading; cannotCreate below is for one that cannot
// be written. The difference tells a row which half of a step has failed.
std::string cannotOpen(const fs::path& path) {
    return "Cannot open file " + path.string();
}
std::string cannotCreate(const fs::path& path) {
    return "Cannot create file " + path.string();
}
// A file that may be written, in a folder that does not allow replacing it.
std::string folderRefuses(const fs::path& path) {
    // The first line is the usual text; the second names the folder and the bare file name,
    // because here the cause lies in the folder and not in the file.
    return cannotCreate(path) + "\nПапка \"" + path.parent_path().string() +
           "\" не позволяет заменить файл \"" + path.filename().string() + "\"";
}

// The rows follow the steps of the command. For games 1 and 4 a missing interpreter configuration
// says "Cannot open", so it is read before it is written. For game 6 even a missing game folder
// says "Cannot create": its file is written without being read first. DosboxFolderReadOnly and
// Game4FolderReadOnly leave the file itself writable, which is what brings the second line about
// the folder.
const FailureRow failureRows[] = {
    // Reading the configuration.
    {"ConfigUnreadable", 2, [](const ProgramFolder& p) { setMode(p.config(2), fs::perms::none); },
     RunAs::AccessBits, [](const ProgramFolder& p) { return cannotOpen(p.config(2)); }, false,
     false},
    // Writing the configuration.
    {"ConfigReadOnly", 2, [](const ProgramFolder& p) { setMode(p.config(2), readOnly); },
     RunAs::OrdinaryUser, [](const ProgramFolder& p) { return cannotCreate(p.config(2)); }, false,
     false},
    {"DosboxFolderReadOnly", 2,
     [](const ProgramFolder& p) { setMode(p.dosboxFolder(), readOnlyFolder); }, RunAs::AccessBits,
     [](const ProgramFolder& p) { return folderRefuses(p.config(2)); }, false, false},
    {"DiskFullWhileWritingConfig", 2, [](const ProgramFolder&) {}, RunAs::FullDisk,
     [](const ProgramFolder&) { return std::string("Stream write error"); }, false, false},
    // Writing the start script.
    {"StartScriptReadOnly", 1, [](const ProgramFolder& p) { setMode(p.startScript(), readOnly); },
     RunAs::OrdinaryUser, [](const ProgramFolder& p) { return cannotCreate(p.startScript()); },
     true, false},
    {"StartScriptIsAFolder", 1, [](const ProgramFolder& p) { makeFolder(p.startScript()); },
     RunAs::Directly, [](const ProgramFolder& p) { return cannotCreate(p.startScript()); }, true,
     false},
    // Games 1 and 4: reading the interpreter configuration.
    {"Game1InterpreterConfigMissing", 1,
     [](const ProgramFolder& p) { fs::remove(p.interpreterConfig(1)); }, RunAs::Directly,
     [](const ProgramFolder& p) { return cannotOpen(p.interpreterConfig(1)); }, true, true},
    {"Game4InterpreterConfigMissing", 4,
     [](const ProgramFolder& p) { fs::remove(p.interpreterConfig(4)); }, RunAs::Directly,
     [](const ProgramFolder& p) { return cannotOpen(p.interpreterConfig(4)); }, true, true},
    {"Game4InterpreterConfigIsAFolder", 4,
     [](const ProgramFolder& p) { makeFolder(p.interpreterConfig(4)); }, RunAs::Directly,
     [](const ProgramFolder& p) { return cannotOpen(p.interpreterConfig(4)); }, true, true},
    {"Game1InterpreterConfigUnreadable", 1,
     [](const ProgramFolder& p) { setMode(p.interpreterConfig(1), fs::perms::none); },
     RunAs::AccessBits, [](const ProgramFolder& p) { return cannotOpen(p.interpreterConfig(1)); },
     true, true},
    // Games 1 and 4: writing the interpreter configuration.
    {"Game1InterpreterConfigReadOnly", 1,
     [](const ProgramFolder& p) { setMode(p.interpreterConfig(1), readOnly); }, RunAs::OrdinaryUser,
     [](const ProgramFolder& p) { return cannotCreate(p.interpreterConfig(1)); }, true, true},
    {"Game4InterpreterConfigReadOnly", 4,
     [](const ProgramFolder& p) { setMode(p.interpreterConfig(4), readOnly); }, RunAs::OrdinaryUser,
     [](const ProgramFolder& p) { return cannotCreate(p.interpreterConfig(4)); }, true, true},
    {"Game4FolderReadOnly", 4,
     [](const ProgramFolder& p) { setMode(p.gameFolder(4), readOnlyFolder); }, RunAs::AccessBits,
     [](const ProgramFolder& p) { return folderRefuses(p.interpreterConfig(4)); }, true, true},
    // Game 6: writing its interpreter configuration.
    {"Game6FolderMissing", 6, [](const ProgramFolder& p) { fs::remove_all(p.gameFolder(6)); },
     RunAs::Directly, [](const ProgramFolder& p) { return cannotCreate(p.interpreterConfig(6)); },
     true, true},
    {"Game6InterpreterConfigIsAFolder", 6,
     [](const ProgramFolder& p) { makeFolder(p.interpreterConfig(6)); }, RunAs::Directly,
     [](const ProgramFolder& p) { return cannotCreate(p.interpreterConfig(6)); }, true, true},
    {"Game6InterpreterConfigReadOnly", 6,
     [](const ProgramFolder& p) { setMode(p.interpreterConfig(6), readOnly); }, RunAs::OrdinaryUser,
     [](const ProgramFolder& p) { return cannotCreate(p.interpreterConfig(6)); }, true, true},
};

void PrintTo(const FailureRow& row, std::ostream* os) {
    *os << row.name;
}

class PlayFailure : public PlayCommand, public ::testing::WithParamInterface<FailureRow> {
protected:
    // The text of the error the command stopped with, or nothing when the
    // failure cannot be brought about here.
    std::optional<std::string> run(const FailureRow& row) const {
        // The result is dropped, since each row is expected to end in an exception; its text is
        // what the helpers return.
        const auto command = [&] { preparePlay(program.layout(), row.game); };
        switch (row.runAs) {
        case RunAs::Directly:
            return errorTextOf(command);
        case RunAs::OrdinaryUser:
            return errorTextAsOrdinaryUser(program.root(), command);
        case RunAs::AccessBits:
            // On Windows this is false, so these rows are skipped there. The full disk is handled
            // likewise: the Windows helper returns nothing and the row is skipped.
            if (!accessBitsHold())
                return std::nullopt;
            return errorTextAsOrdinaryUser(program.root(), command);
        case RunAs::FullDisk:
            return errorTextWithFullDisk(command);
        }
        return std::nullopt;
    }
};

TEST_P(PlayFailure, StopsWithTheErrorAndKeepsWhatWasWrittenBefore) {
    const FailureRow& row = GetParam();
    program.installAll();
    // The start script of an earlier start of another game.
    const int other = row.game == 3 ? 5 : 3;
    // A script of another game makes the two outcomes distinct: if the command stops before this
    // step, the other game's text must still be there.
    writeBytes(program.startScript(), program.startScriptFor(other));
    // Comes after the script is written, because some rows make that very script read-only or put
    // a folder in its place.
    row.arrange(program);

    // Taken after the arrangement, so a removed file or a folder in a file's place is part of the
    // expected state. The flags then add only what the command itself may write before it stops.
    Snapshot expected = program.snapshot();
    if (row.configRewritten)
        expected[key(program.config(row.game))] = program.configAfterStart(row.game);
    if (row.startScriptWritten)
        expected[key(program.startScript())] = program.startScriptFor(row.game);

    // Every further start stops in the same way and writes the same.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // The second attempt starts from a configuration that already has its launch lines and
        // must write the same bytes again, so a user who retries does not pile up lines.
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        const auto error = run(row);
        if (!error)
            GTEST_SKIP() << "this failure cannot be brought about on this system";
        EXPECT_EQ(*error, row.message(program));
        // Every other file as it was, and no temporary file left.
        EXPECT_EQ(program.snapshot(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, PlayFailure, ::testing::ValuesIn(failureRows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kx
