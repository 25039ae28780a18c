#pragma once

#include <functional>

// The central error handler of the class library: every event handler of the
// windows runs through it, and an error that ends a command is shown in the
// error box. Exceptions never cross Qt's event loop.
namespace kx::ui {

// Runs an event handler: an error it raises is shown in the error box (a file
// error with the file it concerns) and the program goes on. No exception
// leaves it.
void runHandler(const std::function<void()>& handler) noexcept;

} // namespace kx::ui
