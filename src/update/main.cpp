// kx-update-configs: the update of the DOSBox configurations that every
// package of the launcher runs when it installs a new version over an earlier
// one (launch/ConfigUpdate.h).
//
//   kx-update-configs <dosbox folder> <new defaults folder> <earlier defaults folder>...
//
// One line on the standard output for each configuration kept as the player's;
// on failure a line on the standard error and exit status 1 (2 for a wrong
// command line).

#include "common/Errors.h"
#include "launch/ConfigUpdate.h"
#include "platform/Platform.h"

#include <iostream>

int main(int argc, char** argv) {
    const auto arguments = kx::platform::programArguments(argc, argv);
    if (arguments.size() < 2) {
        std::cerr << "usage: kx-update-configs <dosbox folder> <new defaults folder> "
                     "<earlier defaults folder>...\n";
        return 2;
    }
    const std::string& dosboxFolder = arguments[0];
    try {
        const auto results =
            kx::updateConfigs(dosboxFolder, arguments[1],
                              std::vector<std::string>(arguments.begin() + 2, arguments.end()));
        for (const auto& result : results) {
            if (result.outcome != kx::ConfigUpdate::Outcome::Kept)
                continue;
            std::cout << "kx-update-configs: " << result.name << " in " << dosboxFolder
                      << (result.unreadable ? " could not be read and is kept"
                                            : " holds the player's own settings and is kept")
                      << "; the new default is beside it as " << result.name << kx::newDefaultSuffix
                      << "\n";
        }
        std::cout.flush();
        return std::cout ? 0 : 1;
    } catch (const kx::Error& error) {
        std::cerr << "kx-update-configs: " << error.what();
        if (const auto next = error.nextLine(); !next.empty())
            std::cerr << ": " << next;
        std::cerr << "\n";
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "kx-update-configs: " << error.what() << "\n";
        return 1;
    }
}
