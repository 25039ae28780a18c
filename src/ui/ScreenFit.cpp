#include "ui/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace kx::ui {

namespace {

// Puts the outer corner of window, which has or will have frame around it,
// at corner. Before its native window exists, the system (or the window
// manager, told so) places the frame at the position it is given; once it
// exists, Qt places the client area, which goes inside the frame.
void putFrameAt(QWidget& window, const QPoint& corner, const QMargins& frame) {
    if (window.testAttribute(Qt::WA_WState_Created))
        window.setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), window.size()));
    else
        window.move(corner);
}

// The frame the system gives a window of the kind of window, where it tells
// it before a window is shown: asked of a native window of the same kind
// that is never shown (under X11 a null frame: the window manager tells it
// once a window is on screen).
QMargins systemFrame(const QWidget& window) {
    QWidget probe(nullptr, window.windowFlags());
    probe.setScreen(window.screen());
    probe.winId();
    return probe.windowHandle()->frameMargins();
}

// The outer corner of window at corner in the screen's own pixels, as near
// to it as the work area allows, the window having frame around it.
QPoint fittedCorner(const QWidget& window, const QPoint& corner, const QMargins& frame) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return cornerInWorkArea(screen->availableGeometry(), window.size().grownBy(frame),
                            fromScreenPixels(screen, corner));
}

// Where a window manager tells a window's frame only once the window is on
// screen, the window placed with another frame is placed again, once, when
// the frame it has is known: it is then moved just as much as the frame's
// difference takes.
class PlaceAgainWithItsFrame : public QObject {
public:
    PlaceAgainWithItsFrame(QWidget& window, const QPoint& corner, const QMargins& assumed)
        : QObject(&window), m_window(window), m_corner(corner), m_assumed(assumed) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Hide) { // its first showing is over
            done();
        } else if (event->type() == QEvent::Move && m_window.isVisible() &&
                   m_window.windowHandle()) {
            const QMargins frame = m_window.windowHandle()->frameMargins();
            if (frame.isNull())
                return false; // not known yet
            done();
            if (frame != m_assumed)
                putFrameAt(m_window, fittedCorner(m_window, m_corner, frame), frame);
        }
        return false;
    }

private:
    void done() {
        m_window.removeEventFilter(this);
        deleteLater();
    }

    QWidget& m_window;
    QPoint m_corner;
    QMargins m_assumed;
};

} // namespace

QPoint cornerInWorkArea(const QRect& workArea, const QSize& frameSize, const QPoint& corner) {
    const auto inside = [](int wanted, int start, int room, int length) {
        return std::max(start, std::min(wanted, start + room - length));
    };
    return {inside(corner.x(), workArea.left(), workArea.width(), frameSize.width()),
            inside(corner.y(), workArea.top(), workArea.height(), frameSize.height())};
}

QPoint fromScreenPixels(const QScreen* screen, const QPoint& pixels) {
    if (!screen)
        return pixels;
    // A screen keeps its origin; its extent is divided by the scaling.
    const QPoint origin = screen->geometry().topLeft();
    return origin + (QPointF(pixels - origin) / screen->devicePixelRatio()).toPoint();
}

void placeAtScreenPixels(QWidget& window, const QPoint& corner) {
    const QMargins frame = expectedFrame(window);
    putFrameAt(window, fittedCorner(window, corner, frame), frame);
    new PlaceAgainWithItsFrame(window, corner, frame);
}

QWidget* boxOwner() {
    if (QWidget* active = QApplication::activeWindow())
        return active;
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto main = std::find_if(windows.begin(), windows.end(), [](const QWidget* window) {
        return window->isVisible() && window->windowType() == Qt::Window;
    });
    return main == windows.end() ? nullptr : *main;
}

QScreen* boxScreen() {
    if (const QWidget* owner = boxOwner())
        if (QScreen* screen = owner->screen())
            return screen;
    return QGuiApplication::primaryScreen();
}

QMargins expectedFrame(QWidget& window) {
    QMargins frame;
    if (const QWindow* native = window.windowHandle();
        native && window.testAttribute(Qt::WA_WState_Created))
        frame = native->frameMargins();
    if (frame.isNull())
        frame = systemFrame(window);
    if (frame.isNull())
        if (const QWidget* owner = boxOwner(); owner && owner != &window)
            if (const QWindow* native = owner->windowHandle())
                frame = native->frameMargins();
    return frame;
}

int widestClient(const QScreen* screen, const QMargins& frame) {
    return screen->availableGeometry().width() - frame.left() - frame.right();
}

void placeOnScreen(QWidget& window, const QScreen* screen, const QMargins& frame) {
    QRect box(QPoint(), window.size().grownBy(frame));
    box.moveCenter(screen->geometry().center());
    putFrameAt(window, cornerInWorkArea(screen->availableGeometry(), box.size(), box.topLeft()),
               frame);
}

QStringList piecesThatFit(const QString& line, qreal limit,
                          const std::function<qreal(const QString&)>& width) {
    QStringList pieces;
    QString piece;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, line);
    qsizetype start = 0;
    while (start < line.size()) {
        qsizetype end = characters.toNextBoundary();
        if (line[start] == u'&' && end < line.size())
            end = characters.toNextBoundary(); // the marker goes with its character
        const QString character = line.mid(start, end - start);
        // An empty piece takes its first character whatever the width, so a limit narrower than
        // one character still moves forward.
        if (!piece.isEmpty() && width(piece + character) > limit) {
            pieces << piece;
            piece.clear();
        }
        piece += character;
        start = end;
    }
    // An empty line gives one empty piece, which keeps blank lines in a message.
    pieces << piece;
    return pieces;
}

} // namespace kx::ui
