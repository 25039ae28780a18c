#pragma once

#include <functional>
#include <ostream>
#include <string>

// Cases that change the process itself (its mount namespace, its root folder,
// its limits, its system-call filter) run in a forked child, so that the test
// program stays as it was.
namespace kx::test {

enum class ChildEnd { Passed, Failed, Skipped };
void PrintTo(ChildEnd end, std::ostream* os);

// Runs body in a forked child. The child's GoogleTest failures are printed as
// they happen; the result says whether the child passed, failed (a failure,
// an exception, an abnormal end) or skipped (skipChild).
ChildEnd runInChild(const std::function<void()>& body);

// In a child of runInChild: ends it as skipped, printing why.
[[noreturn]] void skipChild(const std::string& why);

} // namespace kx::test
