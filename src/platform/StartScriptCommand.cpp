#include "platform/StartScriptCommand.h"

#include "common/Lines.h"

namespace kx::platform {

namespace {

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    forEachLine(text, [&lines](std::string_view line) { lines.push_back(line); });
    return lines;
}

std::vector<std::string> splitWords(std::string_view line) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos < line.size()) {
        pos = line.find_first_not_of(' ', pos);
        if (pos == std::string_view::npos)
            break;
        std::size_t end = line.find(' ', pos);
        words.emplace_back(line.substr(pos, end - pos));
        pos = end;
    }
    return words;
}

std::optional<std::string> folderOfCd(std::string_view line) {
    if (!line.starts_with("cd "))
        return std::nullopt;
    line.remove_prefix(3);
    if (line.starts_with("/d "))
        line.remove_prefix(3);
    if (line.size() >= 2 && line.front() == '"') {
        if (line.back() != '"')
            return std::nullopt;
        line = line.substr(1, line.size() - 2);
        if (line.find('"') != std::string_view::npos)
            return std::nullopt;
    }
    if (line.empty())
        return std::nullopt;
    return std::string(line);
}

} // namespace

std::optional<StartScriptCommand> parseStartScript(std::string_view text) {
    const auto lines = splitLines(text);
    if (lines.size() != 2)
        return std::nullopt;
    auto folder = folderOfCd(lines[0]);
    auto words = splitWords(lines[1]);
    if (!folder || words.empty())
        return std::nullopt;
    return StartScriptCommand{.folder = *folder,
                              .program = words.front(),
                              .arguments = std::vector(words.begin() + 1, words.end())};
}

std::string startScriptProgram(std::string_view text) {
    const auto lines = splitLines(text);
    if (lines.size() < 2)
        return {};
    const auto words = splitWords(lines[1]);
    return words.empty() ? std::string() : words.front();
}

} // namespace kx::platform
