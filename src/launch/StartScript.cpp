#include "launch/StartScript.h"

#include "catalogue/GameTable.h"
#include "platform/Platform.h"

namespace kx {

namespace {

// The DOSBox folder for the command interpreter: each "%" doubled, so that no
// part of the name is read as a variable.
std::string escapedForBatch(std::string_view folder) {
    std::string escaped;
    for (char c : folder) {
        if (c == '%')
            escaped += '%';
        escaped += c;
    }
    return escaped;
}

} // namespace

std::string startScriptText(const Layout& layout, int n) {
    const std::string cd = layout.separator() == '\\'
                               ? "cd /d \"" + escapedForBatch(layout.dosboxFolder()) + "\""
                               : "cd \"" + layout.dosboxFolder() + "\"";
    return platform::batchText(cd + "\r\ndosbox -conf " + std::string(GameDir.at(n)) + ".conf\r\n");
}

} // namespace kx
