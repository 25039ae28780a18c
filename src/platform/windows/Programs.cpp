// Programs on Windows: the launcher's own executable, where the command
// interpreter finds the start script's program, and whether it is a program
// image for this machine.

#include "platform/Platform.h"
#include "platform/windows/Helpers.h"

#include <shellapi.h>

#include <algorithm>
#include <cctype>
#include <cstring>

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

std::vector<std::string> programArguments(int, char**) {
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> result;
    if (!arguments)
        return result;
    for (int i = 1; i < count; ++i)
        result.push_back(narrow(arguments[i], CP_UTF8));
    ::LocalFree(arguments);
    return result;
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

// The folders where the command interpreter looks for a command without a
// folder or an extension after "cd /d" into folder: folder, then each folder
// of PATH, each once.
std::vector<std::string> programFolders(const std::string& folder) {
    std::vector<std::string> places{folder};
    for (const auto& entry : listEntries(environmentVariable(L"PATH", "")))
        if (const std::string place = resolvedIn(folder, entry);
            std::find(places.begin(), places.end(), place) == places.end())
            places.push_back(place);
    return places;
}

bool endsWithNoCase(const std::string& text, std::string_view end) {
    return text.size() >= end.size() &&
           std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

} // namespace

std::optional<std::string> programFile(const std::string& folder, const std::string& program) {
    // In each place, with each extension of PATHEXT.
    const auto extensions = listEntries(environmentVariable(L"PATHEXT", ".COM;.EXE;.BAT;.CMD"));
    for (const auto& place : programFolders(folder)) {
        const std::string named = place + (isSeparator(place.back()) ? "" : "\\") + program;
        for (const auto& extension : extensions)
            if (fileExists(named + extension))
                return named + extension;
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> placesWithoutProgram(const std::string& folder,
                                                             const std::string& program) {
    if (programFile(folder, program))
        return std::nullopt;
    return programFolders(folder);
}

namespace windows {

ImageHeader readImageHeader(const std::string& path) {
    ImageHeader header;
    Handle file(openForReading(path));
    if (!file.valid())
        return header;
    // The DOS header names where the PE header starts: its signature, the
    // file header (the machine first), the optional header (the subsystem
    // at the same place in both of its forms).
    unsigned char head[0x40] = {};
    DWORD got = 0;
    if (!::ReadFile(file.get(), head, sizeof head, &got, nullptr))
        return header;
    header.kind = ImageHeader::NoImage;
    if (got == 0) {
        header.kind = ImageHeader::Empty;
        return header;
    }
    if (got < sizeof head || head[0] != 'M' || head[1] != 'Z')
        return header;
    const DWORD peStart = DWORD(head[0x3C]) | DWORD(head[0x3D]) << 8 | DWORD(head[0x3E]) << 16 |
                          DWORD(head[0x3F]) << 24;
    constexpr std::size_t subsystemAt = 4 + IMAGE_SIZEOF_FILE_HEADER + 68;
    unsigned char pe[subsystemAt + 2] = {};
    LARGE_INTEGER at{};
    at.QuadPart = peStart;
    if (!::SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN) ||
        !::ReadFile(file.get(), pe, sizeof pe, &got, nullptr) || got < 6 ||
        std::memcmp(pe, "PE\0\0", 4) != 0)
        return header; // a DOS program, or no program at all
    header.kind = ImageHeader::Image;
    header.machine = unsigned(pe[4]) | unsigned(pe[5]) << 8;
    if (got == sizeof pe)
        header.subsystem = unsigned(pe[subsystemAt]) | unsigned(pe[subsystemAt + 1]) << 8;
    return header;
}

} // namespace windows

ProgramFault programFault(const std::string& path) {
    // Only program images are the system's to load; a batch file or another
    // kind the interpreter hands to its own program.
    if (!endsWithNoCase(path, ".exe") && !endsWithNoCase(path, ".com"))
        return ProgramFault::None;
    const ImageHeader header = readImageHeader(path);
    switch (header.kind) {
    case ImageHeader::Unreadable:
        return ProgramFault::None; // the system tells when it starts it
    case ImageHeader::Empty:
        return ProgramFault::Empty;
    case ImageHeader::NoImage:
        return ProgramFault::NotProgram;
    case ImageHeader::Image:
        break;
    }
    return header.machine == IMAGE_FILE_MACHINE_AMD64 || header.machine == IMAGE_FILE_MACHINE_I386
               ? ProgramFault::None
               : ProgramFault::OtherMachine;
}

} // namespace kx::platform
