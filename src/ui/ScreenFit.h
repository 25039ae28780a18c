#pragma once

#include <QMargins>
#include <QString>
#include <QStringList>

#include <functional>

class QScreen;
class QWidget;

// Boxes on the screen: a box stands on the screen of the launcher's window
// and, frame included, inside that screen's work area (the screen less the
// task bar and the like), however long its text.
namespace kx::ui {

// The launcher's window a box belongs to: the active window, or, while
// another program is active, the launcher's main window (its first shown
// window that is no dialog); null when none is shown.
QWidget* boxOwner();

// The screen of boxOwner(), or the primary screen when there is none.
QScreen* boxScreen();

// The frame the system will draw around window, which must be a window. The
// system's own answer where it gives one before the window is shown;
// otherwise (a window manager tells it only once a window is on screen) the
// frame of boxOwner(), which the same system draws.
QMargins expectedFrame(QWidget& window);

// The widest the client area of a window with frame may be on screen.
int widestClient(const QScreen* screen, const QMargins& frame);

// Moves window, with frame around it, to the centre of screen, then as
// little as it takes to lie inside the work area; a window larger than the
// work area starts at its top left corner.
void placeOnScreen(QWidget& window, const QScreen* screen, const QMargins& frame);

// line as pieces no wider than limit by width, broken between any two
// characters: never inside a character (a surrogate pair, a letter with its
// combining marks), and a "&" stays with the character after it (a mnemonic
// marker with the letter it underlines, or "&&"). A line that fits is one piece.
QStringList piecesThatFit(const QString& line, qreal limit,
                          const std::function<qreal(const QString&)>& width);

} // namespace kx::ui
