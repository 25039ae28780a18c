#pragma once

#include "launch/LineList.h"

#include <string>
#include <vector>

// What an update of the launcher does with the DOSBox configurations of a
// program folder, the same for every package: a configuration the player never
// changed (the one an earlier version shipped, apart from the launch lines the
// launcher rewrites at every play) is replaced by the new default; one the
// player changed is kept, with the new default beside it as "<name>.new"; a
// missing one is put there.
namespace kx {

// Whether two configurations hold the same lines once the launch lines (the
// three lines below the line after "[autoexec]", as setLaunchLines rewrites
// them) are left out of each. Line ends do not count.
bool sameApartFromLaunchLines(const LineList& a, const LineList& b);

// What the update did with one configuration of the new defaults.
struct ConfigUpdate {
    enum class Outcome {
        Added,     // there was none: the new default is put there
        Replaced,  // the player had not changed it: the new default replaces it
        Unchanged, // it is the new default already
        Kept,      // the player's own: kept, the new default written beside it as "<name>.new"
    };
    std::string name; // the configuration's file name, "KX2.conf"
    Outcome outcome = Outcome::Added;
    bool unreadable = false; // Kept because the player's file could not be read
};

// The suffix of the new default written beside a configuration that is kept.
inline constexpr const char* newDefaultSuffix = ".new";

// Updates the configurations "KX*.conf" of newDefaults into dosboxFolder
// against the shipped defaults of earlier versions (folders holding the
// configurations as each version shipped them, under the same names). Every
// file is read before anything is written, and each file is written whole or
// not at all (platform::writeTextFile). A player's file that cannot be read
// is kept. Throws InOutError when a folder cannot be listed, FileOpenError
// when a default cannot be read, and what writeTextFile throws.
std::vector<ConfigUpdate> updateConfigs(const std::string& dosboxFolder,
                                        const std::string& newDefaults,
                                        const std::vector<std::string>& earlierDefaults);

} // namespace kx
