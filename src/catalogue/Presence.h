#pragma once

#include "catalogue/Paths.h"

namespace kx {

// Game n counts as installed exactly when a file (not a folder) exists at its
// presence marker. Never throws: a path that cannot be examined is missing.
bool isGamePresent(const Layout& layout, int n) noexcept;

} // namespace kx
