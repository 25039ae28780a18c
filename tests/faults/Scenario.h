#pragma once

#include "catalogue/Paths.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A command of the launcher on a real program folder in a known state: the
// files it writes, in the order it writes them, each with its content before
// and after the command, and every other file, which it must leave alone.
namespace kx::test {

struct WrittenFile {
    std::filesystem::path path;
    std::optional<std::string> before; // nothing: no file before the command
    std::string after;
};

// What the program folder holds after the command ran, or was stopped.
struct Outcome {
    // The written files that hold their new content: always the first ones in
    // writing order, the others holding their old content.
    std::size_t done = 0;
    // Temporary files in the folders of written files, by path relative to the folder.
    std::vector<std::string> leftovers;
    // Everything else that is not as it should be; empty when all is well.
    std::vector<std::string> faults;
};

class Scenario {
public:
    virtual ~Scenario() = default;

    const std::string& name() const { return m_name; }
    const std::filesystem::path& root() const { return m_root; }
    const Layout& layout() const { return m_layout; }
    const std::vector<WrittenFile>& written() const { return m_written; }

    // Puts every written file back to its old content (or away) and removes
    // their temporary files.
    void arrange() const;
    // The command, in this process; throws what the command throws.
    virtual void run() const = 0;
    // Compares the program folder with the states before and after.
    Outcome examine() const;

protected:
    Scenario(std::string name, std::filesystem::path root);
    // Lays out the written files in their old state and takes the picture of
    // every other file; called last by the constructors of the commands.
    void finishSetUp(std::vector<WrittenFile> written);

private:
    std::string m_name;
    std::filesystem::path m_root;
    Layout m_layout;
    std::vector<WrittenFile> m_written;
    std::map<std::string, std::optional<std::string>> m_untouched; // folders: nothing
};

// The play command for game 1, 4 or 6 in a program folder at root (created):
// a configuration of 300 lines, the start script of an earlier start of game
// 2, and a large interpreter configuration.
std::unique_ptr<Scenario> playScenario(const std::filesystem::path& root, int game);

// The copy of a game folder of five files of a few hundred KiB to 2 MiB from
// source (created, outside root) into the game folder of game 1 in a program
// folder at root (created), which already holds older versions of three of
// them and files of its own. Every new file is larger than every old version.
std::unique_ptr<Scenario> copyScenario(const std::filesystem::path& root,
                                       const std::filesystem::path& source);

} // namespace kx::test
