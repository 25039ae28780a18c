// The settings window: its definition, and its modal showing while the main
// window keeps following the disk.

#include "UiFixture.h"

#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

using namespace kx;
using namespace kx::test;
using kx::ui::TForm1;
using kx::ui::TForm2;

// Each slot builds its own TForm2, so no test sees a position or a checked state left by another.
class SettingsWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowDefinition() {
        TForm2 form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Настройки"));
        QCOMPARE(form.windowType(), Qt::Tool);
        QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(
            !(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(form.size(), QSize(258, 297));
        // Equal minimum and maximum sizes keep the user from resizing the window.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QCOMPARE(form.pos(), QPoint(304, 189));
        QCOMPARE(form.palette().color(QPalette::Window), QColor(253, 255, 234));
        QCOMPARE(form.font().pixelSize(), 11);

        QCOMPARE(form.Label1->text(), QStringLiteral("Звук"));
        QCOMPARE(form.Label1->pos(), QPoint(16, 24));
        QCOMPARE(form.Label1->font().pixelSize(), 13);
        QVERIFY(form.Label1->font().bold());
        QVERIFY(!form.Label1->autoFillBackground());

        QCOMPARE(form.RadioButton1->text(), QStringLiteral("Sound Blaster"));
        QCOMPARE(form.RadioButton1->geometry(), QRect(16, 48, 113, 17));
        QVERIFY(form.RadioButton1->isChecked());
        // Compared both ways: the test fails if RadioButton1 loses Tab focus, and also if another
        // child widget, at whatever depth, gains it.
        for (const QWidget* child : form.findChildren<QWidget*>())
            QCOMPARE(bool(child->focusPolicy() & Qt::TabFocus), child == form.RadioButton1);
    }

    void soundBlasterStaysChecked() {
        TForm2 form;
        QVERIFY(shownAndExposed(form));
        click(form.RadioButton1);
        QVERIFY(form.RadioButton1->isChecked());
        QTest::keyClick(form.RadioButton1, Qt::Key_Space);
        QVERIFY(form.RadioButton1->isChecked());
    }

    // While the settings window is open the main window takes no input and
    // its rows keep following the disk. Esc does not close it; once closed
    // it shows again where it was moved.
    void modalWhilePollingGoesOn() {
        LauncherFolder folder;
        Recorder recorder;
        TForm1 main(folder.layout());
        TForm2 settings;
        main.setSettingsWindow(&settings);
        QVERIFY(shownAndExposed(main));
        QWidget* play = main.findChild<QWidget*>(QStringLiteral("PlayBut2"));
        const QPoint moved(420, 260);

        bool checkedWhileOpen = false;
        // Queued before the click on OptBut, because that click does not return while the settings
        // window is open; the lambda runs from the event loop that keeps the window modal.
        QTimer::singleShot(0, [&] {
            QVERIFY(QTest::qWaitForWindowExposed(&settings));
            QCOMPARE(QApplication::activeModalWidget(), &settings);
            folder.install(2);
            // The row changes only at a poll. The wait of 2500 ms leaves room for two polls at the
            // 1000 ms interval.
            QTRY_VERIFY_WITH_TIMEOUT(play->isEnabled(), 2500);
            // The button is enabled by now, so only modality can stop this click. The empty
            // startScripts after closing shows that it did, and the second click on the same
            // button shows that it starts once the window is gone.
            click(play); // blocked
            QTest::keyClick(&settings, Qt::Key_Escape);
            QVERIFY(settings.isVisible());
            settings.move(moved);
            // A failing check returns from the lambda alone, so this flag tells the outer test
            // that every check above it passed.
            checkedWhileOpen = true;
            settings.close();
        });
        click(main.OptBut); // returns when the settings window is closed

        QVERIFY(checkedWhileOpen);
        QVERIFY(settings.isHidden());
        QVERIFY(recorder.startScripts.empty());
        click(play);
        QCOMPARE(recorder.startScripts.size(), 1u);

        // Starts as (0, 0), which differs from moved, so the comparison also fails if the lambda
        // never ran.
        QPoint shownAt;
        QTimer::singleShot(0, [&] {
            shownAt = settings.pos();
            settings.close();
        });
        click(main.OptBut);
        QCOMPARE(shownAt, moved);
        QVERIFY(settings.RadioButton1->isChecked());
    }
};

QTEST_MAIN(SettingsWindowTest)
#include "SettingsWindowTest.moc"
