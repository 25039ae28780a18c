#pragma once

#include "catalogue/Paths.h"

#include "TempDir.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

// A real program folder in a temporary place, with the data tree the launch
// reads and writes, and a picture of every file in it for before/after checks.
namespace kx::test {

// What the launcher must write for each game, as the tests expect it; the
// run line, the configuration's last line after a start, is launch's runLine(n).
struct GameFacts {
    const char* dir; // folder below data/
};
extern const GameFacts gameFacts[7]; // indexed 1..6

// A DOSBox configuration in the shape the launcher requires: "[autoexec]" is
// the last section, a comment below it, then three lines that belong to the
// launcher (here, placeholders as shipped).
extern const std::string_view shippedConfigHead; // up to and including the comment line
extern const std::string shippedConfig;          // head + three placeholder lines

class ProgramFolder {
public:
    // subfolder, when given, names the program folder below the temporary
    // one (UTF-8), for paths with particular characters. On Windows the
    // DOSBox folder holds dosbox.exe, as the packages ship it (by its name and
    // its header only: programImageHeader()).
    explicit ProgramFolder(std::string_view subfolder = {});

    const std::filesystem::path& root() const { return m_root; }
    // The layout the launcher works with: AppPath is root() with a trailing
    // separator, in the system's path style, as UTF-8.
    Layout layout() const;

    std::filesystem::path dosboxFolder() const { return root() / "data" / "_dosbox"; }
    std::filesystem::path config(int n) const;
    std::filesystem::path startScript() const { return dosboxFolder() / "rungam.bat"; }
    std::filesystem::path gameFolder(int n) const;
    std::filesystem::path interpreterConfig(int n) const { return gameFolder(n) / "RESOURCE.CFG"; }
    // The game's starting program, which is also its presence marker.
    std::filesystem::path marker(int n) const;

    // The game's folder with a starting program and an interpreter
    // configuration, and its DOSBox configuration as shipped.
    void install(int n);
    // Every game installed.
    void installAll();
    // The starting program removed: the game counts as missing.
    void uninstall(int n);
    // Every game's DOSBox configuration as shipped, no game installed.
    void shipConfigs();

    // The configuration after a start from the shipped one.
    std::string configAfterStart(int n) const;
    // The start script for game n, in this system's form.
    std::string startScriptFor(int n) const;
    // The interpreter configuration after a start from the installed one.
    std::string interpreterConfigAfterStart(int n) const;

    // Every file and folder below root() (snapshotOf).
    std::map<std::string, std::string> snapshot() const { return snapshotOf(root()); }

private:
    TempDir m_dir{"kx-program"};
    std::filesystem::path m_root;
};

// The interpreter configuration that install() puts into every game folder.
extern const std::string_view installedInterpreterConfig;
// The interpreter configuration of game 6, 302 bytes.
extern const std::string_view game6InterpreterConfig;

// The first bytes of a Windows program image (PE) for a machine (0x8664 for
// x64, 0x14C for x86): what the check before play reads of a file.
std::string programImageHeader(unsigned machine = 0x8664);

// size bytes that are no file of any kind, the same in every run.
std::string randomBytes(std::size_t size);

} // namespace kx::test
