// The message box, the error box and the central error handler, shown for
// real and closed the ways a user closes them.

#include "UiFixture.h"

#include "catalogue/InstallPathCheck.h"
#include "common/Errors.h"
#include "launch/PlayCommand.h"
#include "ui/ErrorBox.h"
#include "ui/ErrorHandler.h"
#include "ui/MessageBox.h"
#include "ui/MnemonicText.h"
#include "ui/ScreenFit.h"
#include "ui/Vcl.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace kx;
using namespace kx::ui;

namespace {

// Gives a text with a blank between any two words, so it can wrap anywhere a word ends; 0 words
// give an empty string.
QString sentence(int words) {
    QStringList text;
    for (int i = 0; i < words; ++i)
        text << QStringLiteral("слово");
    return text.join(u' ');
}

// A program folder of length characters, separator included, without a
// blank: the path stands in a message as one word.
std::string programFolder(std::string_view start, std::size_t length, char separator) {
    // Appends 12 characters at a time until the length is reached, then cuts. For "C:\Games\" and
    // 300 the path grows from 9 to 309 characters, is cut to 299, and the separator makes it 300.
    // The start must be shorter than length, or it is cut itself.
    std::string path(start);
    while (path.size() + 1 < length)
        path += "kx_launcher_";
    path.resize(length - 1);
    return path + separator;
}

// A window of the program on the last screen (the second one where the tests
// run with two): active, or, as while another program is active, not.
struct ActiveWindow {
    explicit ActiveWindow(bool activate = true) {
        QScreen* screen = QGuiApplication::screens().last();
        window.setScreen(screen);
        // Screen geometry is in coordinates of the whole desktop, so the screen's corner is added;
        // the bare offset would count from the desktop's origin instead of this screen's corner.
        window.setGeometry(QRect(screen->geometry().topLeft() + QPoint(193, 136), QSize(418, 435)));
        window.show();
        window.activateWindow();
        // Activation arrives later as an event, so the constructor waits for it. The inactive case
        // passes through the active one first, and the flag then holds only if both steps worked;
        // tests check it before they open a box.
        active = QTest::qWaitForWindowActive(&window);
        if (!activate) {
            QApplication::setActiveWindow(nullptr); // another program's window takes it
            active = active && QApplication::activeWindow() == nullptr;
        }
    }
    QWidget window;
    bool active = false; // as asked
};

// The text as it reads on screen without its blanks and line breaks.
QString withoutBlanks(QString text) {
    // The class \s covers CR and LF too, so a word that was broken over several lines compares
    // equal to the unbroken one.
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// Saves what screen shows as <name>-<width>x<height>+<x>+<y>.png in the
// render folder: the program's windows at their places, each in the frame
// the system gives it (drawn grey), on a dark blue desktop; the modal box on top.
void saveScreen(const QScreen* screen, const QString& name) {
    const QRect area = screen->geometry();
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(QColor(0, 0, 96));
    QPainter painter(&image);
    // Windows report desktop coordinates, the image starts at 0,0. On a screen that begins at x =
    // 1024, a window at x = 1217 is painted at 193.
    painter.translate(-area.topLeft());
    QWidgetList windows = QApplication::topLevelWidgets();
    // Moves the active modal box to the end of the list, where it is painted last and covers the
    // others; the rest keep their order. Without a modal box nothing moves.
    std::stable_partition(windows.begin(), windows.end(), [](const QWidget* window) {
        return window != QApplication::activeModalWidget();
    });
    for (QWidget* window : windows) {
        if (!window->isVisible())
            continue;
        // The frame's whole area is filled first and the grabbed content laid over it, which
        // leaves grey where the title bar and borders are.
        painter.fillRect(window->frameGeometry(), Qt::gray);
        painter.drawPixmap(window->geometry().topLeft(), window->grab());
    }
    // Drawing has to be finished before the image is saved.
    painter.end();
    QDir().mkpath(QStringLiteral(KX_RENDER_DIR));
    const QString file = QStringLiteral(KX_RENDER_DIR "/%1-%2x%3+%4+%5.png")
                             .arg(name)
                             .arg(area.width())
                             .arg(area.height())
                             .arg(area.x())
                             .arg(area.y());
    // A picture that cannot be saved gives a warning and does not fail the test: the pictures are
    // for looking at, the checks do not read them.
    if (!image.save(file))
        qWarning("cannot save %s", qPrintable(file));
}

} // namespace

// Qt Test runs the private slots one after another, and a slot with a partner named _data once for
// each row that the partner adds. The box tests share a pattern: one function opens a modal box,
// which blocks, a second one gets the open box, notes what it shows and closes it, and the checks
// follow when both are done.
class BoxesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mnemonics_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html"); // inside the span that keeps blanks
        QTest::newRow("marker underlines the next letter")
            << QStringLiteral("D:\\&Игры") << QStringLiteral("D:\\<u>И</u>гры");
        QTest::newRow("doubled shows one")
            << QStringLiteral("KX4 D&&K") << QStringLiteral("KX4 D&amp;K");
        // Read from the left, the first two markers form a pair that shows one "&"; the third is
        // then a marker of its own and underlines the B.
        QTest::newRow("doubled then marker")
            << QStringLiteral("A&&&B") << QStringLiteral("A&amp;<u>B</u>");
        QTest::newRow("CR LF starts a line, twice an empty one")
            << QStringLiteral("a\r\n\r\nb") << QStringLiteral("a<br><br>b");
        QTest::newRow("markup is text") << QStringLiteral("<b>x</b> \"y\"")
                                        << QStringLiteral("&lt;b&gt;x&lt;/b&gt; &quot;y&quot;");
        // With no letter after it, the marker has nothing to underline and disappears.
        QTest::newRow("marker at the end") << QStringLiteral("end&") << QStringLiteral("end");
        QTest::newRow("blanks kept") << QStringLiteral("a  b") << QStringLiteral("a  b");
    }
    void mnemonics() {
        QFETCH(QString, text);
        QFETCH(QString, html);
        // The rows hold just the inner part; the span around it is the same for all. Its pre-wrap
        // style is what keeps double blanks, which HTML would otherwise collapse into one.
        QCOMPARE(mnemonicRichText(text), QStringLiteral("<span style=\"white-space:pre-wrap\">") +
                                             html + QStringLiteral("</span>"));
    }

    void messageBoxLooks() {
        MessageDialog box(QStringLiteral("Нужно выбрать SCIV.EXE"));
        QCOMPARE(box.windowTitle(), QStringLiteral("KX Launcher"));
        QVERIFY(box.isModal());
        const auto buttons = box.findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons[0]->text(), QStringLiteral("OK"));
        QVERIFY(buttons[0]->isDefault());
        for (const QLabel* label : box.findChildren<QLabel*>())
            QVERIFY(label->pixmap().isNull()); // no icon
        QVERIFY(!(box.windowFlags() & Qt::WindowContextHelpButtonHint));

        // Position and layout are final only once the window is on screen, so the geometry checks
        // come after the wait.
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Halving odd widths and heights rounds, so the centres may differ by a pixel or so; the
        // sum of the horizontal and vertical distance may be 2 at most.
        QVERIFY((box.frameGeometry().center() - screen.center()).manhattanLength() <= 2);
        // The button stands centred below the text.
        QVERIFY(box.okButton()->geometry().top() > box.textLabel()->geometry().bottom());
        QVERIFY(qAbs(box.okButton()->geometry().center().x() - box.width() / 2) <= 1);
    }

    void messageBoxWrapsAtHalfTheScreen() {
        const int half = QGuiApplication::primaryScreen()->geometry().width() / 2;

        // Eighty words are meant to be far more than one line. The label must stay within half the
        // screen yet use more than three quarters of that half, so that wrapping into a needlessly
        // narrow column fails too.
        MessageDialog many(sentence(80));
        const QLabel* text = many.textLabel();
        QVERIFY(text->width() <= half);
        QVERIFY(text->width() > half * 3 / 4);
        QVERIFY(text->height() > 3 * text->fontMetrics().height()); // several lines

        MessageDialog few(QStringLiteral("Нужно выбрать SCIV.EXE"));
        // A height of exactly one line shows that a short text is not wrapped.
        QCOMPARE(few.textLabel()->height(), few.textLabel()->fontMetrics().height());

        // A path without blanks wider than half the screen (and narrower than
        // the screen) widens the box.
        QString path = QStringLiteral("C:\\");
        // Grows the folder name until the path is at least three quarters of the screen wide: on a
        // screen of 1024 pixels half is 512, and the loop ends at 768 or a little more. Measuring
        // with the label's own font keeps this true for any font.
        while (text->fontMetrics().horizontalAdvance(path + QStringLiteral("\\Launcher\\")) <
               half * 3 / 2)
            path += u'x';
        path += QStringLiteral("\\Launcher\\");
        MessageDialog wide(QStringLiteral("В пути \"") + path + QStringLiteral("\" нельзя"));
        // The quotes touch the path without a blank and so belong to the same word. The closing
        // one is measured with it, and the label has to be at least that wide to show the word in
        // one piece.
        const int pathWidth = wide.textLabel()->fontMetrics().horizontalAdvance(path + u'"');
        QVERIFY(pathWidth > half);
        QVERIFY(wide.textLabel()->width() >= pathWidth);
        // The box needs room beside the label, so it must be wider than the text alone.
        QVERIFY(wide.width() > wide.textLabel()->width());

        // Two CR LF leave an empty line: three lines.
        MessageDialog lines(QStringLiteral("Для KX6 пока общей ссылки нет.\r\n\r\nВы будете"));
        QCOMPARE(lines.textLabel()->height(), 3 * lines.textLabel()->fontMetrics().height());
    }

    // However long a word of its text, a box stands centred on the screen of
    // the launcher's window, active or not (another program active), frame
    // included inside its work area, and shows its whole text: a word too
    // wide for the work area is broken into pieces.
    void boxesFitTheWorkArea_data() {
        QTest::addColumn<bool>("error"); // the error box, otherwise the message box
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("file"); // the file an error concerns, if any
        QTest::addColumn<bool>("ownerActive");
        // Most rows concern no file and have an active owner, hence the defaults; a row that
        // changes the owner must also pass the file, if need be as {}.
        const auto row = [](const char* name, bool error, const std::string& text,
                            const std::string& file = {}, bool ownerActive = true) {
            QTest::newRow(name) << error << QString::fromStdString(text)
                                << QString::fromStdString(file) << ownerActive;
        };
        for (const std::size_t length : {238, 300}) {
            const std::string name = "path too long for DOSBox, program folder of " +
                                     std::to_string(length) + " characters";
            row(name.c_str(), false,
                mountFolderTooLongMessage(
                    Layout(programFolder("C:\\Games\\", length, '\\'), PathStyle::Windows), 1));
        }
        // The message shows the path up to its first Russian letter, which
        // it underlines; the path's "&" shows doubled.
        row("Russian letter at the end of a long path with &", false,
            *installPathMessage(programFolder("/home/player/A&B_", 280, '/') + "Игры/"));
        // A path of the Windows form is one word to the standard box too.
        row("error naming a long path", true,
            "Cannot create file " + programFolder("C:\\Games\\", 300, '\\') +
                "data\\_dosbox\\KX1v.conf");
        // A failed copy: the system's text, and the file it concerns below it.
        row("copy error naming its file", true, "I/O error 32",
            "C:\\Games\\KX Launcher\\data\\KX3\\RESOURCE.CFG");
        row("copy error naming a long path", true, "File access denied",
            programFolder("C:\\Games\\", 300, '\\') + "data\\KX3\\RESOURCE.CFG");
        row("short message", false, "Нужно выбрать SCIV.EXE");
        // This folder has blanks and an "&" in its name, so the messages built from it also
        // exercise the mnemonic marker.
        const Layout games(R"(C:\Games\KX & Co\)", PathStyle::Windows);
        const std::string dosbox = games.dosboxFolder() + "dosbox.exe";
        row("DOSBox ended at once", false,
            startFailedMessage(games, {StartFailure::Cause::ExitCode,
                                       dosbox,
                                       1,
                                       {},
                                       "Exit to error: could not open video"}));
        row("DOSBox lacks a library", false,
            startFailedMessage(
                games, {StartFailure::Cause::LibraryMissing, dosbox, 0xC0000135, "SDL.dll", {}}));
        row("DOSBox is no program", false,
            notAProgramMessage(games, dosbox, platform::ProgramFault::Empty));
        row("message while another program is active", false, "Нужно выбрать SCIV.EXE", {}, false);
        row("error while another program is active", true, "Cannot open file C:\\KX\\a.conf", {},
            false);
    }
    void boxesFitTheWorkArea() {
        QFETCH(bool, error);
        QFETCH(QString, text);
        QFETCH(QString, file);
        QFETCH(bool, ownerActive);
        // The owner lives to the end of the test and must be in the state asked for before the box
        // opens, since the box picks its screen by the launcher's window.
        ActiveWindow owner(ownerActive);
        QVERIFY(owner.active);
        const QScreen* screen = owner.window.screen();
        // The box can be examined only while it is open, so the second function copies what the
        // checks need into these variables.
        QRect frame;
        bool labelInside = false;
        QString shown;
        QSize label, needed;
        const bool closed = test::whileOpen(
            [&] {
                if (error)
                    ErrorBox::show(text.toStdString(), file.toStdString());
                else
                    MessageBox::show(text);
            },
            [&](QDialog& box) {
                frame = box.frameGeometry();
                // The error box is a standard QMessageBox, whose text label Qt gives this object
                // name; the message box names its own label.
                const QString name =
                    error ? QStringLiteral("qt_msgbox_label") : QStringLiteral("Message");
                const auto* textLabel = box.findChild<QLabel*>(name);
                // The message box's label holds rich text. Passing it through a document removes
                // the markup and turns entities back into characters, so that the result can be
                // compared with plain text.
                QTextDocument document;
                document.setHtml(textLabel->text());
                shown = error ? textLabel->text() : document.toPlainText();
                labelInside = box.rect().contains(textLabel->geometry());
                label = textLabel->size();
                // The size the text asks for at the label's present width: a wrapping label needs
                // more height the narrower it is, so its height is computed from the width, while
                // one that does not wrap has a fixed hint.
                needed = {textLabel->minimumSizeHint().width(),
                          textLabel->hasHeightForWidth() ? textLabel->heightForWidth(label.width())
                                                         : textLabel->sizeHint().height()};
                // Taken before the box closes, with the row's name in the file name, so that the
                // rows do not overwrite each other's pictures.
                saveScreen(screen,
                           QStringLiteral("box-") + QString::fromLatin1(QTest::currentDataTag()));
                box.close();
            });
        QVERIFY(closed);

        const QRect area = screen->availableGeometry();
        // The whole frame counts, title bar included; on failure the message gives the position
        // and both sizes.
        QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("box at %1,%2 %3x%4 on %5x%6")
                                                      .arg(frame.x())
                                                      .arg(frame.y())
                                                      .arg(frame.width())
                                                      .arg(frame.height())
                                                      .arg(area.width())
                                                      .arg(area.height())));
        // The centre is that of the full screen, not of the work area, which differs where a task
        // bar takes up one side.
        QVERIFY((frame.center() - screen->geometry().center()).manhattanLength() <= 2);
        QVERIFY(labelInside);
        const QString expected = error ? ErrorBox::text(text.toStdString(), file.toStdString())
                                       : mnemonicPlainText(text);
        // Breaking a long word adds line breaks that the original text lacks, so both sides are
        // compared without blanks; a lost or doubled character still shows.
        QCOMPARE(withoutBlanks(shown), withoutBlanks(expected));
        // A label smaller than its text needs would cut the text off although the string itself is
        // complete.
        QVERIFY(label.width() >= needed.width());
        QVERIFY(label.height() >= needed.height());
    }

    // A word is broken between characters as they show: never inside one,
    // and never between a mnemonic marker and its letter nor inside "&&".
    // Here a piece's width is the number of UTF-16 units it shows.
    void wordPieces_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("fits") << QStringLiteral("abc") << 3 << QStringList{QStringLiteral("abc")};
        // The pair shows as one character, so "&&c" has width 2 and fills the limit exactly; the d
        // starts a new piece.
        QTest::newRow("doubled & stays whole")
            << QStringLiteral("ab&&cd") << 2
            << QStringList{QStringLiteral("ab"), QStringLiteral("&&c"), QStringLiteral("d")};
        // The marker itself shows nothing, so "&cd" is three characters long but 2 wide.
        QTest::newRow("marker stays with its letter")
            << QStringLiteral("ab&cd") << 2
            << QStringList{QStringLiteral("ab"), QStringLiteral("&cd")};
        // The emoji is two UTF-16 units and thus as wide as the limit; together with either
        // neighbour it would be 3.
        QTest::newRow("surrogate pair")
            << QStringLiteral("a\U0001F600b") << 2
            << QStringList{QStringLiteral("a"), QStringLiteral("\U0001F600"), QStringLiteral("b")};
        // The letter and its combining mark are two units that show as one character, so they fill
        // a piece of their own.
        QTest::newRow("combining mark")
            << QStringLiteral("aи\u0306b") << 2
            << QStringList{QStringLiteral("a"), QStringLiteral("и\u0306"), QStringLiteral("b")};
        // Even with no room at all, a piece takes one character, so breaking always moves forward
        // and loses nothing.
        QTest::newRow("character wider than the limit stands alone")
            << QStringLiteral("abc") << 0
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    }
    void wordPieces() {
        QFETCH(QString, word);
        QFETCH(int, limit);
        QFETCH(QStringList, pieces);
        // Stands in for a font's measurement, which makes the expected pieces independent of the
        // fonts installed. The markers are resolved before counting.
        const auto shownUnits = [](const QString& piece) {
            return static_cast<qreal>(mnemonicPlainText(piece).size());
        };
        QCOMPARE(piecesThatFit(word, limit, shownUnits), pieces);
    }

    void messageBoxCloses_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << QStringLiteral("button");
        QTest::newRow("Enter") << QStringLiteral("Enter");
        QTest::newRow("Esc") << QStringLiteral("Esc");
        QTest::newRow("close box") << QStringLiteral("close box");
    }
    void messageBoxCloses() {
        QFETCH(QString, how);
        QString shownText;
        const bool closed = test::whileOpen(
            [] { MessageBox::show(QStringLiteral("Для KX1v пока общей ссылки нет.")); },
            [&](QDialog& box) {
                // The text is read before the box is closed by any of the four ways below.
                shownText = box.findChild<QLabel*>(QStringLiteral("Message"))->text();
                if (how == QStringLiteral("button"))
                    QTest::mouseClick(box.findChild<QPushButton*>(), Qt::LeftButton);
                else if (how == QStringLiteral("Enter"))
                    QTest::keyClick(&box, Qt::Key_Return);
                else if (how == QStringLiteral("Esc"))
                    QTest::keyClick(&box, Qt::Key_Escape);
                else
                    box.close();
            });
        // All four ways must lead to the same end: the box closes and the call that opened it
        // returns.
        QVERIFY(closed);
        // Looks for the sentence inside the label's text instead of comparing the whole, because
        // the label carries markup around it.
        QVERIFY(shownText.contains(QStringLiteral("Для KX1v пока общей ссылки нет.")));
    }

    void errorBoxText_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("file"); // the file a file error concerns
        QTest::addColumn<QString>("shown");
        // The rows below follow one rule: a period is added when the last character is above "."
        // (0x2E) in the character table, and otherwise the text stays as it is. Here the last one
        // is G, 0x47.
        QTest::newRow("period added")
            << QStringLiteral("Cannot open file /g/data/KX1v/RESOURCE.CFG") << QString()
            << QStringLiteral("Cannot open file /g/data/KX1v/RESOURCE.CFG.");
        // The parenthesis is 0x29 and so below the period.
        QTest::newRow("closing parenthesis kept last")
            << QStringLiteral("List index out of bounds (5)") << QString()
            << QStringLiteral("List index out of bounds (5)");
        // There is no last character to look at, and no lone period may appear.
        QTest::newRow("empty stays empty") << QString() << QString() << QString();
        QTest::newRow("period not doubled")
            << QStringLiteral("Done.") << QString() << QStringLiteral("Done.");
        // A blank is 0x20, below the period; it is neither trimmed nor followed by one.
        QTest::newRow("blank last")
            << QStringLiteral("Stop ") << QString() << QStringLiteral("Stop ");
        QTest::newRow("quote last")
            << QStringLiteral("File \"a\"") << QString() << QStringLiteral("File \"a\"");
        // At 0x2F the slash is the first character that gets a period.
        QTest::newRow("slash is above 0x2E")
            << QStringLiteral("Folder /") << QString() << QStringLiteral("Folder /.");
        QTest::newRow("digit") << QStringLiteral("I/O error 21") << QString()
                               << QStringLiteral("I/O error 21.");
        QTest::newRow("Cyrillic last")
            << QStringLiteral("Ошибка") << QString() << QStringLiteral("Ошибка.");
        // A file error: the system's text as the first line, as it would
        // stand alone, the file on the second, the text's end.
        QTest::newRow("file on a second line")
            << QStringLiteral("File access denied") << QStringLiteral("/g/data/KX3/RESOURCE.CFG")
            << QStringLiteral("File access denied.\n/g/data/KX3/RESOURCE.CFG.");
        // The rule applies to each of the two lines by itself: the first ends in a digit and gets
        // its period, the second ends in a parenthesis and gets none.
        QTest::newRow("file ending in a parenthesis")
            << QStringLiteral("I/O error 32") << QStringLiteral("C:\\Games\\KX (2)")
            << QStringLiteral("I/O error 32.\nC:\\Games\\KX (2)");
        // The backslash is 0x5C, above the period, so a folder's path ends in "\.".
        QTest::newRow("folder with its separator")
            << QStringLiteral("Invalid filename") << QStringLiteral("C:\\CD\\")
            << QStringLiteral("Invalid filename.\nC:\\CD\\.");
    }
    void errorBoxText() {
        QFETCH(QString, message);
        QFETCH(QString, file);
        QFETCH(QString, shown);
        QCOMPARE(ErrorBox::text(message.toStdString(), file.toStdString()), shown);
    }

    void errorBoxLooks() {
        QMessageBox* seen = nullptr;
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;
        const bool closed = test::whileOpen([] { ErrorBox::show("File access denied"); },
                                            [&](QDialog& box) {
                                                seen = qobject_cast<QMessageBox*>(&box);
                                                // A dialog of another kind is closed at once, so
                                                // that the test fails on the null pointer below and
                                                // does not wait for ever.
                                                if (!seen)
                                                    return box.close(), void();
                                                title = seen->windowTitle();
                                                text = seen->text();
                                                icon = seen->icon();
                                                for (auto* button : seen->buttons())
                                                    buttons << button->text();
                                                QTest::keyClick(&box, Qt::Key_Return);
                                            });
        QVERIFY(closed);
        // The pointer is only compared with null here; the box may already be destroyed, which is
        // why its properties were copied while it was open.
        QVERIFY(seen);
        QCOMPARE(title, QStringLiteral("KX Launcher"));
        QCOMPARE(text, QStringLiteral("File access denied."));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons, QStringList{QStringLiteral("OK")});
    }

    // One file type, named by the game's program, and no other entry.
    void openDialogOffersOneFileType() {
        QWidget owner;
        TOpenDialog dialog(&owner);
        dialog.setFilter(QStringLiteral("SIERRA.EXE"));
        QStringList filters;
        // Starts as true so that the check for false proves that Execute returned the refusal.
        bool confirmed = true;
        const bool closed = test::whileOpen([&] { confirmed = dialog.Execute(); },
                                            [&](QDialog& box) {
                                                // If the dialog is not Qt's file dialog, the list
                                                // stays empty and the last comparison fails.
                                                if (auto* files = qobject_cast<QFileDialog*>(&box))
                                                    filters = files->nameFilters();
                                                // Ends the dialog as its Cancel button would,
                                                // without choosing a file.
                                                box.reject();
                                            });
        QVERIFY(closed);
        QVERIFY(!confirmed);
        QCOMPARE(filters, QStringList{QStringLiteral("SIERRA.EXE")});
    }

    // Every handler runs through one handler of errors: the error shows and
    // the program goes on. An error with more to say than the system's text
    // gives it on the next line: the file it concerns, or the reason.
    void centralHandlerShowsTheErrorAndGoesOn() {
        // The recorder has to exist before the first handler runs, as the errors are read from it
        // at the end.
        test::Recorder recorder;
        bool after = false;
        runHandler([] { throw FileCreateError("/g/data/_dosbox/rungam.bat"); });
        runHandler([] { throw ListIndexError(7); });
        runHandler([] { throw InOutError(5, "File access denied", "/g/data/KX5"); });
        runHandler([] {
            throw ReplaceRefusedError("Cannot create file /g/data/_dosbox/KX2.conf",
                                      "/g/data/_dosbox", "KX2.conf");
        });
        // Reached only if none of the four exceptions before it left runHandler; the flag then
        // shows that an ordinary handler still runs.
        runHandler([&] { after = true; });
        QVERIFY(after);
        // The errors are expected in the order thrown, with the same rule for the period as in the
        // error box: the index error ends in a parenthesis and the refused replacement in a quote,
        // so neither gets one at its end. The refusal's folder and file name arrive separately and
        // are joined into the sentence of the second line.
        QCOMPARE(recorder.errors,
                 QStringList({QStringLiteral("Cannot create file /g/data/_dosbox/rungam.bat."),
                              QStringLiteral("List index out of bounds (7)"),
                              QStringLiteral("File access denied.\n/g/data/KX5."),
                              QStringLiteral("Cannot create file /g/data/_dosbox/KX2.conf.\n"
                                             "Папка \"/g/data/_dosbox\" не позволяет заменить "
                                             "файл \"KX2.conf\"")}));
    }
};

// Supplies main with the application object the widgets need. The class with Q_OBJECT is defined
// in a source file, so the generated code has to be included after it.
QTEST_MAIN(BoxesTest)
#include "BoxesTest.moc"
