/*
 * Runs the find command from dialog to copy, leaving all interaction to the window it is given.
 */
#include "acquire/FindCommand.h"

#include "acquire/CopyGame.h"
#include "catalogue/GameTable.h"
#include "platform/Platform.h"

namespace kx {

void findOnPc(const Layout& layout, int n, FindCommandWindow& window) {
    const PathStyle style = layout.style();
    ensureGameFolder(layout, n);
    if (window.chooseFile(GameExe.at(n))) {
        const std::string chosen = window.chosenFile();
        if (platform::fileExists(chosen) && namesGameProgram(chosen, n, style)) {
            const std::string sourceFolder = folderPart(style, chosen);
            const std::vector<std::string> files = listSourceFiles(sourceFolder);
            // Capturing by reference works because the call returns only after the work has ended.
            window.runOffGuiThread([&] {
                copyGame(sourceFolder, files, layout, n,
                         [&](int percent) { window.reportProgress(percent); });
            });
        }
    }
    // Reached after a cancel too: the window keeps its last confirmed choice, so a matching
    // earlier one gives no message.
    if (!namesGameProgram(window.chosenFile(), n, style))
        window.showMessage(needToChooseMessage(n));
}

} // namespace kx
