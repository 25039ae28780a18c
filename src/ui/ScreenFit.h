#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QScreen;
class QWidget;

// Windows and boxes on the screen: a window stands, frame included, inside
// the work area of its screen (the screen less the task bar and the like);
// a box stands on the screen of the launcher's window, however long its text.
// Places are those of a window's outer frame.
namespace kx::ui {

// The outer corner of a window whose frame has frameSize, wanted at corner,
// all in one coordinate system: corner itself where the frame fits inside
// workArea there; otherwise moved, on each axis, just enough to stand inside
// it; a frame larger than workArea starts at its top left corner.
QPoint cornerInWorkArea(const QRect& workArea, const QSize& frameSize, const QPoint& corner);

// A point given in the screen's own pixels (whatever the scaling of the
// program's windows) as a point of the program's window coordinates.
QPoint fromScreenPixels(const QScreen* screen, const QPoint& pixels);

// Places window, not shown yet, with its outer corner at corner in the
// screen's own pixels, or as near to it as cornerInWorkArea() allows in the
// work area of the window's screen. The client area keeps its size.
void placeAtScreenPixels(QWidget& window, const QPoint& corner);

// The launcher's window a box or a modal form belongs to: the active window,
// or, while another program is active, the launcher's main window (its first
// shown window that is no dialog); null when none is shown.
QWidget* boxOwner();

// The screen of boxOwner(), or the primary screen when there is none.
QScreen* boxScreen();

// The frame the system will draw around window, which must be a window. The
// system's own answer for a window of its kind where it gives one before a
// window is shown; otherwise (a window manager tells it only once a window
// is on screen) the frame of boxOwner(), which the same system draws. The
// window's own native window is not made for it: a window that has one
// before it is placed would be placed by its client area.
QMargins expectedFrame(QWidget& window);

// The widest the client area of a window with frame may be on screen.
int widestClient(const QScreen* screen, const QMargins& frame);

// Moves window, with frame around it, to the centre of screen, then as
// cornerInWorkArea() has it.
void placeOnScreen(QWidget& window, const QScreen* screen, const QMargins& frame);

// line as pieces no wider than limit by width, broken between any two
// characters: never inside a character (a surrogate pair, a letter with its
// combining marks), and a "&" stays with the character after it (a mnemonic
// marker with the letter it underlines, or "&&"). A line that fits is one piece.
QStringList piecesThatFit(const QString& line, qreal limit,
                          const std::function<qreal(const QString&)>& width);

} // namespace kx::ui
