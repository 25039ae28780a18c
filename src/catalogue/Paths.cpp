/*
 * Builds the launcher's paths by appending fixed names and game table entries to one stored
 * program folder. That folder already ends with its separator, so "data" follows it directly. The
 * data and DOSBox folders end with a separator too, but a game folder does not, so code naming a
 * file there must go through inGameFolder, which puts one in between.
 */
#include "catalogue/Paths.h"

#include "catalogue/GameTable.h"
#include "platform/Platform.h"

#include <utility>

namespace kx {

std::string appPathFromExecutable(std::string_view executable, PathStyle style) {
    return folderPart(style, executable);
}

Layout::Layout(std::string appPath, PathStyle style)
    : m_appPath(std::move(appPath)), m_style(style) {}

std::optional<Layout> Layout::ofRunningProgram() {
    const PathStyle style = nativePathStyle();
    const auto executable = platform::executablePath();
    if (!executable)
        return std::nullopt;
    std::string appPath = appPathFromExecutable(*executable, style);
    // An empty folder part would make every later path relative to the current directory, so no
    // layout is made.
    if (appPath.empty())
        return std::nullopt;
    return Layout(std::move(appPath), style);
}

std::string programFolderUnknownMessage() {
    return "Не удалось узнать, в какой папке лежит программа: система не сообщила путь к её "
           "файлу.\r\n\r\nПрограмма закроется, ничего не изменив.";
}

std::string Layout::dataFolder() const {
    return m_appPath + "data" + separator();
}

std::string Layout::gameFolder(int n) const {
    return dataFolder() + std::string(GameDir.at(n));
}

std::string Layout::inGameFolder(int n, std::string_view name) const {
    return gameFolder(n) + separator() + std::string(name);
}

std::string Layout::presenceMarker(int n) const {
    return inGameFolder(n, GameExe.at(n));
}

std::string Layout::interpreterConfig(int n) const {
    return inGameFolder(n, "RESOURCE.CFG");
}

std::string Layout::dosboxFolder() const {
    return dataFolder() + "_dosbox" + separator();
}

// The DOSBox folder brings its own separator, so the file name is joined without one.
std::string Layout::dosboxConfig(int n) const {
    return dosboxFolder() + std::string(GameDir.at(n)) + ".conf";
}

std::string Layout::startScript() const {
    return dosboxFolder() + "rungam.bat";
}

} // namespace kx
