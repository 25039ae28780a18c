#pragma once

#include <optional>
#include <string>
#include <utility>

// This process's environment as the programs it starts inherit it (on Windows
// the process's environment block, not the C library's copy). The two
// functions have one implementation file per system (Environment*.cpp).
namespace kx::test {

// The variable's value (UTF-8); nothing when it is not set.
std::optional<std::string> environmentValue(const std::string& name);

// Sets the variable to value, or removes it for nothing.
void setEnvironmentValue(const std::string& name, const std::optional<std::string>& value);

// Keeps the variable's value while it lives, and puts it back afterwards: what
// the variable held before, or no variable.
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

// An environment variable of the test process set while a guard lives: what
// the process starts meanwhile (through the runner, the shell) inherits it.
class ScopedVariable : private KeptVariable {
public:
    // Sets name to value (UTF-8); an empty value removes the variable.
    ScopedVariable(const char* name, const std::string& value) : KeptVariable(name) {
        setEnvironmentValue(name, value.empty() ? std::nullopt : std::optional(value));
    }
};

} // namespace kx::test
