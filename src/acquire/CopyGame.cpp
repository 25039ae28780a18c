/*
 * Copies a game's files into its folder and words what the player sees meanwhile; listing is a
 * separate step, so the list's length fixes the total behind the percentages.
 */
#include "acquire/CopyGame.h"

#include "catalogue/GameTable.h"
#include "platform/Platform.h"

namespace kx {

bool namesGameProgram(std::string_view chosenPath, int n, PathStyle style) {
    return fileNamePart(style, chosenPath) == GameExe.at(n);
}

std::string needToChooseMessage(int n) {
    return "Нужно выбрать " + std::string(GameExe.at(n));
}

int progressPercent(int i, int count) {
    if (count <= 1)
        return 0;
    // Widened before multiplying, since i * 100 overflows a 32-bit int from i = 21474837; with
    // count 5, i = 2 gives 200 / 4 = 50.
    return static_cast<int>(static_cast<long long>(i) * 100 / (count - 1));
}

std::string progressCaption(int percent) {
    return "-- Идёт копирование игры... -- (" + std::to_string(percent) + "%)";
}

void ensureGameFolder(const Layout& layout, int n) {
    const std::string folder = layout.gameFolder(n);
    if (!platform::folderExists(folder))
        platform::createFolder(folder);
}

std::vector<std::string> listSourceFiles(const std::string& sourceFolder) {
    return platform::listFiles(sourceFolder);
}

void copyGame(const std::string& sourceFolder, const std::vector<std::string>& files,
              const Layout& layout, int n, const std::function<void(int percent)>& progress) {
    const int count = static_cast<int>(files.size());
    platform::FolderCopy copy(sourceFolder, layout.gameFolder(n));
    for (int i = 0; i < count; ++i) {
        // An empty progress function is allowed; the last of several files shows 100 before it is
        // copied.
        if (progress)
            progress(progressPercent(i, count));
        copy.copy(files[static_cast<std::size_t>(i)]); // a file that is its own target stays
    }
}

} // namespace kx
