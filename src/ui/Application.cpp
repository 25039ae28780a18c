#include "ui/Application.h"

#include <QCoreApplication>

namespace kx::ui {

namespace {
bool terminated = false;
} // namespace

QString applicationTitle() {
    return QStringLiteral("KX Launcher");
}

bool applicationTerminated() {
    return terminated;
}

void terminateApplication() {
    terminated = true;
    // Posted, so that it also reaches a loop that has not started yet.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

} // namespace kx::ui
