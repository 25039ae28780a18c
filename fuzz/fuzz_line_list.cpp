// Reading any bytes into a line list, writing it back as text and reading that
// text again; lookup, insertion and removal at positions taken from the input.
#include "FuzzCheck.h"

#include "common/Errors.h"
#include "launch/LineList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using kx::fuzz::equalIgnoringCase;

// The text a list read from bytes must write: every line end (CR LF, a lone CR,
// a lone LF) becomes CR LF, and a last line without an end gets one.
std::string writtenForm(std::string_view bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue; // the LF that follows writes the end
        text += bytes[i] == '\r' || bytes[i] == '\n' ? std::string_view("\r\n")
                                                     : std::string_view(&bytes[i], 1);
    }
    if (!text.empty() && text.back() != '\n')
        text += "\r\n";
    return text;
}

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Number of line ends: every CR and every LF, an LF right after a CR not again.
std::size_t lineEnds(std::string_view bytes) {
    std::size_t ends = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\r' || (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')))
            ++ends;
    return ends;
}

void checkOutOfBounds(const kx::ListIndexError& error, int index) {
    KX_FUZZ_CHECK(std::string(error.what()) ==
                  "List index out of bounds (" + std::to_string(index) + ")");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    kx::LineList list;
    list.setText(bytes);
    const std::vector<std::string> lines = list.lines();

    // The lines: one per line end, plus a last line without an end; none holds
    // a line end, and nothing else of the input is lost or added.
    const bool openLastLine = !bytes.empty() && !isLineEnd(bytes.back());
    KX_FUZZ_CHECK(lines.size() == lineEnds(bytes) + (openLastLine ? 1 : 0));
    for (const std::string& line : lines)
        KX_FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);

    // The text: CR LF after every line, no lone CR or LF.
    const std::string text = list.text();
    KX_FUZZ_CHECK(text == writtenForm(bytes));
    KX_FUZZ_CHECK(text.empty() || text.ends_with("\r\n"));
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r')
            KX_FUZZ_CHECK(i + 1 < text.size() && text[i + 1] == '\n');
        if (text[i] == '\n')
            KX_FUZZ_CHECK(i > 0 && text[i - 1] == '\r');
    }

    // Reading the written text gives the same lines and the same text.
    kx::LineList reread;
    reread.setText(text);
    KX_FUZZ_CHECK(reread.lines() == lines);
    KX_FUZZ_CHECK(reread.text() == text);

    // Lookup: the first line equal with letter case ignored; the text with a
    // line end added is no line.
    const int count = list.count();
    for (int i = 0; i < count && i < 32; ++i) {
        const int found = list.indexOf(lines[static_cast<std::size_t>(i)]);
        KX_FUZZ_CHECK(found >= 0 && found <= i);
        KX_FUZZ_CHECK(equalIgnoringCase(lines[static_cast<std::size_t>(found)],
                                        lines[static_cast<std::size_t>(i)]));
        for (int j = 0; j < found; ++j)
            KX_FUZZ_CHECK(!equalIgnoringCase(lines[static_cast<std::size_t>(j)],
                                             lines[static_cast<std::size_t>(i)]));
        KX_FUZZ_CHECK(list.indexOf(lines[static_cast<std::size_t>(i)] + "\r") == -1);
    }

    // A position from -2 to count + 2: inserting is allowed from 0 to count,
    // removing from 0 to count - 1; otherwise the list stays as it was.
    if (!bytes.empty()) {
        const int position = static_cast<int>(data[0] % static_cast<unsigned>(count + 5)) - 2;
        try {
            list.insert(position, "inserted");
            KX_FUZZ_CHECK(position >= 0 && position <= count);
            KX_FUZZ_CHECK(list.count() == count + 1 && list[position] == "inserted");
            list.remove(position);
            KX_FUZZ_CHECK(list.lines() == lines);
        } catch (const kx::ListIndexError& error) {
            KX_FUZZ_CHECK(position < 0 || position > count);
            checkOutOfBounds(error, position);
            KX_FUZZ_CHECK(list.lines() == lines);
        }
        try {
            list.remove(position);
            KX_FUZZ_CHECK(position >= 0 && position < count);
            std::vector<std::string> expected = lines;
            expected.erase(expected.begin() + position);
            KX_FUZZ_CHECK(list.lines() == expected);
        } catch (const kx::ListIndexError& error) {
            KX_FUZZ_CHECK(position < 0 || position >= count);
            checkOutOfBounds(error, position);
            KX_FUZZ_CHECK(list.lines() == lines);
        }
    }
    return 0;
}
