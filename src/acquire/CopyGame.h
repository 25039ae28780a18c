#pragma once

#include "catalogue/Paths.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Copying a game from elsewhere on the computer into its game folder.
namespace kx {

// Whether the chosen path's file-name part in the style is GameExe[n],
// letter case included.
bool namesGameProgram(std::string_view chosenPath, int n, PathStyle style);

// "Нужно выбрать " + GameExe[n].
std::string needToChooseMessage(int n);

// Percentage shown before copying file i (from 0) of count: i * 100 / (count - 1),
// multiplied first, so it runs from 0 to 100; a single file shows 0.
int progressPercent(int i, int count);

// "-- Идёт копирование игры... -- (<percent>%)".
std::string progressCaption(int percent);

// Creates the game folder of n when no folder is there. Throws InOutError.
void ensureGameFolder(const Layout& layout, int n);

// The files of sourceFolder that are copied: directly in it, neither hidden
// nor system, sorted by name; taken once. Throws InOutError.
std::vector<std::string> listSourceFiles(const std::string& sourceFolder);

// Copies the listed files of sourceFolder (which ends with the separator) into
// the game folder of n, in list order, calling progress with the percentage
// before each file. A file that is its own target is skipped. The first
// failure stops the copy with its InOutError; files copied before stay.
void copyGame(const std::string& sourceFolder, const std::vector<std::string>& files,
              const Layout& layout, int n, const std::function<void(int percent)>& progress);

} // namespace kx
