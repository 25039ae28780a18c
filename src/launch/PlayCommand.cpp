/*
 * Starts one game in DOSBox and words, in Russian, whatever stopped it. playGame takes the play
 * lock of the DOSBox folder and inside it runs preparePlay, then startDosbox with the script that
 * preparePlay wrote. preparePlay makes its checks first, each returning early with a message, and
 * only then rewrites the configuration and writes the script. The message functions only build
 * text; showing it is left to the caller.
 */
#include "launch/PlayCommand.h"

#include "catalogue/GameTable.h"
#include "common/Doubling.h"
#include "launch/DosboxConfig.h"
#include "launch/InterpreterConfig.h"
#include "launch/LineList.h"
#include "launch/StartScript.h"
#include "platform/Platform.h"

#include <utility>

namespace kx {

std::string configNotFoundMessage(const Layout& layout, int n) {
    const char sep = layout.separator();
    // The separator is made a std::string first because adding a char to a string literal would
    // move the pointer instead of joining text.
    return "Файл \"data" + std::string(1, sep) + "_dosbox" + std::string(1, sep) +
           std::string(GameDir.at(n)) + ".conf\" не найден!";
}

// The path shown is the layout's own, while preparePlay measures the form in DOSBox's code page,
// so the byte count of the text on screen can differ from the one that was refused.
std::string mountFolderTooLongMessage(const Layout& layout, int n) {
    return "Путь к папке игры слишком длинный для DOSBox: \"" + shownAsIs(layout.gameFolder(n)) +
           "\" - DOSBox принимает не больше " + std::to_string(longestMountFolder - 1) +
           " байт.\r\n\r\nПоложите программу в папку с более коротким путём.";
}

namespace {

// Where a player gets a DOSBox that runs: the Windows packages hold one;
// elsewhere it comes with the system.
std::string dosboxAdvice(const Layout& layout) {
    return layout.style() == PathStyle::Windows
               ? "Положите DOSBox в папку data\\_dosbox."
               : "Установите DOSBox (пакет dosbox) или положите его в папку data/_dosbox.";
}

} // namespace

std::string startProgramMissingMessage(const Layout& layout,
                                       const std::vector<std::string>& places) {
    std::string where;
    // Every place but the first brings its own comma: C:\A and C:\B become "C:\A", "C:\B".
    for (std::size_t i = 0; i < places.size(); ++i)
        where += (i ? ", \"" : "\"") + shownAsIs(places[i]) + "\"";
    std::string text = "Не найден DOSBox: программы " + std::string(startProgram) +
                       " нет ни в одной из папок, где её ищет программа: " + where + ".\r\n\r\n" +
                       dosboxAdvice(layout);
    // The Windows packages ship DOSBox in data\_dosbox, where antivirus
    // programs are known to quarantine it.
    if (layout.style() == PathStyle::Windows)
        text += "\r\n\r\nВозможно, dosbox.exe удалила из папки data\\_dosbox антивирусная "
                "программа: восстановите его из карантина антивируса или распакуйте пакет "
                "программы заново.";
    return text;
}

// Called by preparePlay only with a real fault; None shares the wording of NotProgram so that the
// switch covers each enumerator and the sentence is never left empty.
std::string notAProgramMessage(const Layout& layout, const std::string& file,
                               platform::ProgramFault fault) {
    const std::string named = "Файл DOSBox \"" + shownAsIs(file) + "\"";
    std::string what;
    switch (fault) {
    case platform::ProgramFault::Empty:
        what = named + " пуст: это не программа.";
        break;
    case platform::ProgramFault::OtherMachine:
        what = named + " - программа для другой системы или другого процессора.";
        break;
    case platform::ProgramFault::None:
    case platform::ProgramFault::NotProgram:
        what = named + " - не программа.";
        break;
    }
    return what + "\r\n\r\n" + dosboxAdvice(layout);
}

namespace {

// An exit code as the system gives it: a status of Windows (0xC0000005) in
// hexadecimal, any other in decimal.
std::string exitCodeText(long long code) {
    // Negative codes pass this test too and stay decimal: -1 gives "-1", 65535 gives "65535", and
    // 65536 is the first written in hexadecimal, as 0x10000.
    if (code <= 0xFFFF)
        return std::to_string(code);
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex;
    // Digits come lowest first, so each goes in at the front. The mask keeps the low 32 bits:
    // 3221225477 ends as C0000005.
    for (auto value = static_cast<unsigned long long>(code) & 0xFFFFFFFFull; value; value >>= 4)
        hex.insert(hex.begin(), digits[value & 0xF]);
    return "0x" + hex;
}

} // namespace

// Builds up to three paragraphs: the cause, the line DOSBox itself wrote if there is one, and the
// advice on installing it.
std::string startFailedMessage(const Layout& layout, const StartFailure& failure) {
    using Cause = StartFailure::Cause;
    // The leading space belongs to the optional part, so the sentence reads correctly when the
    // program's file is not known.
    const std::string file =
        failure.program.empty() ? std::string() : " \"" + shownAsIs(failure.program) + "\"";
    std::string text;
    // Advice on installing DOSBox suits each cause except ExitCode, where the program was found
    // and did start.
    bool advise = true;
    switch (failure.cause) {
    case Cause::NotProgram:
        text = "Не удалось запустить DOSBox" + file +
               ": система не запускает этот файл, это не "
               "программа.";
        break;
    case Cause::LibraryMissing:
        text = "Не удалось запустить DOSBox" + file + ": не найдена нужная ему библиотека" +
               (failure.library.empty() ? " (DLL)" : " " + shownAsIs(failure.library)) + ".";
        break;
    case Cause::DamagedProgram:
        text = "Не удалось запустить DOSBox" + file +
               ": файл программы повреждён или сделан для другой системы.";
        break;
    case Cause::SystemError:
        text = "Не удалось запустить DOSBox" + file + ": система не запускает его (ошибка " +
               std::to_string(failure.code) + ").";
        break;
    case Cause::ExitCode:
        // DOSBox 0.74 ends with 0 after its own error line, which tells more.
        text = "DOSBox" + file + " завершился сразу после запуска" +
               (failure.code == 0 ? "." : " с кодом " + exitCodeText(failure.code) + ".");
        advise = false; // it is there and runs; what it says tells more
        break;
    }
    if (!failure.errorLine.empty())
        text += "\r\n\r\nDOSBox сообщил: \"" + shownAsIs(failure.errorLine) + "\"";
    if (advise)
        text += "\r\n\r\n" + dosboxAdvice(layout);
    return text;
}

// The reader decides the wording: Program means DOSBox could not be told the game folder,
// Interpreter that the script could not name the DOSBox folder. Both callers come here only after
// exactPath gave nothing.
std::string folderNotSayableMessage(platform::TextReader reader, const std::string& folder) {
    const std::string named = "\"" + shownAsIs(folder) + "\"";
    const std::string missing =
        "\"" + shownAsIs(platform::firstMissingCharacter(reader, folder)) + "\"";
    const std::string what =
        reader == platform::TextReader::Program
            ? "Путь к папке игры " + named + " нельзя передать DOSBox: в его кодировке нет знака " +
                  missing
            : "Путь к папке DOSBox " + named +
                  " нельзя записать в файл запуска: в кодировке командной строки нет знака " +
                  missing;
    return what + ", а короткого имени (8.3) у папки нет.\r\n\r\nПоложите программу в папку, "
                  "в пути к которой только латинские буквы, например C:\\Games";
}

// The order matters: nothing is written until the last check has passed, so a returned message
// means that the configuration and the script are untouched. Exceptions from reading and writing
// pass through to the caller.
PlayPreparation preparePlay(const Layout& layout, int n) {
    const std::string configPath = layout.dosboxConfig(n);
    if (!platform::fileExists(configPath))
        return {.message = configNotFoundMessage(layout, n)};
    // The two folders as DOSBox and the command interpreter will read them,
    // before anything is written.
    const auto mountFolder =
        platform::exactPath(platform::TextReader::Program, layout.gameFolder(n));
    if (!mountFolder)
        return {.message =
                    folderNotSayableMessage(platform::TextReader::Program, layout.gameFolder(n))};
    // The converted path is measured, since those are the bytes DOSBox reads: a Cyrillic letter
    // takes two bytes in UTF-8 but can take one in a Windows code page.
    if (!mountFolderFits(*mountFolder, layout.style()))
        return {.message = mountFolderTooLongMessage(layout, n)};
    // On Windows a folder that the interpreter's code page cannot name is
    // named by the interpreter itself, as the script's own folder.
    const auto scriptFolder =
        platform::exactPath(platform::TextReader::Interpreter, layout.dosboxFolder());
    // On Windows an empty scriptFolder is no failure; it stays empty and selects the other form of
    // the script below.
    if (!scriptFolder && layout.style() != PathStyle::Windows)
        return {.message = folderNotSayableMessage(platform::TextReader::Interpreter,
                                                   layout.dosboxFolder())};
    const std::string program(startProgram);
    // A value here is the failure: the list of folders searched in vain. Nothing means that the
    // program was found.
    if (const auto places = platform::placesWithoutProgram(layout.dosboxFolder(), program))
        return {.message = startProgramMissingMessage(layout, *places)};
    // Examines the very file the script would start, found by the same lookup. If the lookup gives
    // nothing, this check is passed over.
    if (const auto file = platform::programFile(layout.dosboxFolder(), program))
        if (const auto fault = platform::programFault(*file); fault != platform::ProgramFault::None)
            return {.message = notAProgramMessage(layout, *file, fault)};
    LineList config;
    config.loadFromFile(configPath);
    // The configuration gets the folder in DOSBox's code page, not the UTF-8 path of the layout,
    // because DOSBox reads this file itself.
    setLaunchLines(config, *mountFolder, n);
    config.saveToFile(configPath);
    const std::string script = layout.startScript();
    // scriptFolder is dereferenced only when set; the other branch is reached on Windows alone, as
    // the check above has returned elsewhere.
    std::string text = scriptFolder ? startScriptText(layout.style(), *scriptFolder, n)
                                    : ownFolderStartScriptText(n);
    platform::writeTextFile(script, text);
    adjustInterpreterConfig(layout, n);
    // The text is moved out only now, after the file was written from it, so the hand-over gets
    // exactly the bytes that were written.
    return {.startScript = script, .startScriptText = std::move(text)};
}

std::string playBusyMessage() {
    return "Другой запуск игры из этой папки ещё не закончен. Попробуйте ещё раз.";
}

std::optional<std::string> playGame(const Layout& layout, int n, platform::WindowHandle owner,
                                    std::chrono::milliseconds lockBound) {
    std::optional<std::string> message;
    // The lambda may capture locals by reference because the play runs on this thread, before
    // runWithPlayLock returns. The lock spans preparation and hand-over, since both use files that
    // another play of the folder would overwrite.
    const bool played = platform::runWithPlayLock(layout.dosboxFolder(), lockBound, [&] {
        const PlayPreparation prepared = preparePlay(layout, n);
        message = prepared.message;
        if (message)
            return;
        if (const auto failure = startDosbox(prepared.startScript, prepared.startScriptText, owner))
            message = startFailedMessage(layout, *failure);
    });
    // When the lock was not obtained the lambda never ran and message is still empty, so played
    // must be tested first; an empty message alone would read as success.
    return played ? message : playBusyMessage();
}

} // namespace kx
