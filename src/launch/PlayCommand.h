#pragma once

#include "catalogue/Paths.h"

#include <optional>
#include <string>

namespace kx {

// What the play command leaves to the window: a message to show instead of
// starting, or the start script to hand to the system.
struct PlayPreparation {
    std::optional<std::string> message; // the configuration is missing
    std::string startScript;            // path of the written start script
};

// Steps of the play command up to the hand-over: checks the DOSBox
// configuration, rewrites its launch lines, writes the start script and
// adjusts the interpreter configuration. Stops at the first failure, with the
// exception of that step; what was written before stays written.
PlayPreparation preparePlay(const Layout& layout, int n);

// "Файл "data\_dosbox\<GameDir>.conf" не найден!", with the layout's separator.
std::string configNotFoundMessage(const Layout& layout, int n);

} // namespace kx
