#pragma once

#include "catalogue/Paths.h"
#include "launch/DosboxStart.h"
#include "platform/Platform.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kx {

// What the play command leaves to the window: a message to show instead of
// starting, or the start script to hand to the system.
struct PlayPreparation {
    // The configuration is missing, a folder cannot be named exactly in the
    // code page of DOSBox or of the command interpreter, the game folder's
    // path is too long for DOSBox, or DOSBox is nowhere the start script
    // would find it, or the file found is no program the system runs.
    std::optional<std::string> message{};
    std::string startScript{};     // path of the written start script
    std::string startScriptText{}; // what was written there, for startDosbox
};

// Steps of the play command up to the hand-over: checks the DOSBox
// configuration, that DOSBox and the command interpreter can be told the game
// folder and the DOSBox folder exactly, that DOSBox can mount the game folder
// and that the start script's program is there to start and is a program
// the system runs (each with a message, writing nothing),
// rewrites its launch lines, writes the start script and
// adjusts the interpreter configuration. Stops at the first failure, with the
// exception of that step; what was written before stays written.
PlayPreparation preparePlay(const Layout& layout, int n);

// The whole play command, for a thread that may wait, never the window's:
// preparePlay and the hand-over of its start script to the system (which
// returns once the system has taken the script), as the only play of the
// program folder meanwhile across the machine's launchers
// (platform::runWithPlayLock, waiting at most lockBound). The message to show
// instead of starting (preparePlay's, or playBusyMessage when another play
// holds the folder longer), or the one telling why DOSBox did not start
// (startFailedMessage); nothing once DOSBox runs. Throws what preparePlay
// and the hand-over throw.
std::optional<std::string> playGame(const Layout& layout, int n, platform::WindowHandle owner,
                                    std::chrono::milliseconds lockBound = platform::playLockBound);

// Another start from the program folder is still under way; try again.
std::string playBusyMessage();

// "Файл "data\_dosbox\<GameDir>.conf" не найден!", with the layout's separator.
std::string configNotFoundMessage(const Layout& layout, int n);

// The game folder's path is longer than DOSBox can mount (longestMountFolder).
std::string mountFolderTooLongMessage(const Layout& layout, int n);

// folder cannot be named exactly in the code page that reader reads, neither
// by its path nor by a short name: names the folder and the first of its
// characters that the code page lacks, and advises a folder of Latin letters.
std::string folderNotSayableMessage(platform::TextReader reader, const std::string& folder);

// The start script's program is in none of places, where the runner (on
// Windows the command interpreter) looks; with the advice for the layout's
// system: on Windows to put DOSBox into data\_dosbox, and that an antivirus
// program may have taken the shipped one away, which its quarantine or the
// package unpacked again gives back; elsewhere also to install the system's
// package.
std::string startProgramMissingMessage(const Layout& layout,
                                       const std::vector<std::string>& places);

// The file of DOSBox found where the start script will start it is no
// program the system runs: names the file and what it is, with the advice of
// startProgramMissingMessage.
std::string notAProgramMessage(const Layout& layout, const std::string& file,
                               platform::ProgramFault fault);

// DOSBox did not start, or ended at once with a failure: names its file and
// the cause, quotes its own error line where it wrote one, and where the file
// itself is at fault gives the advice of startProgramMissingMessage.
std::string startFailedMessage(const Layout& layout, const StartFailure& failure);

} // namespace kx
