// The environment of started programs on Windows: the process's environment
// block, which the shell and CreateProcess hand to every program started
// without one of its own (the command interpreter, and what it runs).

#include "platform/Platform.h"
#include "platform/windows/Utf16.h"

#include <windows.h>

namespace kx::platform {

bool setEnvironmentDefault(const std::string& name, const std::string& value) noexcept {
    try {
        const std::wstring wideName = toUtf16(name);
        // A variable that is there, even empty, gives its length or 0
        // without ERROR_ENVVAR_NOT_FOUND.
        ::SetLastError(ERROR_SUCCESS);
        wchar_t probe[1];
        if (::GetEnvironmentVariableW(wideName.c_str(), probe, 1) != 0 ||
            ::GetLastError() != ERROR_ENVVAR_NOT_FOUND)
            return true;
        return ::SetEnvironmentVariableW(wideName.c_str(), toUtf16(value).c_str()) != 0;
    } catch (...) {
        return false; // no memory for the wide texts
    }
}

} // namespace kx::platform
