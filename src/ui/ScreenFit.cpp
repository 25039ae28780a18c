#include "ui/ScreenFit.h"

#include <QApplication>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace kx::ui {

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
    window.winId(); // the native window, whose frame the system may know already
    QMargins frame = window.windowHandle()->frameMargins();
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
    const QRect area = screen->availableGeometry();
    QRect box(QPoint(), window.size().grownBy(frame));
    box.moveCenter(screen->geometry().center());
    box.moveLeft(std::max(area.left(), std::min(box.left(), area.right() + 1 - box.width())));
    box.moveTop(std::max(area.top(), std::min(box.top(), area.bottom() + 1 - box.height())));
    window.move(box.topLeft()); // a window's place is that of its frame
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
        if (!piece.isEmpty() && width(piece + character) > limit) {
            pieces << piece;
            piece.clear();
        }
        piece += character;
        start = end;
    }
    pieces << piece;
    return pieces;
}

} // namespace kx::ui
