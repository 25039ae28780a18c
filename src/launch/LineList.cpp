/*
 * Keeps a text file as a list of lines without their ends. Loading accepts any mix of line ends,
 * while saving writes CR LF after every line, the last included, so "a\nb" comes back as
 * "a\r\nb\r\n". Edits change only the list in memory until saveToFile is called.
 */
#include "launch/LineList.h"

#include "common/Errors.h"
#include "common/Lines.h"
#include "platform/Platform.h"

#include <algorithm>

namespace kx {

void LineList::loadFromFile(const std::string& path) {
    setText(platform::readTextFile(path));
}

void LineList::saveToFile(const std::string& path) const {
    platform::writeTextFile(path, text());
}

void LineList::setText(std::string_view bytes) {
    m_lines.clear();
    forEachLine(bytes, [this](std::string_view line) { m_lines.emplace_back(line); });
}

std::string LineList::text() const {
    std::size_t size = 0;
    for (const auto& line : m_lines)
        size += line.size() + 2;
    std::string bytes;
    bytes.reserve(size);
    for (const auto& line : m_lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

const std::string& LineList::operator[](int index) const {
    if (index < 0 || index >= count())
        throw ListIndexError(index);
    return m_lines[static_cast<std::size_t>(index)];
}

int LineList::indexOf(std::string_view line) const {
    // Folds only ASCII letters, so "[AutoExec]" matches "[autoexec]" while other bytes must be
    // identical.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (int i = 0; i < count(); ++i) {
        const std::string& candidate = m_lines[static_cast<std::size_t>(i)];
        // With both ends given, lines of different length never match.
        if (std::equal(candidate.begin(), candidate.end(), line.begin(), line.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }))
            return i;
    }
    return -1;
}

void LineList::remove(int index) {
    // The -1 of a failed indexOf, passed straight in, throws here.
    if (index < 0 || index >= count())
        throw ListIndexError(index);
    m_lines.erase(m_lines.begin() + index);
}

void LineList::insert(int index, std::string line) {
    // Unlike remove, index may equal count(), which appends the line.
    if (index < 0 || index > count())
        throw ListIndexError(index);
    m_lines.insert(m_lines.begin() + index, std::move(line));
}

void LineList::add(std::string line) {
    m_lines.push_back(std::move(line));
}

} // namespace kx
