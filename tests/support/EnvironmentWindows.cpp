/*
 * Reads and writes variables of the process's Windows environment block, converting UTF-8 names
 * and values to UTF-16 and back.
 */
#include "ScopedVariable.h"
#include "WindowsFiles.h"

namespace kx::test {

std::optional<std::string> environmentValue(const std::string& name) {
    const std::wstring wideName = toUtf16(name);
    ::SetLastError(ERROR_SUCCESS);
    const DWORD size = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0)
        return ::GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt
                                                          : std::optional<std::string>("");
    std::wstring value(size, L'\0');
    // The first call's size counts the terminating null, this call's result does not: "abc" gives
    // 4, then 3.
    value.resize(::GetEnvironmentVariableW(wideName.c_str(), value.data(), size));
    return toUtf8(value);
}

void setEnvironmentValue(const std::string& name, const std::optional<std::string>& value) {
    ::SetEnvironmentVariableW(toUtf16(name).c_str(), value ? toUtf16(*value).c_str() : nullptr);
}

} // namespace kx::test
