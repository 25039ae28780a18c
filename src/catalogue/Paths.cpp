#include "catalogue/Paths.h"

#include "catalogue/GameTable.h"
#include "platform/Platform.h"

#include <utility>

namespace kx {

std::string appPathFromExecutable(std::string_view executable, char separator) {
    const std::string_view cuts = separator == '\\' ? std::string_view("\\:") : std::string_view("/");
    std::size_t last = executable.find_last_of(cuts);
    if (last == std::string_view::npos)
        return {};
    return std::string(executable.substr(0, last + 1));
}

Layout::Layout(std::string appPath, char separator)
    : m_appPath(std::move(appPath)), m_separator(separator) {}

std::optional<Layout> Layout::ofRunningProgram() {
    const char sep = platform::separator();
    const auto executable = platform::executablePath();
    if (!executable)
        return std::nullopt;
    std::string appPath = appPathFromExecutable(*executable, sep);
    if (appPath.empty())
        return std::nullopt;
    return Layout(std::move(appPath), sep);
}

std::string programFolderUnknownMessage() {
    return "Не удалось узнать, в какой папке лежит программа: система не сообщила путь к её "
           "файлу.\r\n\r\nПрограмма закроется, ничего не изменив.";
}

std::string Layout::dataFolder() const { return m_appPath + "data" + m_separator; }

std::string Layout::gameFolder(int n) const { return dataFolder() + std::string(GameDir.at(n)); }

std::string Layout::inGameFolder(int n, std::string_view name) const {
    return gameFolder(n) + m_separator + std::string(name);
}

std::string Layout::presenceMarker(int n) const { return inGameFolder(n, GameExe.at(n)); }

std::string Layout::interpreterConfig(int n) const { return inGameFolder(n, "RESOURCE.CFG"); }

std::string Layout::dosboxFolder() const { return dataFolder() + "_dosbox" + m_separator; }

std::string Layout::dosboxConfig(int n) const {
    return dosboxFolder() + std::string(GameDir.at(n)) + ".conf";
}

std::string Layout::startScript() const { return dosboxFolder() + "rungam.bat"; }

} // namespace kx
