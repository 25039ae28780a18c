// The main window: its definition, the rows following the disk, the links
// check box and the hover looks of the links.

#include "UiFixture.h"

#include "catalogue/GameTable.h"
#include "ui/ErrorBox.h"
#include "ui/MessageBox.h"
#include "ui/Unit1.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace kx;
using namespace kx::test;
using kx::ui::TForm1;
using kx::ui::TLabel;

namespace {

// Tests a main window that each test builds for itself on its own LauncherFolder, so the tests
// share no state and can run in any order. Controls are found by object name and reduced to short
// look strings, which are compared with the expected constants. A test changes the marker files
// through the folder, lets the form poll, and reads the looks again. The poll is either called
// directly, which needs no visible window, or left to the timer, which runs once the window has
// been shown. Hover tests also need the window shown, since they rely on mouse and leave events.
QWidget* widget(const TForm1& form, const QString& name) {
    return form.findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
}
// Joins prefix and number, so ("PlayBut", 3) finds "PlayBut3". An unknown name gives null, which
// most callers dereference unchecked, so n must stay within 1 to GameCount.
QWidget* widget(const TForm1& form, const char* prefix, int n) {
    return widget(form, QString::fromLatin1(prefix) + QString::number(n));
}
// The cast gives null for a control that is not a TLabel, so this suits the titles, notes and
// links but not the play buttons.
TLabel* label(const TForm1& form, const char* prefix, int n) {
    return qobject_cast<TLabel*>(widget(form, prefix, n));
}

// The visible state of row n: "play" when its button is enabled, then the
// controls that are shown among the note and the two links.
QString rowLook(const TForm1& form, int n) {
    // The words are added in a fixed order, which the expected constants must follow. A row with
    // nothing to report gives an empty string.
    QStringList look;
    if (widget(form, "PlayBut", n)->isEnabled())
        look << QStringLiteral("play");
    // isHidden tells the control's own state even while the window has never been shown; isVisible
    // would be false for all children of an unshown window.
    if (!widget(form, "NotFind", n)->isHidden())
        look << QStringLiteral("note");
    if (!widget(form, "FindPC", n)->isHidden())
        look << QStringLiteral("find");
    if (!widget(form, "DownLink", n)->isHidden())
        look << QStringLiteral("down");
    return look.join(u' ');
}

// Row n lands at index n - 1, so expected lists start with game 1.
QStringList rowLooks(const TForm1& form) {
    QStringList looks;
    for (int n = 1; n <= GameCount; ++n)
        looks << rowLook(form, n);
    return looks;
}

// The looks a whole row can have. Before the first poll the links show without the note, because
// nothing has yet been found missing; this sets that state apart from a missing game and lets
// tests wait for the first poll.
const QString beforeFirstPoll = QStringLiteral("find down");
const QString present = QStringLiteral("play");
const QString missingLinksOn = QStringLiteral("note find down");
const QString missingLinksOff = QStringLiteral("note");

// Repeats one look GameCount times. An empty look gives that many empty strings, not an empty
// list.
QStringList allRows(const QString& look) {
    return QStringList(GameCount, look);
}

// Covers colour, weight and underline, but not size or face. QColor::name gives lower case
// "#rrggbb", so the constants compared with it must be in lower case too.
QString linkLook(const TLabel* link) {
    QStringList look;
    look << link->fontColor().name();
    if (link->font().bold())
        look << QStringLiteral("bold");
    if (link->font().underline())
        look << QStringLiteral("underline");
    return look.join(u' ');
}

// The two links react differently: the find link changes colour and turns bold, while the download
// link keeps its black and trades bold for underline.
const QString findNormal = QStringLiteral("#000080");
const QString findHover = QStringLiteral("#ff0000 bold");
const QString downNormal = QStringLiteral("#000000 bold");
const QString downHover = QStringLiteral("#000000 underline");

// Counts the property changes that a poll could make on the row controls.
class ChangeCounter : public QObject {
public:
    int changes = 0;

protected:
    // Returning false passes the event on, so the watched control still handles it and behaves as
    // it would without the counter.
    bool eventFilter(QObject*, QEvent* event) override {
        // Visibility, enabling, font and palette are what distinguish the looks of a row. Paint,
        // move and other events are ignored, because they say nothing about a property being
        // written again.
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::EnabledChange:
        case QEvent::FontChange:
        case QEvent::PaletteChange:
            ++changes;
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowDefinition() {
        // The folder is declared before the form so that it is destroyed after it; the form never
        // outlives the files it polls.
        LauncherFolder folder;
        TForm1 form(folder.layout());

        QCOMPARE(form.windowTitle(), QStringLiteral("KX Launcher 0.1b"));
        // These are the design sizes, which hold at 96 pixels per inch. RenderTest checks the same
        // 418 by 435 multiplied by the display's ratio.
        QCOMPARE(form.size(), QSize(418, 435));
        QCOMPARE(form.minimumSize(), form.maximumSize()); // not resizable
        QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(form.pos(), QPoint(193, 136));
        QVERIFY(form.autoFillBackground());
        QCOMPARE(form.palette().color(QPalette::Window), QColor(247, 247, 247));
        QCOMPARE(form.font().pixelSize(), 11);
        QVERIFY(!form.font().bold());

        // Texts as they are displayed, so games 4 and 5 are expected with a single ampersand.
        const QStringList titles = {QStringLiteral("KX1 VGA"),       QStringLiteral("KX2 EGA"),
                                    QStringLiteral("KX3 EGA (eng)"), QStringLiteral("KX4 D&K"),
                                    QStringLiteral("KX5 D&K"),       QStringLiteral("KX6")};
        for (int n = 1; n <= GameCount; ++n) {
            auto* title = label(form, "Label", n);
            QCOMPARE(title->text(), titles[n - 1]); // "&&" shows as one "&"
            QCOMPARE(title->font().pixelSize(), 16);
            QVERIFY(title->font().bold());

            auto* note = label(form, "NotFind", n);
            QCOMPARE(note->text(), QStringLiteral("игра не найдена"));
            QCOMPARE(note->font().pixelSize(), 11);

            auto* find = label(form, "FindPC", n);
            QCOMPARE(find->text(), QStringLiteral("найти на PC"));
            QCOMPARE(find->font().pixelSize(), 13);
            QCOMPARE(linkLook(find), findNormal);
            QCOMPARE(find->alignment(), Qt::AlignCenter);

            auto* down = label(form, "DownLink", n);
            QCOMPARE(down->text(), QStringLiteral("скачать"));
            QCOMPARE(down->font().pixelSize(), 13);
            QCOMPARE(linkLook(down), downNormal);
            QCOMPARE(down->alignment(), Qt::AlignCenter);

            auto* play = qobject_cast<QPushButton*>(widget(form, "PlayBut", n));
            QCOMPARE(play->text(), QStringLiteral("ИГРАТЬ"));
            QCOMPARE(play->font().pixelSize(), 11);

            // Only the play button and the links carry the game number.
            QCOMPARE(play->property("Tag").toInt(), n);
            QCOMPARE(find->property("Tag").toInt(), n);
            QCOMPARE(down->property("Tag").toInt(), n);
            // An unset property reads as an invalid QVariant, whose toInt is 0, so this passes
            // whether Tag is absent or zero.
            QCOMPARE(title->property("Tag").toInt(), 0);
            QCOMPARE(note->property("Tag").toInt(), 0);

            // Labels are transparent.
            for (QLabel* each : {title, note, find, down})
                QVERIFY(!each->autoFillBackground());
        }
        QCOMPARE(form.OptBut->text(), QStringLiteral("Настройки"));
        QVERIFY(form.OptBut->isEnabled());
        QCOMPARE(form.LinkChek->text(), QStringLiteral("Ссылки"));
        QVERIFY(form.LinkChek->isChecked());
        QVERIFY(form.FileList->isHidden());
        // The timer must wait for the first showing. Its interval of 1 ms makes the first poll
        // come almost at once; after that poll the interval is 1000.
        QCOMPARE(form.FindGamesTimer->interval(), 1);
        QVERIFY(!form.FindGamesTimer->isActive());
        // The folder holds no game, yet no note shows: building the form must not poll.
        QCOMPARE(rowLooks(form), allRows(beforeFirstPoll));
    }

    void controlPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place"); // width -1: sized to its text

        // Index 0 is padding, so that the arrays are indexed by game number. Notes stand 24 pixels
        // below their row's top and download links 19 below the find link. Row 1 is the exception
        // among the links: its find link starts at 72, 8 pixels above the title, while in the
        // other rows both share one top.
        const int rowTop[] = {0, 80, 128, 184, 240, 304, 360};
        const int noteTop[] = {0, 104, 152, 208, 264, 328, 384};
        const int linkTop[] = {0, 72, 128, 184, 240, 304, 360};
        const int downTop[] = {0, 91, 147, 203, 259, 323, 379};
        for (int n = 1; n <= GameCount; ++n) {
            // The control's name doubles as the name of the data row, so a failure report tells
            // which control is misplaced.
            auto row = [n](const char* prefix, QRect place) {
                const QString name = QString::fromLatin1(prefix) + QString::number(n);
                QTest::newRow(qPrintable(name)) << name << place;
            };
            // QRect keeps the width of -1, which controlPlaces takes as the sign to compare with
            // the size hint instead of a fixed size.
            row("Label", QRect(88, rowTop[n], -1, -1));
            row("PlayBut", QRect(232, rowTop[n], 75, 25));
            row("NotFind", QRect(232, noteTop[n], -1, -1));
            row("FindPC", QRect(320, linkTop[n], 89, 16));
            row("DownLink", QRect(329, downTop[n], 72, 16));
        }
        QTest::newRow("OptBut") << QStringLiteral("OptBut") << QRect(16, 24, 75, 25);
        QTest::newRow("LinkChek") << QStringLiteral("LinkChek") << QRect(322, 0, 63, 17);
        QTest::newRow("FileList") << QStringLiteral("FileList") << QRect(216, 8, 49, 57);
    }

    void controlPlaces() {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        LauncherFolder folder;
        TForm1 form(folder.layout());

        const QWidget* control = widget(form, name);
        // QVERIFY leaves the function on failure, so a misspelt name is reported here and not
        // dereferenced below.
        QVERIFY(control);
        QCOMPARE(control->pos(), place.topLeft());
        if (place.width() >= 0)
            QCOMPARE(control->size(), place.size());
        else
            QCOMPARE(control->size(), control->sizeHint()); // its whole text, no more
    }

    void creationAndTabOrder() {
        LauncherFolder folder;
        TForm1 form(folder.layout());

        QStringList expected;
        for (const char* prefix : {"Label", "NotFind"})
            for (int n = 1; n <= GameCount; ++n)
                expected << QString::fromLatin1(prefix) + QString::number(n);
        // Unlike the labels, notes and buttons, the links alternate by game: FindPC1, DownLink1,
        // FindPC2 and so on.
        for (int n = 1; n <= GameCount; ++n)
            expected << QStringLiteral("FindPC%1").arg(n) << QStringLiteral("DownLink%1").arg(n);
        for (int n = 1; n <= GameCount; ++n)
            expected << QStringLiteral("PlayBut%1").arg(n);
        expected << QStringLiteral("OptBut") << QStringLiteral("LinkChek")
                 << QStringLiteral("FileList") << QStringLiteral("FindGamesTimer")
                 << QStringLiteral("OpenDialog");
        QStringList created;
        // The list also holds the timer and the dialog, which a search for child widgets could
        // miss.
        for (const auto& component : form.components())
            created << component->objectName();
        QCOMPARE(created, expected);

        // The controls that take the focus, in tab order from PlayBut1.
        QStringList tabOrder;
        QWidget* start = widget(form, "PlayBut", 1);
        QWidget* next = start;
        // The focus chain is a ring through widgets that may not accept the Tab key, hence the
        // policy check. Testing at the end lets the start button be recorded before the comparison
        // with it could stop the loop.
        do {
            if (next->focusPolicy() & Qt::TabFocus)
                tabOrder << next->objectName();
            next = next->nextInFocusChain();
        } while (next != start);
        // Nine names from PlayBut1 on: six play buttons, OptBut, LinkChek and FileList. The timer
        // and dialog that follow in creation order are left out. The tab order thus equals the
        // creation order, and the hidden FileList still has its place in it.
        QCOMPARE(tabOrder, expected.mid(expected.indexOf(QStringLiteral("PlayBut1")), 9));
    }

    void lookupByNameIgnoresCase() {
        LauncherFolder folder;
        TForm1 form(folder.layout());

        QCOMPARE(form.FindComponent(QStringLiteral("playbut3")), widget(form, "PlayBut", 3));
        QCOMPARE(form.FindComponent(QStringLiteral("DOWNLINK6")), widget(form, "DownLink", 6));
        QCOMPARE(form.FindComponent(QStringLiteral("findgamestimer")), form.FindGamesTimer);
        // There is no seventh game, and "03" is not read as the number 3: apart from case, the
        // name must match as text.
        QCOMPARE(form.FindComponent(QStringLiteral("PlayBut7")), nullptr);
        QCOMPARE(form.FindComponent(QStringLiteral("PlayBut03")), nullptr);
    }

    // The poll called directly, on real marker files.
    void rowsFollowTheDisk() {
        LauncherFolder folder;
        TForm1 form(folder.layout());

        // The handler runs to its end before returning, so the rows can be compared at once,
        // without showing the window or running an event loop.
        form.FindGamesTimerTimer(form.FindGamesTimer);
        QCOMPARE(rowLooks(form), allRows(missingLinksOn));

        folder.install(2);
        folder.install(5); // games 5 and 6 share the program name, not the folder
        form.FindGamesTimerTimer(form.FindGamesTimer);
        QCOMPARE(rowLooks(form), QStringList({missingLinksOn, present, missingLinksOn,
                                              missingLinksOn, present, missingLinksOn}));

        // A folder in place of the marker does not count.
        fs::remove(folder.marker(2));
        // The file had to go first, as a directory cannot take its place. The marker's path exists
        // again after this, so a poll that only asked whether it exists would wrongly report the
        // game as present.
        fs::create_directory(folder.marker(2));
        form.FindGamesTimerTimer(form.FindGamesTimer);
        QCOMPARE(rowLook(form, 2), missingLinksOn);
        QCOMPARE(rowLook(form, 5), present);

        // fs::remove also deletes an empty directory, so game 2 now has nothing at the marker's
        // path.
        fs::remove(folder.marker(2));
        folder.uninstall(5);
        form.FindGamesTimerTimer(form.FindGamesTimer);
        QCOMPARE(rowLooks(form), allRows(missingLinksOn));
        QVERIFY(fs::is_directory(folder.gameFolder(5))); // a folder without marker is missing
    }

    // Polling as the program runs it: started by the first showing, first
    // poll at once, then once a second.
    void rowsFollowTheDiskThroughTheTimer() {
        LauncherFolder folder;
        folder.install(1);
        TForm1 form(folder.layout());
        QVERIFY(shownAndExposed(form));

        QVERIFY(form.FindGamesTimer->isActive());
        // The limit of 500 ms is half the regular period, so a first poll that came only after a
        // full second would fail here.
        QTRY_COMPARE_WITH_TIMEOUT(rowLook(form, 1), present, 500);
        QCOMPARE(rowLook(form, 2), missingLinksOn);
        QCOMPARE(form.FindGamesTimer->interval(), 1000);

        folder.install(3);
        // 2500 ms leaves room for two full periods and some delay, so one late poll does not fail
        // the test.
        QTRY_COMPARE_WITH_TIMEOUT(rowLook(form, 3), present, 2500);
        folder.uninstall(1);
        QTRY_COMPARE_WITH_TIMEOUT(rowLook(form, 1), missingLinksOn, 2500);
    }

    // A real message box or error box, modal for the whole program, does not
    // stop the rows from following the disk.
    void rowsFollowTheDiskWhileABoxIsOpen_data() {
        QTest::addColumn<bool>("errorBox");
        QTest::newRow("message box") << false;
        QTest::newRow("error box") << true;
    }
    void rowsFollowTheDiskWhileABoxIsOpen() {
        QFETCH(bool, errorBox);
        LauncherFolder folder;
        folder.install(2);
        TForm1 form(folder.layout());
        QVERIFY(shownAndExposed(form));
        // Before the first poll this row reads "find down", so waiting for the note proves that
        // polling has begun before the box opens.
        QTRY_COMPARE_WITH_TIMEOUT(rowLook(form, 5), missingLinksOn, 500);

        // The looks are collected here and compared after the box has closed. A failing QCOMPARE
        // inside the lambda would return from the lambda alone, skip box.close() and leave the box
        // open.
        QStringList looksWhileOpen;
        const bool closed = whileOpen(
            [&] {
                if (errorBox)
                    ui::ErrorBox::show("File not found");
                else
                    ui::MessageBox::show(QStringLiteral("Нужно выбрать SIERRA.EXE"));
            },
            [&](QDialog& box) {
                // One game appears and another goes, so both directions of change are seen under
                // the box.
                folder.install(5);
                folder.uninstall(2);
                // Both rows as they stand once both have changed, or at the end of the wait.
                (void)QTest::qWaitFor(
                    [&] {
                        return rowLook(form, 5) == present && rowLook(form, 2) == missingLinksOn;
                    },
                    2500);
                looksWhileOpen << rowLook(form, 2) << rowLook(form, 5);
                // The call that showed the box returns only once the box is closed.
                box.close();
            });
        QVERIFY(closed);
        QCOMPARE(looksWhileOpen, QStringList({missingLinksOn, present}));
    }

    // The first showing removes the temporary files that an interrupted write
    // of an earlier run left, and nothing else: not a player's own file that
    // ends in the same suffix.
    void firstShowingRemovesLeftovers() {
        LauncherFolder folder;
        folder.install(4);
        const fs::path config = folder.config(4);
        // Both names have "kx", ten lower case letters or digits, and the suffix, one in each of
        // two folders. NOTES.kxtmp below shares only the suffix and must survive.
        const fs::path leftovers[] = {folder.dosboxFolder() / "kx0a1b2c3d4e.kxtmp",
                                      folder.gameFolder(4) / "kxzyxwvu9876.kxtmp"};
        for (const fs::path& leftover : leftovers)
            writeBytes(leftover, "cut short");
        const fs::path notes = folder.gameFolder(4) / "NOTES.kxtmp";
        writeBytes(notes, "a player's notes");
        const std::string configBefore = readBytes(config);

        TForm1 form(folder.layout());
        QVERIFY(shownAndExposed(form));

        for (const fs::path& leftover : leftovers)
            QVERIFY2(!fs::exists(leftover), leftover.string().c_str());
        QCOMPARE(readBytes(notes), "a player's notes");
        QCOMPARE(readBytes(config), configBefore);
        QVERIFY(fs::is_regular_file(folder.marker(4)));
    }

    void pollWritesOnlyWhatChanges() {
        LauncherFolder folder;
        folder.install(4);
        TForm1 form(folder.layout());
        QVERIFY(shownAndExposed(form));
        // The first poll has to be over before counting starts, since it changes the rows for good
        // reason.
        QTRY_COMPARE_WITH_TIMEOUT(rowLook(form, 4), present, 500);

        // Declared after the form, so it is destroyed first; Qt then drops it from the controls it
        // was filtering.
        ChangeCounter counter;
        for (QWidget* child : form.findChildren<QWidget*>())
            child->installEventFilter(&counter);
        form.FindGamesTimerTimer(form.FindGamesTimer);
        QCOMPARE(counter.changes, 0);

        // Setting the interval it already has does not restart the period.
        QTest::qWait(300);
        form.FindGamesTimerTimer(form.FindGamesTimer);
        // Traced: after the first poll about 1000 ms remain, and after the wait of 300 ms about
        // 700. Had the poll restarted the period, about 1000 would remain again, which is over the
        // limit of 900.
        QVERIFY2(form.FindGamesTimer->remainingTime() < 900,
                 qPrintable(QString::number(form.FindGamesTimer->remainingTime())));
    }

    void linksCheckBox() {
        LauncherFolder folder;
        TForm1 form(folder.layout());

        // Before the first poll every play button is disabled.
        form.LinkChek->click();
        // The notes are still hidden before the first poll, so without the links the rows show
        // nothing at all.
        QCOMPARE(rowLooks(form), allRows(QString()));
        form.LinkChek->click();
        QCOMPARE(rowLooks(form), allRows(beforeFirstPoll));

        folder.install(3);
        form.FindGamesTimerTimer(form.FindGamesTimer);
        form.LinkChek->click(); // off: every link goes, the notes stay
        QCOMPARE(rowLooks(form), QStringList({missingLinksOff, missingLinksOff, present,
                                              missingLinksOff, missingLinksOff, missingLinksOff}));
        form.LinkChek->click(); // on: links only where play is disabled
        QCOMPARE(rowLooks(form), QStringList({missingLinksOn, missingLinksOn, present,
                                              missingLinksOn, missingLinksOn, missingLinksOn}));

        // With the links off, polling leaves them off.
        form.LinkChek->click();
        // Games 3 and 6 change places while the links are off: a game newly missing must get its
        // note without bringing its links back.
        folder.uninstall(3);
        folder.install(6);
        form.FindGamesTimerTimer(form.FindGamesTimer);
        QCOMPARE(rowLook(form, 3), missingLinksOff);
        QCOMPARE(rowLook(form, 6), present);
        folder.uninstall(6);
        form.FindGamesTimerTimer(form.FindGamesTimer);
        QCOMPARE(rowLook(form, 6), missingLinksOff);
    }

    // Real mouse movement over the links, and away from them.
    void hoverLooks() {
        LauncherFolder folder;
        TForm1 form(folder.layout());
        QVERIFY(shownAndExposed(form));
        QTRY_COMPARE_WITH_TIMEOUT(rowLook(form, 1), missingLinksOn, 500);
        // A spot below the last row and left of the titles, where no control stands.
        const QPoint empty(10, 420);

        auto* find = label(form, "FindPC", 1);
        const QRect findPlace = find->geometry();
        QTest::mouseMove(find, find->rect().center());
        QCOMPARE(linkLook(find), findHover);
        QCOMPARE(find->geometry(), findPlace); // bold text widens in the same box
        QTest::mouseMove(&form, empty);
        // The hover look is compared directly after the move, but the return to normal is awaited,
        // as it may need further turns of the event loop.
        QTRY_COMPARE(linkLook(find), findNormal);

        auto* down = label(form, "DownLink", 1);
        QTest::mouseMove(down, down->rect().center());
        QCOMPARE(linkLook(down), downHover);
        QTest::mouseMove(find, find->rect().center()); // straight onto the other link
        QTRY_COMPARE(linkLook(down), downNormal);
        QCOMPARE(linkLook(find), findHover);
        QTest::mouseMove(&form, empty);
        QTRY_COMPARE(linkLook(find), findNormal);

        // The leave event alone restores the look.
        auto* down6 = label(form, "DownLink", 6);
        QTest::mouseMove(down6, QPoint(5, 5));
        QCOMPARE(linkLook(down6), downHover);
        // The pointer stays over the link and only the event says otherwise. sendEvent delivers it
        // synchronously and does not take ownership, so it can live on the stack.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(down6, &leave);
        QTRY_COMPARE(linkLook(down6), downNormal);
    }

    void hiddenLinkUnderThePointerGetsItsLeave() {
        LauncherFolder folder;
        TForm1 form(folder.layout());
        QVERIFY(shownAndExposed(form));
        QTRY_COMPARE_WITH_TIMEOUT(rowLook(form, 2), missingLinksOn, 500);
        // Otherwise a timed poll could hide or show the link between two steps and blur which poll
        // caused what.
        form.FindGamesTimer->stop(); // the test polls by hand

        auto* find = label(form, "FindPC", 2);
        QTest::mouseMove(find, find->rect().center());
        QCOMPARE(linkLook(find), findHover);

        folder.install(2); // found: the link hides under the resting pointer
        form.FindGamesTimerTimer(form.FindGamesTimer);
        QVERIFY(find->isHidden());
        // Without this reset the link would come back red and bold once the game is missing again,
        // even with no pointer movement.
        QTRY_COMPARE(linkLook(find), findNormal);

        folder.uninstall(2); // shows again under the resting pointer, as it was
        form.FindGamesTimerTimer(form.FindGamesTimer);
        QVERIFY(!find->isHidden());
        // Gives a late enter event time to arrive, so that the comparison does not pass merely by
        // being early.
        QTest::qWait(50);
        QCOMPARE(linkLook(find), findNormal);
        // One pixel aside, because the pointer already rests on the centre and moving it there
        // again might not count as movement.
        QTest::mouseMove(find, find->rect().center() + QPoint(1, 0));
        QCOMPARE(linkLook(find), findHover);
    }

    void closingStopsPolling() {
        LauncherFolder folder;
        TForm1 form(folder.layout());
        QVERIFY(shownAndExposed(form));
        // Waiting for the first poll makes sure that the window is closed while polling is under
        // way, not before it has begun.
        QTRY_COMPARE_WITH_TIMEOUT(rowLook(form, 1), missingLinksOn, 500);

        QVERIFY(form.close());
        QVERIFY(!form.FindGamesTimer->isActive());
        QVERIFY(!form.isVisible());
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
