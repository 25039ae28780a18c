#pragma once

#include <cstddef>
#include <string_view>

namespace kx {

// Calls each with every line of text, without its end: a CR LF, a lone CR or
// a lone LF ends a line, the text after the last end is a line of its own,
// and empty text has no lines.
template <class Each> void forEachLine(std::string_view text, Each&& each) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        // A plain scan: find_first_of looks each byte up in its set with a call.
        std::size_t end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        each(text.substr(pos, end - pos));
        if (end == text.size())
            break;
        pos = end + 1;
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n')
            ++pos;
    }
}

} // namespace kx
