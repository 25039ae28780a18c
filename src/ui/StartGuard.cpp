#include "ui/StartGuard.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace kx::ui {

std::optional<StartGuard::Start> StartGuard::begin(const QObject* button) {
    // Read at every click: the user may change it while the launcher runs.
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    Last& last = m_last[button];
    if (last.state) {
        const Phase phase = last.state->phase.load();
        const bool takenJustNow =
            QDeadlineTimer::current().deadline() - last.state->takenAt.load() < interval;
        if (phase == Phase::HandingOver ||
            (phase == Phase::Taken && (!last.intervalOver.hasExpired() || takenJustNow)))
            return std::nullopt; // the same intent: its start is under way
    }
    last = {.intervalOver = QDeadlineTimer(interval, Qt::PreciseTimer),
            .state = std::make_shared<State>()};
    return Start(last.state);
}

} // namespace kx::ui
