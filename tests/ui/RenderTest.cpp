// Renders the windows to PNG files (kept as test output for a look) and
// checks the colours where the controls stand. Run once at 96 pixels per inch
// and once on a display with larger system text, where the layout scales.

#include "UiFixture.h"

#include "catalogue/GameTable.h"
#include "ui/MessageBox.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QDir>
#include <QFontInfo>
#include <QImage>
#include <QScreen>
#include <QTest>

using namespace kx;
using namespace kx::test;
using kx::ui::TForm1;
using kx::ui::TForm2;

namespace {

// The rounded value names the picture files and gives the scale layoutScales expects, so both
// speak of the same display.
int displayDpi() {
    return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
}

// Saves the window's picture as <name>-<dpi>dpi.png in the render folder.
QImage render(QWidget& window, const QString& name) {
    // RGB32 carries no transparency, so a pixel read later can be compared directly with an opaque
    // colour.
    QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(QStringLiteral(KX_RENDER_DIR));
    // The dpi is part of the name, so the runs at the two text sizes do not overwrite each other's
    // pictures.
    const QString file = QStringLiteral(KX_RENDER_DIR "/%1-%2dpi.png").arg(name).arg(displayDpi());
    // A failed save only warns: the colour checks work on the image in memory and do not need the
    // file.
    if (!image.save(file))
        qWarning("cannot save %s", qPrintable(file));
    return image;
}

// The pixels of the rendered window where control stands and no other shown
// control of the window does.
struct Part {
    // Borrowed, not owned: the image passed to part() must outlive the Part, so the tests keep it
    // in a local variable.
    const QImage* image;
    QRegion region;
};
// Geometry is relative to the parent, so the region fits the picture only for direct children of
// the rendered window. Shown siblings are cut out whichever lies on top, so their pixels cannot
// pass for this control's.
Part part(const QImage& window, const QWidget* control) {
    QRegion own(control->geometry());
    for (const QWidget* other :
         control->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (other != control && !other->isHidden())
            own -= other->geometry();
    return {&window, own};
}

// The rectangles of a QRegion do not overlap, so a pixel is counted once. QRect's right and bottom
// are the last pixels inside, hence <=. An empty region counts 0.
int countPixels(const Part& part, const std::function<bool(QColor)>& wanted) {
    int count = 0;
    for (const QRect& rect : part.region)
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                count += wanted(part.image->pixelColor(x, y)) ? 1 : 0;
    return count;
}

// Compares channel by channel. With tolerance 24, navy (0, 0, 128) accepts blue from 104 to 152
// and red and green up to 24.
bool near(QColor a, QColor b, int tolerance) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

const QColor background(247, 247, 247);

// Nothing but the window's colour: the control is not drawn.
bool onlyBackground(const Part& image) {
    // The match is exact: one pixel of another shade is enough for false. An empty region gives
    // true.
    return countPixels(image, [](QColor c) { return c != background; }) == 0;
}
// Text in (nearly) the given colour.
bool textIn(const Part& image, QColor color) {
    // Smoothed letter edges blend into the background, so near shades count too, and five pixels
    // are asked for so that a stray one does not pass as text.
    return countPixels(image, [&](QColor c) { return near(c, color, 24); }) >= 5;
}
bool darkText(const Part& image) {
    // The brightest channel must stay below 60. Navy with its blue of 128 therefore does not count
    // as dark, nor does the grey of a disabled button.
    return countPixels(image,
                       [](QColor c) { return qMax(c.red(), qMax(c.green(), c.blue())) < 60; }) >= 5;
}

const QColor navy(0, 0, 128);
const QColor black(0, 0, 0);

} // namespace

class RenderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowStates_data() {
        QTest::addColumn<QString>("state");
        QTest::newRow("before the first poll") << QStringLiteral("before-first-poll");
        QTest::newRow("game present") << QStringLiteral("present");
        QTest::newRow("missing, links on") << QStringLiteral("missing-links-on");
        QTest::newRow("missing, links off") << QStringLiteral("missing-links-off");
    }
    void rowStates() {
        QFETCH(QString, state);
        LauncherFolder folder;
        if (state == QStringLiteral("present"))
            for (int n = 1; n <= GameCount; ++n)
                folder.install(n);
        TForm1 form(folder.layout());
        // The first poll is due as soon as the window shows: under load it
        // could come while the test waits for the window, and the state
        // "before the first poll" would be gone. The test polls itself.
        form.FindGamesTimer->blockSignals(true);
        QVERIFY(shownAndExposed(form));
        form.FindGamesTimer->stop();
        form.FindGamesTimer->blockSignals(false);
        if (state != QStringLiteral("before-first-poll"))
            form.FindGamesTimerTimer(form.FindGamesTimer);
        if (state == QStringLiteral("missing-links-off"))
            form.LinkChek->click();

        const QImage image = render(form, QStringLiteral("main-window-") + state);
        QCOMPARE(image.size(), form.size());
        QCOMPARE(image.pixelColor(4, image.height() - 4), background);
        QCOMPARE(image.pixelColor(image.width() / 2, form.scaled(60)), background);

        const bool present = state == QStringLiteral("present");
        const bool links = state == QStringLiteral("before-first-poll") ||
                           state == QStringLiteral("missing-links-on");
        const bool note = !present && state != QStringLiteral("before-first-poll");
        for (int n = 1; n <= GameCount; ++n) {
            auto at = [&](const char* prefix) {
                return part(image, form.findChild<QWidget*>(QString::fromLatin1(prefix) +
                                                            QString::number(n)));
            };
            QVERIFY(darkText(at("Label")));
            QCOMPARE(darkText(at("PlayBut")), present); // disabled: grey text
            QVERIFY(!onlyBackground(at("PlayBut")));
            QCOMPARE(darkText(at("NotFind")), note);
            QCOMPARE(textIn(at("FindPC"), navy), links);
            QCOMPARE(onlyBackground(at("FindPC")), !links);
            QCOMPARE(textIn(at("DownLink"), black), links);
            QCOMPARE(onlyBackground(at("DownLink")), !links);
        }
    }

    // The layout's columns hold with the faces this system has: each title
    // stands at its place and ends before the play buttons, each note ends
    // before the links column, and what is drawn stays inside them.
    void textsStayInTheirColumns() {
        LauncherFolder folder;
        TForm1 form(folder.layout());
        QVERIFY(shownAndExposed(form));
        form.FindGamesTimer->stop();
        form.FindGamesTimerTimer(form.FindGamesTimer);
        form.LinkChek->click(); // links off: the notes' rows hold nothing else
        const QImage image = render(form, QStringLiteral("main-window-columns"));

        const QString face = QFontInfo(form.font()).family();
        // Text widths depend on the face, so one other than these two fails here, before any
        // column is measured.
        if (face != QStringLiteral("MS Sans Serif"))
            QCOMPARE(face, QStringLiteral("Liberation Sans"));
        // Rows count from 1, so entry 0 is a filler. The tops are in 96 dpi pixels and unevenly
        // spaced, so they are listed, not computed.
        const int titleTops[GameCount + 1] = {0, 80, 128, 184, 240, 304, 360};
        for (int n = 1; n <= GameCount; ++n) {
            auto* title = form.findChild<QWidget*>(QStringLiteral("Label%1").arg(n));
            auto* note = form.findChild<QWidget*>(QStringLiteral("NotFind%1").arg(n));
            QCOMPARE(title->pos(), QPoint(form.scaled(88), form.scaled(titleTops[n])));
            // right() is the last pixel inside, so at 96 dpi a title may reach x = 231 but not
            // 232.
            QVERIFY2(title->geometry().right() < form.scaled(232), qPrintable(title->objectName()));
            QCOMPARE(note->pos().x(), form.scaled(232));
            QVERIFY2(note->geometry().right() < form.scaled(320),
                     qPrintable(QStringLiteral("%1 ends at x = %2")
                                    .arg(note->objectName())
                                    .arg(note->geometry().right())));
            // The strip from the links column to the window's right edge, at the note's height:
            // 418 - 320 = 98 pixels wide at 96 dpi.
            const QRect beyond(form.scaled(320), note->y(), image.width() - form.scaled(320),
                               note->height());
            QVERIFY2(onlyBackground({&image, QRegion(beyond)}), qPrintable(note->objectName()));
        }
    }

    void hoverLook() {
        LauncherFolder folder;
        TForm1 form(folder.layout());
        QVERIFY(shownAndExposed(form));
        // Here the timer runs by itself: the test goes on once its interval reads 1000, and allows
        // 500 ms for that.
        QTRY_VERIFY_WITH_TIMEOUT(form.FindGamesTimer->interval() == 1000, 500);
        auto* find = form.findChild<QWidget*>(QStringLiteral("FindPC3"));
        QTest::mouseMove(find, find->rect().center());

        const QImage image = render(form, QStringLiteral("main-window-hover-find-3"));
        QVERIFY(textIn(part(image, find), QColor(255, 0, 0)));
        // Red must replace navy, not merely appear beside it.
        QVERIFY(!textIn(part(image, find), navy));
    }

    void layoutScales() {
        LauncherFolder folder;
        TForm1 form(folder.layout());
        // The scale is worked out here and not taken from form.scaled(), so a wrong factor in the
        // form shows up. At 120 dpi it is 1.25: 418 becomes 522.5, rounded to 523, and the font's
        // 11 becomes 14. The windows are never shown, so the layout must be complete after
        // construction.
        const double ratio = displayDpi() / 96.0;
        auto scaled = [ratio](int pixels) { return qRound(pixels * ratio); };
        QCOMPARE(form.size(), QSize(scaled(418), scaled(435)));
        QCOMPARE(form.findChild<QWidget*>(QStringLiteral("PlayBut6"))->geometry(),
                 QRect(scaled(232), scaled(360), scaled(75), scaled(25)));
        QCOMPARE(form.findChild<QWidget*>(QStringLiteral("DownLink1"))->geometry(),
                 QRect(scaled(329), scaled(91), scaled(72), scaled(16)));
        QCOMPARE(form.font().pixelSize(), scaled(11));
        QCOMPARE(form.findChild<QWidget*>(QStringLiteral("FindPC1"))->font().pixelSize(),
                 scaled(13));
        QCOMPARE(form.pos(), QPoint(193, 136)); // the place on the screen stays

        TForm2 settings;
        QCOMPARE(settings.size(), QSize(scaled(258), scaled(297)));
        QCOMPARE(settings.RadioButton1->geometry(),
                 QRect(scaled(16), scaled(48), scaled(113), scaled(17)));
    }

    void settingsWindow() {
        TForm2 form;
        QVERIFY(shownAndExposed(form));
        const QImage image = render(form, QStringLiteral("settings-window"));
        // This window has its own colour, so onlyBackground(), which compares with the main
        // window's, does not fit here.
        QCOMPARE(image.pixelColor(4, image.height() - 4), QColor(253, 255, 234));
        QVERIFY(darkText(part(image, form.Label1)));
    }

    void messageBox() {
        // The text mixes double and single ampersands, Cyrillic and CR LF breaks. Its look is left
        // to the eye: the test only requires that the box appears. It is shown without a modal
        // loop, so nothing has to close it.
        kx::ui::MessageDialog box(QStringLiteral(
            "В пути замечены русские буквы \"/home/user/A&&B/&Игры\" - из-за особенностей DosBox, "
            "игры не будут работать.\r\n\r\nПоложите программу в папку например C:\\Games"));
        QVERIFY(shownAndExposed(box));
        render(box, QStringLiteral("message-box"));
    }
};

// Widgets need the QApplication this main creates. The moc file is included below because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(RenderTest)
#include "RenderTest.moc"
