// Copying files on Windows (copyFile, FolderCopy): each copy is written whole
// or not at all, as a file is replaced (ReplaceFile.cpp).

#include "platform/Platform.h"
#include "platform/windows/Helpers.h"
#include "platform/windows/ReplaceFile.h"

#include <memory>

namespace kx::platform {

using namespace windows;

namespace {

// Copies the rest of in to out; false with the system's error set when a read
// or a write fails, readFailed telling which of the two it was.
bool copyBytes(HANDLE in, HANDLE out, bool& readFailed) {
    static constexpr DWORD bufferSize = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[bufferSize]);
    for (;;) {
        DWORD read = 0;
        readFailed = !::ReadFile(in, buffer.get(), bufferSize, &read, nullptr);
        if (readFailed)
            return false;
        if (read == 0)
            return true;
        if (!writeAll(out, buffer.get(), read))
            return false;
    }
}

} // namespace

void copyFile(const std::string& source, const std::string& target) {
    Handle in(openForReading(source));
    if (!in.valid())
        throw lastIoError(source);
    if (isReadOnlyFile(target))
        throw ioError(ERROR_ACCESS_DENIED, target);
    std::string temporary;
    Handle out(createTemporary(target, temporary));
    if (!out.valid())
        throw lastIoError(target);
    bool readFailed = false;
    bool copied = copyBytes(in.get(), out.get(), readFailed) && ::FlushFileBuffers(out.get());
    DWORD error = copied ? ERROR_SUCCESS : ::GetLastError();
    if (copied && !replaceWith(out, temporary, target, keptAttributes(target))) {
        copied = false;
        error = ::GetLastError();
    }
    if (!copied) {
        out.close();
        deleteFile(temporary);
        throw ioError(error, readFailed ? source : target);
    }
}

struct FolderCopy::State {
    std::string source; // the folders, with the separator
    std::string target;
};

FolderCopy::FolderCopy(const std::string& sourceFolder, const std::string& targetFolder) {
    const auto withSeparator = [](const std::string& folder) {
        return !folder.empty() && (folder.back() == '\\' || folder.back() == '/') ? folder
                                                                                  : folder + '\\';
    };
    m_state.reset(new State{withSeparator(sourceFolder), withSeparator(targetFolder)});
}

FolderCopy::~FolderCopy() = default;

void FolderCopy::copy(const std::string& name) {
    const std::string source = m_state->source + name;
    const std::string target = m_state->target + name;
    if (!sameFile(source, target))
        copyFile(source, target);
}

} // namespace kx::platform
