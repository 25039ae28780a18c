// Programs on Windows: the launcher's own executable, and where the command
// interpreter finds the start script's program.

#include "platform/Platform.h"
#include "platform/windows/Helpers.h"

#include <algorithm>

namespace kx::platform {

using namespace windows;

std::optional<std::string> executablePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return std::nullopt;
        if (length < buffer.size()) {
            buffer.resize(length);
            return narrow(buffer, CP_UTF8);
        }
        buffer.resize(buffer.size() * 2);
    }
}

namespace {

// The value of an environment variable of this process, which the command
// interpreter that the shell starts inherits; fallback when it is not set.
std::string environmentVariable(const wchar_t* name, std::string_view fallback) {
    const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0)
        return std::string(fallback);
    std::wstring value(size, L'\0');
    value.resize(::GetEnvironmentVariableW(name, value.data(), size));
    return narrow(value, CP_UTF8);
}

// The entries of a list separated by ";", without the double-quotes that the
// command interpreter drops; empty ones left out.
std::vector<std::string> listEntries(const std::string& list) {
    std::vector<std::string> entries;
    std::string entry;
    for (std::size_t pos = 0; pos <= list.size(); ++pos) {
        if (pos == list.size() || list[pos] == ';') {
            if (!entry.empty())
                entries.push_back(std::move(entry));
            entry.clear();
        } else if (list[pos] != '"') {
            entry += list[pos];
        }
    }
    return entries;
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// A folder of PATH as the command interpreter takes it in its current folder
// folder (which ends with a separator): a full path as it is, a path from
// the root on folder's drive, anything else below folder; "." is folder.
std::string resolvedIn(const std::string& folder, const std::string& entry) {
    if (entry == ".")
        return folder;
    const bool drive = entry.size() >= 2 && entry[1] == ':';
    if (drive || (entry.size() >= 2 && isSeparator(entry[0]) && isSeparator(entry[1])))
        return entry; // C:\..., C:..., \\server\share\...
    if (isSeparator(entry[0]))
        return folder.substr(0, 2) + entry; // \Tools on the drive of C:\...
    return folder + entry;
}

} // namespace

std::optional<std::vector<std::string>> placesWithoutProgram(const std::string& folder,
                                                             const std::string& program) {
    // As the command interpreter looks for a command without a folder or an
    // extension after "cd /d" into folder: in folder, then in each folder of
    // PATH, with each extension of PATHEXT.
    std::vector<std::string> places{folder};
    for (const auto& entry : listEntries(environmentVariable(L"PATH", "")))
        if (const std::string place = resolvedIn(folder, entry);
            std::find(places.begin(), places.end(), place) == places.end())
            places.push_back(place);
    const auto extensions = listEntries(environmentVariable(L"PATHEXT", ".COM;.EXE;.BAT;.CMD"));
    for (const auto& place : places) {
        const std::string named = place + (isSeparator(place.back()) ? "" : "\\") + program;
        for (const auto& extension : extensions)
            if (fileExists(named + extension))
                return std::nullopt;
    }
    return places;
}

} // namespace kx::platform
