// The start script on POSIX: a small runner of ours does what the command
// interpreter would do with its two lines, without any shell.

#include "platform/posix/StartScript.h"

#include "platform/Lines.h"
#include "platform/PlatformNative.h"
#include "platform/posix/Programs.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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
    StartScriptCommand command{*folder, words.front(), {}};
    command.arguments.assign(words.begin() + 1, words.end());
    return command;
}

namespace native {

namespace {

// Runs the first of programs that starts, in folder, with argv. Only calls
// that are safe between a fork and an exec.
[[noreturn]] void runCommand(const std::string& folder, const std::vector<std::string>& programs,
                             char* const argv[]) {
    if (::chdir(folder.c_str()) != 0)
        ::_exit(127);
    for (const auto& program : programs)
        ::execv(program.c_str(), argv);
    ::_exit(127);
}

} // namespace

// The file is not read again: another launcher may have replaced it since its
// writer wrote text.
void openStartScript(const std::string& /*scriptPath*/, std::string_view text,
                     WindowHandle /*owner*/) {
    const auto command = parseStartScript(text);
    if (!command)
        return;
    // Where it finds the program, looked up as the check before play looks.
    std::vector<std::string> programs;
    for (const auto& place : posix::programFolders(command->folder))
        if (auto program = posix::programIn(place, command->program))
            programs.push_back(std::move(*program));
    if (programs.empty())
        return;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(command->program.c_str()));
    for (const auto& argument : command->arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Two forks: the middle child ends at once and is reaped here, the program
    // runs in a session of its own and outlives the launcher.
    pid_t child = ::fork();
    if (child < 0)
        return;
    if (child == 0) {
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild == 0) {
            int null = ::open("/dev/null", O_RDONLY);
            if (null >= 0) {
                ::dup2(null, STDIN_FILENO);
                ::close(null);
            }
            runCommand(command->folder, programs, argv.data());
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace native

} // namespace kx::platform
