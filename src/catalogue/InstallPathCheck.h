#pragma once

#include <optional>
#include <string>
#include <string_view>

// The check of the program folder at start-up. The games do not run in DOSBox
// from a path with Russian letters, and a double-quote or a control character
// (CR, LF, a tab, any byte below 0x20) cannot be written into DOSBox's mount line.
namespace kx {

// The 33 Russian lower-case letters in the order of the Russian keyboard
// layout, then the same letters in upper case (UTF-8).
inline constexpr std::string_view RusLetters =
    "ёйцукенгшщзхъфывапролджэячсмитьбюЁЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮ";

// The message for a program folder the launcher cannot run from, or nothing
// when appPath (UTF-8) is fine. The message is message-box text: the marker
// "&" underlines the offending letter, and an "&" of the path is doubled.
std::optional<std::string> installPathMessage(std::string_view appPath);

} // namespace kx
