#pragma once

#include <QDeadlineTimer>

#include <atomic>
#include <map>
#include <memory>
#include <optional>

class QObject;

// One start per intent: a second click on a play button while the start that
// button began is still under way starts nothing. A start is under way until
// the system has taken its start script and the system's double-click
// interval has passed both since its click and since the take (clicks made
// while the windows took no input during the hand-over arrive right after
// it); a click that ends without handing a script over (a message, an error)
// leaves nothing under way. Starts from different buttons do not hold each
// other back. Nothing here waits: a click is judged by the clock and by the
// state of the last start from its button.
namespace kx::ui {

class StartGuard {
    enum class Phase { HandingOver, Taken, NotStarted };
    struct State {
        std::atomic<Phase> phase{Phase::HandingOver};
        std::atomic<qint64> takenAt{0}; // QDeadlineTimer's clock, in milliseconds
    };
    using SharedState = std::shared_ptr<State>;

public:
    // A start begun by a click, until its script is handed over. It may be
    // moved on and ended on any thread, also after the guard is gone, so a
    // hand-over that finishes later than the call that began it can carry it
    // to its end.
    class Start {
    public:
        Start(Start&&) = default;
        Start& operator=(Start&&) = delete;
        // Ending without scriptTaken(): nothing was started, and the button
        // starts again at once.
        ~Start() {
            if (m_state)
                end(Phase::NotStarted);
        }
        // The system has taken the start script: the button starts again once
        // the double-click interval is over since the click and since now.
        void scriptTaken() {
            m_state->takenAt = QDeadlineTimer::current().deadline();
            end(Phase::Taken);
        }

    private:
        friend class StartGuard;
        explicit Start(SharedState state) : m_state(std::move(state)) {}
        void end(Phase phase) {
            Phase handingOver = Phase::HandingOver;
            m_state->phase.compare_exchange_strong(handingOver, phase);
        }
        SharedState m_state;
    };

    // Begins a start from button. Nothing while the last start from button is
    // under way.
    std::optional<Start> begin(const QObject* button);

private:
    struct Last {
        QDeadlineTimer intervalOver; // the double-click interval since its click
        SharedState state;
    };
    std::map<const QObject*, Last> m_last; // the last start of each button
};

} // namespace kx::ui
