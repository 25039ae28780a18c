#include "ui/StartGuard.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace kx::ui {

std::optional<StartGuard::Start> StartGuard::begin(const QObject* button) {
    Last& last = m_last[button];
    if (last.phase) {
        const Phase phase = last.phase->load();
        if (phase == Phase::HandingOver ||
            (phase == Phase::Taken && !last.intervalOver.hasExpired()))
            return std::nullopt; // the same intent: its start is under way
    }
    // Read at every click: the user may change it while the launcher runs.
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    last = {QDeadlineTimer(interval, Qt::PreciseTimer),
            std::make_shared<std::atomic<Phase>>(Phase::HandingOver)};
    return Start(last.phase);
}

} // namespace kx::ui
