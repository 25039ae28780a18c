#include "launch/StartScript.h"

#include "catalogue/GameTable.h"
#include "platform/Platform.h"

namespace kx {

std::string startScriptText(const Layout& layout, int n) {
    const std::string cd = changeFolderLine(layout.style(), layout.dosboxFolder());
    return platform::batchText(cd + "\r\n" + std::string(startProgram) + " -conf " +
                               std::string(GameDir.at(n)) + ".conf\r\n");
}

} // namespace kx
