#pragma once

#include <cstddef>
#include <string_view>

// The program's one rule for lines, for the files it reads as line lists and
// for every text it shows: a CR LF, a lone CR or a lone LF ends a line. Texts
// of bytes (std::string_view) and of UTF-16 units (std::u16string_view, what
// the windows' texts are) follow it alike.
namespace kx {

template <class Char> constexpr bool isLineEnd(Char c) {
    return c == Char('\r') || c == Char('\n');
}

// The line of text that begins at pos: it runs up to end, and the next line
// begins at next (after the line's end, or at the end of text).
struct LineBounds {
    std::size_t end;
    std::size_t next;
};

template <class Char>
constexpr LineBounds lineFrom(std::basic_string_view<Char> text, std::size_t pos) {
    // A plain scan: find_first_of looks each byte up in its set with a call.
    std::size_t end = pos;
    while (end < text.size() && !isLineEnd(text[end]))
        ++end;
    std::size_t next = end;
    if (next < text.size() && text[next++] == Char('\r') && next < text.size() &&
        text[next] == Char('\n'))
        ++next;
    return {end, next};
}

// Calls each with every line of text, without its end, as a line list reads
// a file: the text after the last end is a line of its own, and empty text
// has no lines.
template <class Char, class Each> void forEachLine(std::basic_string_view<Char> text, Each&& each) {
    for (std::size_t pos = 0; pos < text.size();) {
        const LineBounds line = lineFrom(text, pos);
        each(text.substr(pos, line.end - pos));
        pos = line.next;
    }
}

// Calls each(line, end) with every line of text as a window shows it, and the
// line end that follows it (empty after the last line): every line end starts
// a new line, so a text with n line ends shows n + 1 lines, empty text one.
template <class Char, class Each>
void forEachShownLine(std::basic_string_view<Char> text, Each&& each) {
    for (std::size_t pos = 0;;) {
        const LineBounds line = lineFrom(text, pos);
        each(text.substr(pos, line.end - pos), text.substr(line.end, line.next - line.end));
        if (line.end == text.size())
            return;
        pos = line.next;
    }
}

} // namespace kx
