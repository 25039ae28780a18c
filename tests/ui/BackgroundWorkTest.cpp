// Long work off the GUI thread: the windows keep painting and take no input
// until the work is over; an error of the work reaches the caller.

#include "ui/BackgroundWork.h"
#include "common/Errors.h"
#include "ui/Vcl.h"

#include <QCursor>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <future>

using namespace kx;
using namespace kx::ui;

namespace {

class PaintCounter : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

class BackgroundWorkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowsPaintButTakeNoInputMeanwhile() {
        QWidget window;
        window.resize(200, 100);
        auto* canvas = new PaintCounter(&window);
        canvas->setGeometry(0, 0, 100, 100);
        auto* link = new TLabel(&window);
        link->setGeometry(100, 0, 100, 100);
        int moves = 0;
        connect(link, &TLabel::MouseMove, [&] { ++moves; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        bool offGuiThread = false;
        int paintsBefore = -1, paintsMeanwhile = -1, movesMeanwhile = -1;
        QTimer::singleShot(0, [&] { // inside the wait
            paintsBefore = canvas->paints;
            canvas->update();
            QCursor::setPos(link->mapToGlobal(QPoint(50, 50))); // the user moves the mouse
        });
        QTimer::singleShot(200, [&] {
            paintsMeanwhile = canvas->paints - paintsBefore;
            movesMeanwhile = moves;
            release.set_value();
        });
        runWhileWindowsWait([&] {
            offGuiThread = QThread::currentThread() != window.thread();
            released.wait();
        });

        QVERIFY(offGuiThread);
        QVERIFY(paintsMeanwhile > 0);
        QCOMPARE(movesMeanwhile, 0);
        QTRY_VERIFY(moves > 0); // the input is handled once the work is over
    }

    void anErrorOfTheWorkReachesTheCaller() {
        try {
            runWhileWindowsWait([] { throw InOutError(5, "File access denied"); });
            QFAIL("no error");
        } catch (const InOutError& error) {
            QCOMPARE(error.code(), 5);
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("File access denied"));
        }
    }
};

QTEST_MAIN(BackgroundWorkTest)
#include "BackgroundWorkTest.moc"
