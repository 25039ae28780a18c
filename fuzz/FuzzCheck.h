#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

// Stops the run when a property of the code under test does not hold, so that
// libFuzzer keeps the input that broke it as a crash artifact.
#define KX_FUZZ_CHECK(condition)                                                                   \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: property does not hold: %s\n", __FILE__, __LINE__,        \
                         #condition);                                                              \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace kx::fuzz {

// Equality of two lines with the letters A-Z and a-z taken as the same.
inline bool equalIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] + ('a' - 'A')) : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] + ('a' - 'A')) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

} // namespace kx::fuzz
