/*
 * Builds the script's text; the bare .conf name relies on the first line's change of folder.
 */
#include "launch/StartScript.h"

#include "catalogue/GameTable.h"

namespace kx {

std::string startScriptText(PathStyle style, std::string_view folder, int n) {
    return changeFolderLine(style, folder) + "\r\n" + std::string(startProgram) + " -conf " +
           std::string(GameDir.at(n)) + ".conf\r\n";
}

} // namespace kx
