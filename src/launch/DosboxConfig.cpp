#include "launch/DosboxConfig.h"

#include "catalogue/GameTable.h"
#include "common/Text.h"

namespace kx {

namespace {
constexpr std::string_view commentLine =
    "# Lines below are written by KX Launcher before every start.";
} // namespace

std::string mountLine(std::string_view folder) {
    // DOSBox expands %...% in its [autoexec] lines like a batch file; a doubled
    // "%" keeps a folder name such as "50%off" as it is.
    return "mount c \"" + withDoubled(folder, '%') + "\"";
}

bool mountFolderFits(std::string_view folder, PathStyle style) {
    const bool closed = !folder.empty() && folder.back() == separatorOf(style);
    return folder.size() + (closed ? 0 : 1) <= longestMountFolder;
}

std::string runLine(int n) {
    return std::string(GameExe.at(n)) + std::string(GameRunArguments.at(n));
}

void setLaunchLines(LineList& config, std::string_view folder, int n) {
    if (config.indexOf(autoexecLine) < 0) {
        config.add(std::string(autoexecLine));
        config.add(std::string(commentLine));
    } else {
        for (int removal = 0; removal < 3; ++removal)
            config.remove(config.indexOf(autoexecLine) + 2);
    }
    config.add(mountLine(folder));
    config.add("c:");
    config.add(runLine(n));
}

} // namespace kx
