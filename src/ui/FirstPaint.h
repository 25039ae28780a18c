#pragma once

#include <functional>

class QTimer;
class QWidget;

// A window's first look on the screen before its timer's first tick. On the
// system the launcher's windows are modelled on, a tick is the event of
// lowest priority and waits for every pending paint; Qt delivers a short
// timer's tick whenever it is due, which under a window manager may be before
// the window's first paint (the window manager maps the window first).
namespace kx::ui {

// Connects timer's ticks to tick, holding those that come before window has
// painted itself for the first time: they are delivered as one tick as soon
// as that painting has reached the screen, unless the timer has been stopped
// meanwhile. Later ticks go to tick as they come.
void tickAfterFirstPaint(QTimer& timer, QWidget& window, std::function<void()> tick);

} // namespace kx::ui
