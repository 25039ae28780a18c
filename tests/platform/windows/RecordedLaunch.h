#pragma once

#include "catalogue/Paths.h"

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

// What the launch tests share: a program folder whose DOSBox is the recorder
// (kx_launch_recorder, see LaunchRecorder.cpp), and what the recorder wrote.
namespace kx::test {

// What the recorder wrote of its last start: its arguments, its current
// folder, and the game folder of the configuration's mount line as DOSBox
// reads it.
struct LaunchRecord {
    std::string arguments;
    std::string currentFolder;
    std::string mountFolder;
};

// The whole record in file, waiting for it at most patience; nothing when
// none came.
std::optional<LaunchRecord> waitForRecord(const std::filesystem::path& file,
                                          std::chrono::seconds patience);

// A program folder with the folders and configurations of games, and the
// recorder as its dosbox.exe.
Layout programFolderWithRecorder(const std::string& programFolder,
                                 std::initializer_list<int> games = {2});

// The record of the last start of the folder's DOSBox.
std::string recordOf(const Layout& layout);

// The arguments of every start of the folder's DOSBox, one line each, in the
// order they came; waits at most patience for count of them.
std::vector<std::string> startsOf(const Layout& layout, std::size_t count,
                                  std::chrono::seconds patience);

} // namespace kx::test
