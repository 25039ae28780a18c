#pragma once

#include <optional>
#include <string>

// This process's environment as the programs it starts inherit it (on Windows
// the process's environment block, not the C library's copy). One
// implementation file per system.
namespace kx::test {

// The variable's value; nothing when it is not set.
std::optional<std::string> environmentValue(const std::string& name);

// Sets the variable to value, or removes it for nothing.
void setEnvironmentValue(const std::string& name, const std::optional<std::string>& value);

// Keeps the variable's value while it lives, and puts it back afterwards.
class KeptVariable {
public:
    explicit KeptVariable(std::string name)
        : m_name(std::move(name)), m_old(environmentValue(m_name)) {}
    ~KeptVariable() { setEnvironmentValue(m_name, m_old); }
    KeptVariable(const KeptVariable&) = delete;
    KeptVariable& operator=(const KeptVariable&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

} // namespace kx::test
