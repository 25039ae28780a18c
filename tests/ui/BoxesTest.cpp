// The message box, the error box and the central error handler, shown for
// real and closed the ways a user closes them.

#include "UiFixture.h"

#include "platform/Errors.h"
#include "ui/ErrorBox.h"
#include "ui/MessageBox.h"
#include "ui/Vcl.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace kx;
using namespace kx::ui;

namespace {

QString sentence(int words) {
    QStringList text;
    for (int i = 0; i < words; ++i)
        text << QStringLiteral("слово");
    return text.join(u' ');
}

} // namespace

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
        QTest::newRow("doubled then marker")
            << QStringLiteral("A&&&B") << QStringLiteral("A&amp;<u>B</u>");
        QTest::newRow("CR LF starts a line, twice an empty one")
            << QStringLiteral("a\r\n\r\nb") << QStringLiteral("a<br><br>b");
        QTest::newRow("markup is text") << QStringLiteral("<b>x</b> \"y\"")
                                        << QStringLiteral("&lt;b&gt;x&lt;/b&gt; &quot;y&quot;");
        QTest::newRow("marker at the end") << QStringLiteral("end&") << QStringLiteral("end");
        QTest::newRow("blanks kept") << QStringLiteral("a  b") << QStringLiteral("a  b");
    }
    void mnemonics() {
        QFETCH(QString, text);
        QFETCH(QString, html);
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

        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QVERIFY((box.frameGeometry().center() - screen.center()).manhattanLength() <= 2);
        // The button stands centred below the text.
        QVERIFY(box.okButton()->geometry().top() > box.textLabel()->geometry().bottom());
        QVERIFY(qAbs(box.okButton()->geometry().center().x() - box.width() / 2) <= 1);
    }

    void messageBoxWrapsAtHalfTheScreen() {
        const int half = QGuiApplication::primaryScreen()->geometry().width() / 2;

        MessageDialog many(sentence(80));
        const QLabel* text = many.textLabel();
        QVERIFY(text->width() <= half);
        QVERIFY(text->width() > half * 3 / 4);
        QVERIFY(text->height() > 3 * text->fontMetrics().height()); // several lines

        MessageDialog few(QStringLiteral("Нужно выбрать SCIV.EXE"));
        QCOMPARE(few.textLabel()->height(), few.textLabel()->fontMetrics().height());

        // A path without blanks wider than half the screen widens the box.
        const QString path =
            QStringLiteral("C:\\") + QString(120, u'x') + QStringLiteral("\\Launcher\\");
        MessageDialog wide(QStringLiteral("В пути \"") + path + QStringLiteral("\" нельзя"));
        const int pathWidth = wide.textLabel()->fontMetrics().horizontalAdvance(path + u'"');
        QVERIFY(pathWidth > half);
        QVERIFY(wide.textLabel()->width() >= pathWidth);
        QVERIFY(wide.width() > wide.textLabel()->width());

        // Two CR LF leave an empty line: three lines.
        MessageDialog lines(QStringLiteral("Для KX6 пока общей ссылки нет.\r\n\r\nВы будете"));
        QCOMPARE(lines.textLabel()->height(), 3 * lines.textLabel()->fontMetrics().height());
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
        const bool closed =
            test::whileOpen([] { MessageBox::show(QStringLiteral("Для KX1v пока общей ссылки нет.")); },
                      [&](QDialog& box) {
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
        QVERIFY(closed);
        QVERIFY(shownText.contains(QStringLiteral("Для KX1v пока общей ссылки нет.")));
    }

    void errorBoxText_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("period added")
            << QStringLiteral("Cannot open file /g/data/KX1v/RESOURCE.CFG")
            << QStringLiteral("Cannot open file /g/data/KX1v/RESOURCE.CFG.");
        QTest::newRow("closing parenthesis kept last")
            << QStringLiteral("List index out of bounds (5)")
            << QStringLiteral("List index out of bounds (5)");
        QTest::newRow("empty stays empty") << QString() << QString();
        QTest::newRow("period not doubled") << QStringLiteral("Done.") << QStringLiteral("Done.");
        QTest::newRow("blank last") << QStringLiteral("Stop ") << QStringLiteral("Stop ");
        QTest::newRow("quote last") << QStringLiteral("File \"a\"") << QStringLiteral("File \"a\"");
        QTest::newRow("slash is above 0x2E")
            << QStringLiteral("Folder /") << QStringLiteral("Folder /.");
        QTest::newRow("digit") << QStringLiteral("I/O error 21") << QStringLiteral("I/O error 21.");
        QTest::newRow("Cyrillic last") << QStringLiteral("Ошибка") << QStringLiteral("Ошибка.");
    }
    void errorBoxText() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorBox::text(message.toStdString()), shown);
    }

    void errorBoxLooks() {
        QMessageBox* seen = nullptr;
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;
        const bool closed = test::whileOpen([] { ErrorBox::show("File access denied"); },
                                      [&](QDialog& box) {
                                          seen = qobject_cast<QMessageBox*>(&box);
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
        bool confirmed = true;
        const bool closed = test::whileOpen([&] { confirmed = dialog.Execute(); },
                                            [&](QDialog& box) {
                                                if (auto* files = qobject_cast<QFileDialog*>(&box))
                                                    filters = files->nameFilters();
                                                box.reject();
                                            });
        QVERIFY(closed);
        QVERIFY(!confirmed);
        QCOMPARE(filters, QStringList{QStringLiteral("SIERRA.EXE")});
    }

    // Every handler runs through one handler of errors: the error shows and
    // the program goes on.
    void centralHandlerShowsTheErrorAndGoesOn() {
        test::Recorder recorder;
        bool after = false;
        runHandler([] { throw FileCreateError("/g/data/_dosbox/rungam.bat"); });
        runHandler([] { throw ListIndexError(7); });
        runHandler([&] { after = true; });
        QVERIFY(after);
        QCOMPARE(recorder.errors,
                 QStringList({QStringLiteral("Cannot create file /g/data/_dosbox/rungam.bat."),
                              QStringLiteral("List index out of bounds (7)")}));
    }
};

QTEST_MAIN(BoxesTest)
#include "BoxesTest.moc"
