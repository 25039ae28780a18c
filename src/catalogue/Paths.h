#pragma once

#include "catalogue/PathStyle.h"

#include <optional>
#include <string>
#include <string_view>

// The folder layout below the program folder. Every path is plain
// concatenation of AppPath with literal pieces and the game table, with the
// separator of the layout's path style and no normalisation, so Windows paths
// (backslashes) can be formed and checked on any system.
namespace kx {

// AppPath from the executable's full path: its folder part in the style.
std::string appPathFromExecutable(std::string_view executable, PathStyle style);

// The message shown when the program folder cannot be known, before the
// program ends.
std::string programFolderUnknownMessage();

class Layout {
public:
    // appPath ends with the style's separator.
    Layout(std::string appPath, PathStyle style);

    // The layout of the running program: AppPath from its own executable.
    // Nothing when the system cannot tell where that is: the launcher never
    // guesses a folder.
    static std::optional<Layout> ofRunningProgram();

    const std::string& AppPath() const { return m_appPath; }
    PathStyle style() const { return m_style; }
    char separator() const { return separatorOf(m_style); }

    std::string dataFolder() const;             // AppPath data\ .
    std::string gameFolder(int n) const;        // AppPath data\<GameDir>
    std::string presenceMarker(int n) const;    // game folder \<GameExe>
    std::string interpreterConfig(int n) const; // game folder \RESOURCE.CFG
    std::string dosboxFolder() const;           // AppPath data\_dosbox\ .
    std::string dosboxConfig(int n) const;      // DOSBox folder <GameDir>.conf
    std::string startScript() const;            // DOSBox folder rungam.bat
    // A file in the game folder of n.
    std::string inGameFolder(int n, std::string_view name) const;

private:
    std::string m_appPath;
    PathStyle m_style;
};

} // namespace kx
