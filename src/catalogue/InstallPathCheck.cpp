#include "catalogue/InstallPathCheck.h"

#include "common/Doubling.h"

namespace kx {

namespace {

// Length in bytes of the UTF-8 character that starts at text[pos]; a byte
// that starts no valid sequence counts as one character.
std::size_t characterLength(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = lead < 0x80         ? 1
                         : lead >> 5 == 0x6  ? 2
                         : lead >> 4 == 0xE  ? 3
                         : lead >> 3 == 0x1E ? 4
                                             : 1;
    if (pos + length > text.size())
        return 1;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80)
            return 1;
    return length;
}

bool isRussianLetter(std::string_view character) {
    for (std::size_t pos = 0; pos < RusLetters.size();) {
        std::size_t length = characterLength(RusLetters, pos);
        if (RusLetters.substr(pos, length) == character)
            return true;
        pos += length;
    }
    return false;
}

// A character that cannot stand in DOSBox's mount line: a double-quote ends
// the quoted folder there, and DOSBox drops control characters (CR and LF end
// the line), so it would mount another folder.
bool breaksTheMountLine(std::string_view character) {
    const auto byte = static_cast<unsigned char>(character.front());
    return character.size() == 1 && (byte == '"' || byte < 0x20);
}

constexpr std::string_view advice = "\r\n\r\nПоложите программу в папку например C:\\Games";

} // namespace

std::optional<std::string> installPathMessage(std::string_view appPath) {
    for (std::size_t pos = 0; pos < appPath.size();) {
        const std::size_t length = characterLength(appPath, pos);
        const std::string_view character = appPath.substr(pos, length);
        if (isRussianLetter(character))
            return "В пути замечены русские буквы \"" + shownAsIs(appPath.substr(0, pos)) + "&" +
                   std::string(character) +
                   "\" - из-за особенностей DosBox, игры не будут работать." + std::string(advice);
        if (breaksTheMountLine(character))
            return "В пути замечен недопустимый знак (кавычка, перевод строки или другой "
                   "управляющий знак) после \"" +
                   shownAsIs(appPath.substr(0, pos)) +
                   "\" - из-за него DosBox не сможет открыть папку игры." + std::string(advice);
        pos += length;
    }
    return std::nullopt;
}

} // namespace kx
