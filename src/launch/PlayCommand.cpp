/*
 * Carries a play from its checks to the hand-over of the start script, and words the messages for
 * a play that cannot start. playGame takes the folder's lock and runs preparePlay inside it. The
 * script is opened under that same lock, so another play cannot overwrite it between writing and
 * hand-over. Expected obstacles come back as messages, while failed reads and writes leave as
 * exceptions.
 */
#include "launch/PlayCommand.h"

#include "catalogue/GameTable.h"
#include "launch/DosboxConfig.h"
#include "launch/InterpreterConfig.h"
#include "launch/LineList.h"
#include "launch/StartScript.h"
#include "catalogue/Text.h"
#include "platform/Platform.h"

#include <utility>

namespace kx {

std::string configNotFoundMessage(const Layout& layout, int n) {
    const char sep = layout.separator();
    return "Файл \"data" + std::string(1, sep) + "_dosbox" + std::string(1, sep) +
           std::string(GameDir.at(n)) + ".conf\" не найден!";
}

std::string mountFolderTooLongMessage(const Layout& layout, int n) {
    return "Путь к папке игры слишком длинный для DOSBox: \"" +
           withDoubled(layout.gameFolder(n), '&') + "\" - DOSBox принимает не больше " +
           std::to_string(longestMountFolder - 1) +
           " байт.\r\n\r\nПоложите программу в папку с более коротким путём.";
}

std::string startProgramMissingMessage(const Layout& layout,
                                       const std::vector<std::string>& places) {
    std::string where;
    // Quotes each folder and puts a comma before all but the first: /a and /b become "/a", "/b".
    for (std::size_t i = 0; i < places.size(); ++i)
        where += (i ? ", \"" : "\"") + withDoubled(places[i], '&') + "\"";
    // The Windows packages hold DOSBox; elsewhere it comes with the system.
    const std::string advice =
        layout.style() == PathStyle::Windows
            ? "Положите DOSBox в папку data\\_dosbox."
            : "Установите DOSBox (пакет dosbox) или положите его в папку data/_dosbox.";
    return "Не найден DOSBox: программы " + std::string(startProgram) +
           " нет ни в одной из папок, где её ищет программа: " + where + ".\r\n\r\n" + advice;
}

std::string folderNotSayableMessage(platform::TextReader reader, const std::string& folder) {
    const std::string named = "\"" + withDoubled(folder, '&') + "\"";
    // Looks in the folder's full path, not its short name, so the user sees a character from the
    // path they know.
    const std::string missing =
        "\"" + withDoubled(platform::firstMissingCharacter(reader, folder), '&') + "\"";
    const std::string what =
        reader == platform::TextReader::Dosbox
            ? "Путь к папке игры " + named + " нельзя передать DOSBox: в его кодировке нет знака " +
                  missing
            : "Путь к папке DOSBox " + named +
                  " нельзя записать в файл запуска: в кодировке командной строки нет знака " +
                  missing;
    return what + ", а короткого имени (8.3) у папки нет.\r\n\r\nПоложите программу в папку, "
                  "в пути к которой только латинские буквы, например C:\\Games";
}

// The checks come first because the later steps replace files; a refused play thus leaves the
// configuration and any earlier script untouched. A set message goes with an empty script path and
// text.
PlayPreparation preparePlay(const Layout& layout, int n) {
    const std::string configPath = layout.dosboxConfig(n);
    if (!platform::fileExists(configPath))
        return {configNotFoundMessage(layout, n), {}, {}};
    // The two folders as DOSBox and the command interpreter will read them,
    // before anything is written.
    const auto mountFolder = platform::exactPath(platform::TextReader::Dosbox, layout.gameFolder(n));
    if (!mountFolder)
        return {folderNotSayableMessage(platform::TextReader::Dosbox, layout.gameFolder(n)), {}, {}};
    // Measures the text DOSBox will read, which may be the short name, so a long path can still
    // pass. The message shows the full path instead.
    if (!mountFolderFits(*mountFolder, layout.style()))
        return {mountFolderTooLongMessage(layout, n), {}, {}};
    const auto scriptFolder =
        platform::exactPath(platform::TextReader::Interpreter, layout.dosboxFolder());
    if (!scriptFolder)
        return {folderNotSayableMessage(platform::TextReader::Interpreter, layout.dosboxFolder()),
                {},
                {}};
    // A value here means failure: it holds the folders searched in vain, and it is empty when the
    // program was found.
    if (const auto places =
            platform::placesWithoutProgram(layout.dosboxFolder(), std::string(startProgram)))
        return {startProgramMissingMessage(layout, *places), {}, {}};
    LineList config;
    config.loadFromFile(configPath);
    // Takes the converted folder, not layout.gameFolder(n), since DOSBox reads this file in its
    // own code page.
    setLaunchLines(config, *mountFolder, n);
    config.saveToFile(configPath);
    const std::string script = layout.startScript();
    // Kept after writing because openStartScript needs the same text that went into the file.
    std::string text = startScriptText(layout.style(), *scriptFolder, n);
    platform::writeTextFile(script, text);
    // Last of the writes: if it throws, playGame never reaches the hand-over, so the game does not
    // start with this step undone.
    adjustInterpreterConfig(layout, n);
    return {std::nullopt, script, std::move(text)};
}

std::string playBusyMessage() {
    return "Другой запуск игры из этой папки ещё не закончен. Попробуйте ещё раз.";
}

std::optional<std::string> playGame(const Layout& layout, int n, platform::WindowHandle owner,
                                    std::chrono::milliseconds lockBound) {
    // Filled from inside the lambda, which runs on this thread before runWithPlayLock returns, so
    // capturing by reference is sound.
    std::optional<std::string> message;
    const bool played = platform::runWithPlayLock(layout.dosboxFolder(), lockBound, [&] {
        const PlayPreparation prepared = preparePlay(layout, n);
        message = prepared.message;
        if (!message)
            platform::openStartScript(prepared.startScript, prepared.startScriptText, owner);
    });
    // played must be tested first: when the lock was not obtained, message is still empty and
    // would read as a successful start.
    return played ? message : playBusyMessage();
}

} // namespace kx
