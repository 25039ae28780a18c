// The windows on a player's desktop: Qt's xcb platform on a virtual display
// with a window manager (tests/ui/desktop.sh: openbox, a task bar's strip
// kept out of the work area), at the scaling the test runs with
// (QT_SCALE_FACTOR). Places are measured in the screen's pixels on the
// window manager's frames, as the X server has them. Screenshots of the whole
// screen are kept in the render folder.

#include "UiFixture.h"

#include "catalogue/GameTable.h"
#include "ui/ErrorBox.h"
#include "ui/MessageBox.h"
#include "ui/ScreenFit.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace kx;
using namespace kx::test;
using kx::ui::TForm1;
using kx::ui::TForm2;

namespace {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(5000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

int field(const QString& text, const QString& name) {
    const QRegularExpression line(QRegularExpression::escape(name) +
                                  QStringLiteral(":\\s*(-?\\d+)"));
    return line.match(text).captured(1).toInt();
}

// The outer frame of a window in the screen's pixels: the window below the
// root that holds it (the window manager's frame), as the X server has it.
QRect outerFrame(const QWidget& window) {
    const QString root = run(QStringLiteral("xwininfo"), {QStringLiteral("-root")})
                             .section(QStringLiteral("Window id: "), 1)
                             .section(u' ', 0, 0);
    QString id = QStringLiteral("0x%1").arg(window.winId(), 0, 16);
    for (;;) {
        const QString parent = run(QStringLiteral("xwininfo"),
                                   {QStringLiteral("-children"), QStringLiteral("-id"), id})
                                   .section(QStringLiteral("Parent window id: "), 1)
                                   .section(u' ', 0, 0);
        if (parent.isEmpty() || parent == root)
            break;
        id = parent;
    }
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    return {field(info, QStringLiteral("Absolute upper-left X")),
            field(info, QStringLiteral("Absolute upper-left Y")),
            field(info, QStringLiteral("Width")), field(info, QStringLiteral("Height"))};
}

// The window manager's work area in the screen's pixels.
QRect workArea() {
    const QStringList numbers =
        run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")})
            .section(u'=', 1)
            .split(u',');
    return {numbers.value(0).trimmed().toInt(), numbers.value(1).trimmed().toInt(),
            numbers.value(2).trimmed().toInt(), numbers.value(3).trimmed().toInt()};
}

QRect screenPixels() {
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
    return {0, 0, field(info, QStringLiteral("Width")), field(info, QStringLiteral("Height"))};
}

// The window manager has drawn its frame around window.
bool framed(const QWidget& window) {
    return window.isVisible() &&
           outerFrame(window).size() != window.size() * window.devicePixelRatioF();
}

QString scaling() {
    return QString::number(qRound(QGuiApplication::primaryScreen()->devicePixelRatio() * 100));
}

QImage screenshot(const QString& name) {
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
    QDir().mkpath(QStringLiteral(KX_RENDER_DIR));
    const QString file = QStringLiteral(KX_RENDER_DIR "/desktop-%1-%2.png").arg(name, scaling());
    if (!image.save(file))
        qWarning("cannot save %s", qPrintable(file));
    return image;
}

QString describe(const QRect& r) {
    return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// The window's frame stands where the rule puts it, within a pixel: a
// window position of the program at a scaling is a whole number of its own
// pixels, not of the screen's.
bool standsAt(const QWidget& window, const QPoint& wanted, QString& seen) {
    const QRect frame = outerFrame(window);
    const QPoint corner = ui::cornerInWorkArea(workArea(), frame.size(), wanted);
    seen = QStringLiteral("frame %1, wanted %2,%3, by the rule %4,%5 in the work area %6")
               .arg(describe(frame))
               .arg(wanted.x())
               .arg(wanted.y())
               .arg(corner.x())
               .arg(corner.y())
               .arg(describe(workArea()));
    return qAbs(frame.x() - corner.x()) <= 1 && qAbs(frame.y() - corner.y()) <= 1;
}

QString hexId(WId id) {
    return QStringLiteral("0x%1").arg(id, 0, 16);
}

// The window that the window manager says has the keyboard, 0 for none.
WId activeWindow() {
    const QString line =
        run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-notype"),
                                      QStringLiteral("_NET_ACTIVE_WINDOW")});
    return line.section(u'#', 1).trimmed().toULongLong(nullptr, 16);
}

// The window the X server has as the owner of window (WM_TRANSIENT_FOR), 0
// for none.
WId transientFor(const QWidget& window) {
    const QString line = run(QStringLiteral("xprop"),
                             {QStringLiteral("-id"), hexId(window.winId()),
                              QStringLiteral("-notype"), QStringLiteral("WM_TRANSIENT_FOR")});
    return line.section(u'#', 1).trimmed().toULongLong(nullptr, 16);
}

// What the window manager lets the user do with window, and its state.
QString actionsAndState(const QWidget& window) {
    return run(QStringLiteral("xprop"),
               {QStringLiteral("-id"), hexId(window.winId()), QStringLiteral("-notype"),
                QStringLiteral("_NET_WM_ALLOWED_ACTIONS"), QStringLiteral("_NET_WM_STATE"),
                QStringLiteral("WM_STATE")})
        .simplified();
}

// The window is on the screen as the X server has it (mapped, not iconified).
bool viewable(const QWidget& window) {
    return run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), hexId(window.winId())})
        .contains(QStringLiteral("IsViewable"));
}

// Keys typed on the keyboard (the X server's test extension): they go to
// whatever has the keyboard, or to the window manager's own bindings.
void typeKeys(const QString& keys) {
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}

int navyPixels(const QImage& image, const QRect& rect) {
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.blue() > 100 && c.red() < 40 && c.green() < 40 ? 1 : 0;
        }
    return count;
}

} // namespace

class DesktopTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    // The main window's outer corner at 193,136 and the settings window's at
    // 304,189 in the screen's pixels, or as near as the work area allows.
    void windowsStandAtTheirPlaces() {
        LauncherFolder folder;
        TForm1 form(folder.layout());
        TForm2 settings;
        QVERIFY(shownAndExposed(form));
        QTRY_VERIFY_WITH_TIMEOUT(framed(form), 5000);
        QString seen;
        QTRY_VERIFY2_WITH_TIMEOUT(standsAt(form, {193, 136}, seen), qPrintable(seen), 3000);
        qInfo("main window: %s", qPrintable(seen));

        settings.show();
        QTRY_VERIFY_WITH_TIMEOUT(framed(settings), 5000);
        QTRY_VERIFY2_WITH_TIMEOUT(standsAt(settings, {304, 189}, seen), qPrintable(seen), 3000);
        qInfo("settings window: %s", qPrintable(seen));
        screenshot(QStringLiteral("windows"));
        settings.hide();
    }

    // Opened by the settings button, the settings window takes the keyboard
    // (Alt+F4 closes it without a click into it), stands above the main
    // window as its transient, and cannot be minimised away from it: a
    // minimise that the window manager carries out takes the main window
    // with it, and both come back together.
    void settingsWindowTakesTheKeyboardAndCannotBeLost() {
        LauncherFolder folder;
        TForm1 form(folder.layout());
        TForm2 settings;
        form.setSettingsWindow(&settings);
        QVERIFY(shownAndExposed(form));
        form.activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(framed(form) && activeWindow() == form.winId(), 5000);

        bool checked = false;
        QTimer::singleShot(0, [&] {
            // A failing check leaves no modal window behind it.
            const auto closeAnyway = qScopeGuard([&] { settings.hide(); });
            QTRY_VERIFY_WITH_TIMEOUT(framed(settings), 5000);
            QTRY_VERIFY2_WITH_TIMEOUT(
                activeWindow() == settings.winId(),
                qPrintable(QStringLiteral("the active window is %1, not the settings window %2")
                               .arg(hexId(activeWindow()), hexId(settings.winId()))),
                3000);
            QCOMPARE(hexId(transientFor(settings)), hexId(form.winId()));
            QString seen;
            QTRY_VERIFY2_WITH_TIMEOUT(standsAt(settings, {304, 189}, seen), qPrintable(seen), 3000);
            QVERIFY(QTest::qWaitForWindowExposed(&settings));
            QTest::qWait(200); // painted
            screenshot(QStringLiteral("settings-open"));
            const QString actions = actionsAndState(settings);
            qInfo("settings window: %s", qPrintable(actions));
            QVERIFY2(!actions.contains(QStringLiteral("MAXIMIZE")) &&
                         !actions.contains(QStringLiteral("RESIZE")),
                     qPrintable(actions));

            // Minimise as the window manager's button asks for it, asked again
            // while nothing is minimised (the window manager undoes a minimise
            // that comes before its own activation of the window).
            const auto minimised = [&] { return !viewable(settings) || !viewable(form); };
            for (int i = 0; i < 8 && !minimised(); ++i) {
                run(QStringLiteral("xdotool"),
                    {QStringLiteral("windowminimize"), hexId(settings.winId())});
                QTest::qWait(250);
            }
            screenshot(QStringLiteral("settings-minimised"));
            QVERIFY2(viewable(settings) || !viewable(form),
                     qPrintable(QStringLiteral("minimised, the settings window is gone and the "
                                               "disabled main window stays: %1")
                                    .arg(actionsAndState(settings))));
            if (!viewable(form)) { // gone together: the main window brings both back
                run(QStringLiteral("xdotool"),
                    {QStringLiteral("windowactivate"), hexId(form.winId())});
                QTRY_VERIFY_WITH_TIMEOUT(viewable(form) && viewable(settings), 3000);
                QTRY_VERIFY_WITH_TIMEOUT(activeWindow() == settings.winId(), 3000);
            }
            QVERIFY(settings.isVisible());

            typeKeys(QStringLiteral("alt+F4")); // no click into it first
            QTRY_VERIFY_WITH_TIMEOUT(settings.isHidden(), 3000);
            checked = true;
        });
        form.OptBut->click(); // returns when the settings window is closed

        QVERIFY(checked);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(hexId(activeWindow()), hexId(form.winId()), 3000);
    }

    // Every box centred on the screen by its outer frame.
    void boxesCentredByTheirFrames_data() {
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("message of one line") << false << QStringLiteral("Нужно выбрать SCIV.EXE");
        QStringList lines;
        for (int i = 1; i <= 10; ++i)
            lines << QStringLiteral("Строка %1 сообщения").arg(i);
        QTest::newRow("message of ten lines") << false << lines.join(QStringLiteral("\r\n"));
        QTest::newRow("error box")
            << true << QStringLiteral("Cannot open file /home/player/KX/data/KX1v/RESOURCE.CFG");
    }
    void boxesCentredByTheirFrames() {
        QFETCH(bool, error);
        QFETCH(QString, text);
        LauncherFolder folder;
        TForm1 form(folder.layout());
        QVERIFY(shownAndExposed(form));
        form.activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(framed(form) && QApplication::activeWindow() == &form, 5000);

        QRect frame;
        const bool closed = whileOpen(
            [&] {
                if (error)
                    ui::ErrorBox::show(text.toStdString());
                else
                    ui::MessageBox::show(text);
            },
            [&](QDialog& box) {
                QTRY_VERIFY_WITH_TIMEOUT(framed(box), 3000);
                QTest::qWait(200); // any move after the frame came
                frame = outerFrame(box);
                screenshot(QStringLiteral("box-") +
                           QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
                box.close();
            });
        QVERIFY(closed);
        const QPoint centre = screenPixels().center();
        const QPoint off = frame.center() - centre;
        QVERIFY2(qAbs(off.x()) <= 2 && qAbs(off.y()) <= 2,
                 qPrintable(QStringLiteral("box frame %1, centre %2,%3 off the screen's by %4,%5")
                                .arg(describe(frame))
                                .arg(frame.center().x())
                                .arg(frame.center().y())
                                .arg(off.x())
                                .arg(off.y())));
    }

    // The rows' state before the first poll reaches the screen: when the
    // first poll changes a row, the screen still shows that row's links.
    void firstLookReachesTheScreenBeforeTheFirstPoll() {
        LauncherFolder folder;
        folder.install(1);
        TForm1 form(folder.layout());
        auto* play = form.findChild<QWidget*>(QStringLiteral("PlayBut1"));
        auto* find = form.findChild<QWidget*>(QStringLiteral("FindPC1"));
        // The window's own pixels as the screen has them, and the link's place
        // among them: where the window stands on the screen does not matter
        // (a window that does not fit is moved once its frame is known).
        QImage beforeFirstPoll;
        QRect findInWindow;
        struct FirstPoll : QObject {
            std::function<void()> seen;
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::EnabledChange && seen)
                    std::exchange(seen, nullptr)();
                return false;
            }
        } firstPoll;
        firstPoll.seen = [&] {
            screenshot(QStringLiteral("first-look"));
            beforeFirstPoll = QGuiApplication::primaryScreen()
                                  ->grabWindow(form.winId())
                                  .toImage()
                                  .convertToFormat(QImage::Format_RGB32);
            const qreal ratio = form.devicePixelRatioF();
            const QRect rect(find->mapTo(&form, QPoint()), find->size());
            findInWindow = {qRound(rect.x() * ratio), qRound(rect.y() * ratio),
                            qRound(rect.width() * ratio), qRound(rect.height() * ratio)};
        };
        play->installEventFilter(&firstPoll);
        form.show();
        QTRY_VERIFY_WITH_TIMEOUT(!beforeFirstPoll.isNull(), 5000);
        QVERIFY(play->isEnabled()); // the first poll found game 1
        QVERIFY2(navyPixels(beforeFirstPoll, findInWindow) > 20,
                 qPrintable(QStringLiteral("the find link of row 1 was not on the screen at %1 of "
                                           "the window's %2x%3 pixels before the first poll")
                                .arg(describe(findInWindow))
                                .arg(beforeFirstPoll.width())
                                .arg(beforeFirstPoll.height())));
        QTRY_VERIFY_WITH_TIMEOUT(find->isHidden(), 1000);
    }
};

QTEST_MAIN(DesktopTest)
#include "DesktopTest.moc"
