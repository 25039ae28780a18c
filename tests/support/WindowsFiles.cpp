#include "WindowsFiles.h"

#include "TempDir.h"

#include <stdexcept>
#include <utility>

namespace kx::test {

std::filesystem::path u8path(std::string_view utf8) {
    return std::filesystem::path(toUtf16(utf8));
}

DWORD attributesOf(const std::string& path) {
    return ::GetFileAttributesW(toUtf16(path).c_str());
}

void setAttributes(const std::string& path, DWORD attributes) {
    if (!::SetFileAttributesW(toUtf16(path).c_str(), attributes))
        throw std::runtime_error("cannot set the attributes of " + path);
}

void releaseSlowStandIn(const std::filesystem::path& dosboxFolder) {
    writeBytes(dosboxFolder / "release.txt", "");
    const std::wstring program = (dosboxFolder / "dosbox.exe").wstring();
    // 200 tries of 50 ms make the 10 s; a file that is already gone counts as success.
    for (int i = 0; i < 200; ++i) {
        if (::DeleteFileW(program.c_str()) || ::GetLastError() == ERROR_FILE_NOT_FOUND)
            return;
        ::Sleep(50);
    }
}

} // namespace kx::test
