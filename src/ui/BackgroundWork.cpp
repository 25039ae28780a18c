#include "ui/BackgroundWork.h"

#include <QEventLoop>
#include <QThread>

#include <exception>
#include <memory>

namespace kx::ui {

void runWhileWindowsWait(const std::function<void()>& work) {
    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    // Posted events (progress, painting, timers) are handled, user input waits.
    // The loop may also end early when the program is asked to end; the work
    // is still awaited. The end of the work reaches the loop as a posted event
    // behind every progress report the work posted before it.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace kx::ui
