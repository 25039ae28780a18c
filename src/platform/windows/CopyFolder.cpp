// Copying files on Windows (copyFile, FolderCopy): each copy is written whole
// or not at all, as a file is replaced (ReplaceFile.cpp).
//
// A copy costs what the system's own copy (CopyFileW) costs: the source is
// opened once (its identity, when a target is there, read from that
// opening), the target examined once, the buffer taken once for a folder,
// and the complete copy renamed over its target through the opening that
// wrote it. Like the system's copy, and like the POSIX side, a copy is left to
// the system's cache rather than flushed: a copy cut short, even by a crash
// of the launcher, never has the target's name, and what has its name is whole.

#include "platform/Platform.h"
#include "platform/windows/Helpers.h"
#include "platform/windows/ReplaceFile.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>

namespace kx::platform {

using namespace windows;

namespace {

constexpr DWORD bufferSize = 1 << 20;

// Copies the rest of in to out; false with the system's error set when a read
// or a write fails, readFailed telling which of the two it was.
bool copyBytes(HANDLE in, HANDLE out, char* buffer, bool& readFailed) {
    for (;;) {
        DWORD read = 0;
        readFailed = !::ReadFile(in, buffer, bufferSize, &read, nullptr);
        if (readFailed)
            return false;
        if (read == 0)
            return true;
        if (!writeAll(out, buffer, read))
            return false;
    }
}

// Whether the file open as in is the one at path, by the file system's
// identity (see sameFile).
bool isFileAt(HANDLE in, const std::string& path) {
    BY_HANDLE_FILE_INFORMATION opened{}, there{};
    return ::GetFileInformationByHandle(in, &opened) && identityOf(path, there) &&
           opened.dwVolumeSerialNumber == there.dwVolumeSerialNumber &&
           opened.nFileIndexHigh == there.nFileIndexHigh &&
           opened.nFileIndexLow == there.nFileIndexLow;
}

// copyFile, with a buffer of bufferSize bytes; attributesOfTarget gives what
// attributesOf gives for target.
void copyWith(char* buffer, const std::string& source, const std::string& target,
              const std::function<DWORD()>& attributesOfTarget) {
    Handle in(openForReading(source));
    if (!in.valid())
        throw lastIoError(source);
    const DWORD there = attributesOfTarget();
    if (there != INVALID_FILE_ATTRIBUTES) {
        // A file that is its own target is left as it is: what it would be
        // replaced with.
        if (isFileAt(in.get(), target))
            return;
        if ((there & FILE_ATTRIBUTE_DIRECTORY) == 0 && (there & FILE_ATTRIBUTE_READONLY) != 0)
            throw ioError(ERROR_ACCESS_DENIED, target);
    }
    std::string temporary;
    Handle out(createTemporary(target, temporary));
    if (!out.valid())
        throw lastIoError(target);
    bool readFailed = false;
    bool copied = copyBytes(in.get(), out.get(), buffer, readFailed);
    DWORD error = ::GetLastError();
    in.close();
    if (copied && !replaceWith(out, temporary, target, keptAttributesOf(there), Move::Cached)) {
        copied = false;
        error = ::GetLastError();
    }
    if (!copied) {
        out.close();
        deleteFile(temporary);
        throw ioError(error, readFailed ? source : target);
    }
}

// A name as the file system compares it, letter case aside.
std::wstring folded(std::wstring name) {
    ::CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
    return name;
}

// The names of what lies in folder (with its separator), folded; empty when
// it cannot be listed.
std::unordered_set<std::wstring> namesIn(const std::string& folder) {
    std::unordered_set<std::wstring> names;
    WIN32_FIND_DATAW entry{};
    HANDLE find = ::FindFirstFileExW(toUtf16(folder + '*').c_str(), FindExInfoBasic, &entry,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do
        names.insert(folded(entry.cFileName));
    while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    return names;
}

} // namespace

void copyFile(const std::string& source, const std::string& target) {
    std::unique_ptr<char[]> buffer(new char[bufferSize]);
    copyWith(buffer.get(), source, target, [&] { return attributesOf(target); });
}

struct FolderCopy::State {
    std::string source; // the folders, with the separator
    std::string target;
    // What the target folder held when the copy began: a file of another
    // name is not asked about. (One that appears meanwhile is replaced as a
    // new one would be; a read-only one the system itself refuses to
    // replace.) Asking the system about a name that is not there is what
    // costs, where its file system (Wine's) looks through the whole folder
    // for it in any letter case.
    std::unordered_set<std::wstring> before;
    std::unique_ptr<char[]> buffer{new char[bufferSize]};
};

FolderCopy::FolderCopy(const std::string& sourceFolder, const std::string& targetFolder) {
    const auto withSeparator = [](const std::string& folder) {
        return !folder.empty() && isSeparator(folder.back()) ? folder : folder + '\\';
    };
    const std::string target = withSeparator(targetFolder);
    m_state.reset(new State{withSeparator(sourceFolder), target, namesIn(target)});
}

FolderCopy::~FolderCopy() = default;

void FolderCopy::copy(const std::string& name) {
    const std::string target = m_state->target + name;
    copyWith(m_state->buffer.get(), m_state->source + name, target, [&] {
        return m_state->before.count(folded(toUtf16(name))) != 0 ? attributesOf(target)
                                                                 : INVALID_FILE_ATTRIBUTES;
    });
}

} // namespace kx::platform
