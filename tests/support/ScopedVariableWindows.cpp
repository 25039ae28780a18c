/*
 * Changes a variable of the Windows environment block while a guard lives, remembering the earlier
 * value as UTF-8.
 */
#include "ScopedVariable.h"

#include "platform/windows/Utf16.h"

#include <windows.h>

namespace kx::test {

namespace {

void setVariable(const std::string& name, const std::optional<std::string>& value) {
    ::SetEnvironmentVariableW(platform::toUtf16(name).c_str(),
                              value && !value->empty() ? platform::toUtf16(*value).c_str()
                                                       : nullptr);
}

} // namespace

ScopedVariable::ScopedVariable(const char* name, const std::string& value) : m_name(name) {
    const std::wstring wideName = platform::toUtf16(m_name);
    const DWORD size = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    // With a size of 0, m_old stays empty and the destructor removes the variable.
    if (size > 0) {
        std::wstring old(size, L'\0');
        // Cuts off the terminating null that size included: five characters are read into six and
        // trimmed.
        old.resize(::GetEnvironmentVariableW(wideName.c_str(), old.data(), size));
        m_old = platform::toUtf8(old);
    }
    setVariable(m_name, value);
}

ScopedVariable::~ScopedVariable() {
    setVariable(m_name, m_old);
}

} // namespace kx::test
