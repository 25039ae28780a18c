// Where a window stands in a work area: at its wanted corner where it fits,
// otherwise moved just enough to stand inside, and a window larger than the
// work area with its top left corner inside it.

#include "ui/ScreenFit.h"

#include <QTest>

using kx::ui::cornerInWorkArea;

class PlacementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cornerInWorkArea_data() {
        QTest::addColumn<QRect>("workArea");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QPoint>("wanted");
        QTest::addColumn<QPoint>("corner");
        // The main window (193,136) and the settings window (304,189) with
        // the frames they have at 96, 120, 144 and 168 pixels per inch, above
        // a 40-pixel task bar.
        const QRect small(0, 0, 1024, 728), laptop(0, 0, 1366, 728), full(0, 0, 1920, 1040);
        const QPoint main(193, 136), settings(304, 189);
        QTest::newRow("main, 100 %, 1024x768") << small << QSize(424, 462) << main << main;
        QTest::newRow("main, 100 %, 1366x768") << laptop << QSize(424, 462) << main << main;
        QTest::newRow("main, 125 %, 1366x768") << laptop << QSize(531, 575) << main << main;
        QTest::newRow("main, 150 %, 1366x768: up to the task bar")
            << laptop << QSize(637, 689) << main << QPoint(193, 39);
        QTest::newRow("main, 175 %, 1366x768: higher than the work area")
            << laptop << QSize(742, 803) << main << QPoint(193, 0);
        QTest::newRow("main, 175 %, 1920x1080") << full << QSize(742, 803) << main << main;
        QTest::newRow("main, 150 %, 1600x900")
            << QRect(0, 0, 1600, 860) << QSize(637, 689) << main << main;
        QTest::newRow("settings, 175 %, 1366x768: up to the task bar")
            << laptop << QSize(461, 549) << settings << QPoint(304, 179);
        QTest::newRow("settings, 175 %, 1920x1080")
            << full << QSize(461, 549) << settings << settings;
        // Edges exactly met, and each side of the work area.
        QTest::newRow("frame ends at the work area's edges")
            << QRect(0, 0, 617, 592) << QSize(424, 456) << main << main;
        QTest::newRow("one pixel too low and too far right")
            << QRect(0, 0, 616, 591) << QSize(424, 456) << main << QPoint(192, 135);
        QTest::newRow("task bar on the left")
            << QRect(240, 0, 1126, 768) << QSize(424, 462) << main << QPoint(240, 136);
        QTest::newRow("task bar at the top")
            << QRect(0, 150, 1366, 618) << QSize(424, 462) << main << QPoint(193, 150);
        QTest::newRow("wider and higher than the work area")
            << QRect(0, 30, 640, 450) << QSize(742, 803) << main << QPoint(0, 30);
        QTest::newRow("a second screen's work area, wanted inside")
            << QRect(1366, 0, 1024, 728) << QSize(424, 462) << QPoint(1559, 136)
            << QPoint(1559, 136);
        QTest::newRow("a second screen's work area, wanted left of it")
            << QRect(1366, 0, 1024, 728) << QSize(424, 462) << main << QPoint(1366, 136);
    }
    void cornerInWorkArea() {
        QFETCH(QRect, workArea);
        QFETCH(QSize, frame);
        QFETCH(QPoint, wanted);
        QFETCH(QPoint, corner);
        QCOMPARE(::cornerInWorkArea(workArea, frame, wanted), corner);
    }
};

QTEST_MAIN(PlacementTest)
#include "PlacementTest.moc"
