#pragma once

#include <QObject>

#include <functional>

// Long work that must not freeze the windows: it runs on a thread of its own
// while the GUI thread waits in a local event loop that takes no user input.
// The windows keep painting, and no command can start before the work is over;
// input that arrives meanwhile is handled afterwards.
namespace kx::ui {

// Runs work to its end and returns; an exception of the work is rethrown here.
void runWhileWindowsWait(const std::function<void()>& work);

// Runs call on the GUI thread, in the order of the calls, while receiver
// lives. For work that reports progress to the windows.
template <class Call> void postToGuiThread(QObject* receiver, Call call) {
    QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
}

} // namespace kx::ui
