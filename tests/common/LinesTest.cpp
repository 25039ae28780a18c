// The program's one rule for lines: a CR LF, a lone CR or a lone LF ends a
// line, in bytes and in UTF-16 alike. The line list reads a final line end as
// the end of the last line; a window shows a new line after it.

#include "common/Lines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kx {
namespace {

template <class Char>
std::vector<std::basic_string<Char>> listed(std::basic_string_view<Char> text) {
    std::vector<std::basic_string<Char>> lines;
    forEachLine(text, [&](std::basic_string_view<Char> line) { lines.emplace_back(line); });
    return lines;
}

// Each shown line with the line end after it, joined by "|".
template <class Char> std::basic_string<Char> shown(std::basic_string_view<Char> text) {
    std::basic_string<Char> lines;
    forEachShownLine(text,
                     [&](std::basic_string_view<Char> line, std::basic_string_view<Char> end) {
                         if (!lines.empty())
                             lines += Char('|');
                         lines.append(line);
                         lines += Char('<');
                         lines.append(end);
                         lines += Char('>');
                     });
    return lines;
}

struct Row {
    const char* text;
    std::vector<std::string> listed;
    const char* shown;
};

const Row rows[] = {
    {"", {}, "<>"},
    {"a", {"a"}, "a<>"},
    {"a\r\nb", {"a", "b"}, "a<\r\n>|b<>"},
    {"a\r\n", {"a"}, "a<\r\n>|<>"},
    {"a\rb\nc", {"a", "b", "c"}, "a<\r>|b<\n>|c<>"},
    {"a\n\rb", {"a", "", "b"}, "a<\n>|<\r>|b<>"},
    {"a\r\r\n", {"a", ""}, "a<\r>|<\r\n>|<>"},
    {"\r\n\r\n", {"", ""}, "<\r\n>|<\r\n>|<>"},
};

TEST(Lines, BytesEndAtCrLfALoneCrOrALoneLf) {
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(std::string(row.text)));
        EXPECT_EQ(listed(std::string_view(row.text)), row.listed);
        EXPECT_EQ(shown(std::string_view(row.text)), row.shown);
    }
}

TEST(Lines, Utf16FollowsTheSameRule) {
    const auto wide = [](std::string_view ascii) {
        return std::u16string(ascii.begin(), ascii.end());
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(std::string(row.text)));
        const std::u16string text = wide(row.text);
        std::vector<std::u16string> expected;
        for (const std::string& line : row.listed)
            expected.push_back(wide(line));
        EXPECT_EQ(listed(std::u16string_view(text)), expected);
        EXPECT_EQ(shown(std::u16string_view(text)), wide(row.shown));
    }
}

} // namespace
} // namespace kx
