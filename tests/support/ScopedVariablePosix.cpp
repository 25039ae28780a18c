/*
 * Sets or removes an environment variable through the C library and uses the remembered value when
 * the guard ends.
 */
#include "ScopedVariable.h"

#include <cstdlib>

namespace kx::test {

namespace {

void setVariable(const std::string& name, const std::optional<std::string>& value) {
    if (value && !value->empty())
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

} // namespace

ScopedVariable::ScopedVariable(const char* name, const std::string& value) : m_name(name) {
    // Copied before the change below, which may invalidate getenv's pointer.
    if (const char* old = std::getenv(name))
        m_old = old;
    setVariable(m_name, value);
}

ScopedVariable::~ScopedVariable() {
    setVariable(m_name, m_old);
}

} // namespace kx::test
