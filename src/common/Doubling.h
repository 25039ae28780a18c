#pragma once

#include <string>
#include <string_view>

// Doubling a mark in a text, so that its reader takes the mark as it is: the
// message box's "&", the command interpreter's and DOSBox's "%".
namespace kx {

// text with every `mark` written twice: how the message box ("&"), the command
// interpreter and DOSBox ("%") are told to show or take a character as it is.
inline std::string withDoubled(std::string_view text, char mark) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (c == mark)
            result += mark;
        result += c;
    }
    return result;
}

// text (a path, a file name, a program's own words) to stand in a message box
// as it is: every "&" doubled, so that none of its characters is underlined.
inline std::string shownAsIs(std::string_view text) {
    return withDoubled(text, '&');
}

} // namespace kx
