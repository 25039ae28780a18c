#include "catalogue/Leftovers.h"

#include "catalogue/GameTable.h"
#include "common/Errors.h"
#include "platform/Platform.h"

namespace kx {

namespace {

// folder ends with the separator.
void removeTemporaryFilesIn(const std::string& folder) {
    // Most game folders are not there at the first start; asking first
    // spares the start an exception for each.
    if (!platform::folderExists(folder))
        return;
    std::vector<std::string> names;
    try {
        names = platform::listFiles(folder);
    } catch (const Error&) {
        return;
    }
    for (const auto& name : names)
        if (platform::isTemporaryName(name))
            platform::removeAbandonedTemporaryFile(folder + name);
}

} // namespace

void removeLeftoverTemporaryFiles(const Layout& layout) {
    removeTemporaryFilesIn(layout.dosboxFolder());
    for (int n = 1; n <= GameCount; ++n)
        removeTemporaryFilesIn(layout.gameFolder(n) + layout.separator());
}

} // namespace kx
