/*
 * Builds the start script's text in memory; both forms share the line that starts DOSBox and
 * differ in how they change folder.
 */
#include "launch/StartScript.h"

#include "catalogue/GameTable.h"

namespace kx {

namespace {

// The configuration is named without a path, so the folder change must come first.
std::string dosboxLine(int n) {
    return std::string(startProgram) + " -conf " + std::string(GameDir.at(n)) + ".conf\r\n";
}

} // namespace

std::string startScriptText(PathStyle style, std::string_view folder, int n) {
    return changeFolderLine(style, folder) + "\r\n" + dosboxLine(n);
}

std::string ownFolderStartScriptText(int n) {
    return std::string(changeToOwnFolderLine) + "\r\n" + dosboxLine(n);
}

} // namespace kx
