#include "ui/FirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace kx::ui {

namespace {

// Lives with the timer; watches the window until its first paint.
class FirstPaintGate : public QObject {
public:
    FirstPaintGate(QTimer& timer, QWidget& window, std::function<void()> tick)
        : QObject(&timer), m_timer(timer), m_tick(std::move(tick)) {
        window.installEventFilter(this);
        connect(&timer, &QTimer::timeout, this, [this] {
            if (m_painted)
                m_tick();
            else
                m_held = true;
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued: it runs once this paint and the flush of the window's
            // picture to the screen are done.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_painted = true;
                    if (std::exchange(m_held, false) && m_timer.isActive())
                        m_tick();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QTimer& m_timer;
    std::function<void()> m_tick;
    bool m_painted = false;
    bool m_held = false; // a tick came before the first paint
};

} // namespace

void tickAfterFirstPaint(QTimer& timer, QWidget& window, std::function<void()> tick) {
    new FirstPaintGate(timer, window, std::move(tick));
}

} // namespace kx::ui
