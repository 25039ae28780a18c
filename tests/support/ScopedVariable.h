#pragma once

#include <optional>
#include <string>

// An environment variable of the test process set while a guard lives: what
// the process starts meanwhile (through the runner, the shell) inherits it.
// One implementation file per system.
namespace kx::test {

class ScopedVariable {
public:
    // Sets name to value (UTF-8); an empty value removes the variable.
    ScopedVariable(const char* name, const std::string& value);
    // Puts back what name held before, or removes it.
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

} // namespace kx::test
