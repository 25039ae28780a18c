#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kx {

// An ordered list of 8-bit text lines read from and written to a file.
// Reading splits at CR LF, a lone CR or a lone LF (LF CR is two line ends); a
// last line without a line end is still a line, and a line end at the very
// end adds no empty line. Writing puts CR LF after every line, the last one
// included. Positions are zero-based.
class LineList {
public:
    // Replaces the list with the lines of the file. Throws FileOpenError.
    void loadFromFile(const std::string& path);
    // Writes the list over the file, whole or not at all. Throws
    // FileCreateError or StreamWriteError.
    void saveToFile(const std::string& path) const;

    // Replaces the list with the lines of bytes.
    void setText(std::string_view bytes);
    // Every line followed by CR LF.
    std::string text() const;

    int count() const { return static_cast<int>(m_lines.size()); }
    const std::string& operator[](int index) const;
    const std::vector<std::string>& lines() const { return m_lines; }

    // Position of the first line equal to line as a whole, letter case
    // ignored, or -1.
    int indexOf(std::string_view line) const;
    // Throws ListIndexError for a position that does not exist.
    void remove(int index);
    // Inserts before index; index == count() adds a last line. Throws
    // ListIndexError below 0 or above count().
    void insert(int index, std::string line);
    void add(std::string line);
    void clear() { m_lines.clear(); }

private:
    std::vector<std::string> m_lines;
};

} // namespace kx
