/*
 * Splits paths and builds the change-folder command by the rules of a given style; both path parts
 * are cut at nameStart, so joined they give the path back.
 */
#include "catalogue/PathStyle.h"

#include "common/Doubling.h"
#include "platform/Platform.h"

namespace kx {

namespace {

std::size_t nameStart(PathStyle style, std::string_view path) {
    // A colon cuts too, so "C:SCIV.EXE" splits into "C:" and "SCIV.EXE".
    const std::string_view cuts = style == PathStyle::Windows ? "\\:" : "/";
    const std::size_t last = path.find_last_of(cuts);
    return last == std::string_view::npos ? 0 : last + 1;
}

} // namespace

PathStyle nativePathStyle() {
    return platform::separator() == separatorOf(PathStyle::Windows) ? PathStyle::Windows
                                                                    : PathStyle::Posix;
}

char separatorOf(PathStyle style) {
    return style == PathStyle::Windows ? '\\' : '/';
}

std::string fileNamePart(PathStyle style, std::string_view path) {
    return std::string(path.substr(nameStart(style, path)));
}

std::string folderPart(PathStyle style, std::string_view path) {
    return std::string(path.substr(0, nameStart(style, path)));
}

std::string changeFolderLine(PathStyle style, std::string_view folder) {
    // /d switches the drive as well, and a doubled % stands for a literal one in a batch file.
    if (style == PathStyle::Windows)
        return "cd /d \"" + withDoubled(folder, '%') + "\"";
    return "cd \"" + std::string(folder) + "\"";
}

} // namespace kx
