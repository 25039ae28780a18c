// The baseline of the window benchmarks: a bare Qt Widgets window of the
// launcher's main window's size and caption, shown, and the event loop. Its
// "first poll" is a zero timer started when the window is first shown: the
// first moment the loop is idle after showing, where the launcher's first
// poll comes.
//
// With --text the window also holds one label and one push button with a
// caption, the least a window of controls has: it shows what drawing any
// text costs (fonts, shaping, glyphs), which the bare window never pays.

#include "FirstPollReport.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QWidget>

namespace {

class BareWindow : public QWidget {
protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        if (!event->spontaneous() && !m_shown) {
            m_shown = true;
            QTimer::singleShot(0, this, [] { kx::bench::reportFirstPoll(); });
        }
    }

private:
    bool m_shown = false;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    BareWindow window;
    window.setWindowTitle(QStringLiteral("KX Launcher 0.1b"));
    window.setFixedSize(418, 435);
    if (argc > 1 && QByteArray(argv[1]) == "--text") {
        (new QLabel(QStringLiteral("KX1 VGA"), &window))->move(88, 80);
        (new QPushButton(QStringLiteral("ИГРАТЬ"), &window))->setGeometry(232, 80, 75, 25);
    }
    window.show();
    return QApplication::exec();
}
