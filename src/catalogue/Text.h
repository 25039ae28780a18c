#pragma once

#include <string>
#include <string_view>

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

} // namespace kx
