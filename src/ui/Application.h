#pragma once

#include <QString>

// The application object's part of the class library: the program's title,
// and the request to end the program.
namespace kx::ui {

// The application title: caption of every message box and error box.
QString applicationTitle();

// Requests the orderly end of the program; it takes effect when control is
// back in the program's event loop (also when that loop has not started yet).
void terminateApplication();
// True once the end of the program has been requested.
bool applicationTerminated();

} // namespace kx::ui
