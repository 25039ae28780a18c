#include "ui/Unit1.h"

#include "acquire/CopyGame.h"
#include "acquire/Download.h"
#include "acquire/FindCommand.h"
#include "catalogue/GameTable.h"
#include "catalogue/InstallPathCheck.h"
#include "catalogue/Leftovers.h"
#include "catalogue/Presence.h"
#include "launch/PlayCommand.h"
#include "platform/Platform.h"
#include "ui/Application.h"
#include "ui/BackgroundWork.h"
#include "ui/ErrorHandler.h"
#include "ui/FirstPaint.h"
#include "ui/MessageBox.h"
#include "ui/ScreenFit.h"
#include "ui/Unit2.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QScopeGuard>
#include <QShowEvent>
#include <QUrl>

#include <utility>

namespace kx::ui {

namespace {

// Where the controls of each row stand.
struct RowPlace {
    int rowTop;  // title and play button
    int noteTop; // not-found note
    int linkTop; // find link; the download link stands 19 pixels below it
};
constexpr RowPlace rowPlaces[GameCount + 1] = {{},
                                               {80, 104, 72},
                                               {128, 152, 128},
                                               {184, 208, 184},
                                               {240, 264, 240},
                                               {304, 328, 304},
                                               {360, 384, 360}};

const QColor navy(0, 0, 128);
const QColor red(255, 0, 0);
const QColor black(0, 0, 0);

QString numbered(const char* prefix, int n) {
    return QString::fromLatin1(prefix) + QString::number(n);
}

QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The main window's side of the find command: its open-file dialog, the
// message box, the wait without input, and the progress in its caption.
class FindThroughWindow : public FindCommandWindow {
public:
    explicit FindThroughWindow(TForm1& form) : m_form(form) {}

    bool chooseFile(std::string_view filter) override {
        m_form.OpenDialog->setFilter(text(filter));
        return m_form.OpenDialog->Execute();
    }
    std::string chosenFile() const override { return m_form.OpenDialog->FileName().toStdString(); }
    void showMessage(const std::string& message) override { MessageBox::show(message); }
    void runOffGuiThread(const std::function<void()>& work) override {
        // Reports still queued when the work is over go with this object.
        QObject progressReceiver;
        m_progressReceiver = &progressReceiver;
        const auto forget = qScopeGuard([this] { m_progressReceiver = nullptr; });
        runWhileWindowsWait(work);
    }
    void reportProgress(int percent) override {
        postToGuiThread(m_progressReceiver, [this, percent] {
            m_form.setCaption(QString::fromStdString(progressCaption(percent)));
        });
    }

private:
    TForm1& m_form;
    QObject* m_progressReceiver = nullptr;
};

} // namespace

template <class Control> Control* TForm1::rowControl(const char* prefix, int n) const {
    auto* control = qobject_cast<Control*>(FindComponent(numbered(prefix, n)));
    Q_ASSERT(control); // every composed name is a control of the window
    return control;
}

template <class Sender, class... Args>
void TForm1::handle(void (TForm1::*handler)(QObject*, Args...), Sender* sender, Args... args) {
    runHandler([&] { (this->*handler)(sender, args...); });
}

void TForm1::connectLink(TLabel* link, LinkHandler click, LinkMoveHandler move, LinkHandler leave) {
    connect(link, &TLabel::Click, this, [this, link, click] { handle(click, link); });
    connect(link, &TLabel::MouseMove, this,
            [this, link, move](Qt::KeyboardModifiers shift, int x, int y) {
                handle(move, link, shift, x, y);
            });
    connect(link, &TLabel::MouseLeave, this, [this, link, leave] { handle(leave, link); });
}

TForm1::TForm1(Layout layout, QWidget* parent) : TForm(parent), m_layout(std::move(layout)) {
    // Fixed single border; minimise but no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setCaption(QStringLiteral("KX Launcher 0.1b"));
    setClientSize(418, 435);
    placeAtScreenPixels(*this, {193, 136}); // the outer corner, in the screen's pixels
    setColor(QColor(247, 247, 247));

    // The controls, in creation order: the lookup by name examines them so.
    for (int n = 1; n <= GameCount; ++n) {
        auto* title = add(new TLabel(this), numbered("Label", n));
        title->setFont(scaledFont(16, true));
        title->setCaption(text(GameTitle[n]));
        placeAt(title, 88, rowPlaces[n].rowTop);
        title->fitToText();
    }
    for (int n = 1; n <= GameCount; ++n) {
        auto* note = add(new TLabel(this), numbered("NotFind", n));
        note->setCaption(QStringLiteral("игра не найдена"));
        placeAt(note, 232, rowPlaces[n].noteTop);
        note->fitToText();
        note->hide();
    }
    for (int n = 1; n <= GameCount; ++n) {
        auto* find = add(new TLabel(this), numbered("FindPC", n));
        find->Tag = n;
        find->setFont(scaledFont(13));
        find->setFontColor(navy);
        find->setAlignment(Qt::AlignCenter);
        find->setCaption(QStringLiteral("найти на PC"));
        place(find, 320, rowPlaces[n].linkTop, 89, 16);
        connectLink(find, &TForm1::FindPC1Click, &TForm1::FindPC1MouseMove,
                    &TForm1::FindPC1MouseLeave);

        auto* down = add(new TLabel(this), numbered("DownLink", n));
        down->Tag = n;
        down->setFont(scaledFont(13, true));
        down->setFontColor(black);
        down->setAlignment(Qt::AlignCenter);
        down->setCaption(QStringLiteral("скачать"));
        place(down, 329, rowPlaces[n].linkTop + 19, 72, 16);
        connectLink(down, &TForm1::DownLink1Click, &TForm1::DownLink1MouseMove,
                    &TForm1::DownLink1MouseLeave);
    }
    QWidget* previous = nullptr;
    for (int n = 1; n <= GameCount; ++n) {
        auto* play = add(new TBitBtn(this), numbered("PlayBut", n));
        play->Tag = n;
        play->setText(QStringLiteral("ИГРАТЬ"));
        place(play, 232, rowPlaces[n].rowTop, 75, 25);
        play->setEnabled(false);
        connect(play, &QPushButton::clicked, this,
                [this, play] { handle(&TForm1::PlayBut1Click, play); });
        if (previous)
            setTabOrder(previous, play);
        previous = play;
    }

    OptBut = add(new TBitBtn(this), QStringLiteral("OptBut"));
    OptBut->setText(QStringLiteral("Настройки"));
    place(OptBut, 16, 24, 75, 25);
    connect(OptBut, &QPushButton::clicked, this, [this] { handle(&TForm1::OptButClick, OptBut); });

    LinkChek = add(new TCheckBox(this), QStringLiteral("LinkChek"));
    LinkChek->setText(QStringLiteral("Ссылки"));
    place(LinkChek, 322, 0, 63, 17);
    LinkChek->setChecked(true);
    connect(LinkChek, &QCheckBox::toggled, this,
            [this] { handle(&TForm1::LinkChekClick, LinkChek); });

    FileList = add(new TFileListBox(this), QStringLiteral("FileList"));
    place(FileList, 216, 8, 49, 57);
    FileList->hide(); // never shown

    setTabOrder(previous, OptBut);
    setTabOrder(OptBut, LinkChek);
    setTabOrder(LinkChek, FileList);

    FindGamesTimer = add(new TTimer(this), QStringLiteral("FindGamesTimer"));
    FindGamesTimer->setInterval(1);
    // The rows' state before the first poll is painted before the first tick.
    tickAfterFirstPaint(*FindGamesTimer, *this,
                        [this] { handle(&TForm1::FindGamesTimerTimer, FindGamesTimer); });

    OpenDialog = add(new TOpenDialog(this), QStringLiteral("OpenDialog"));
}

void TForm1::showEvent(QShowEvent* event) {
    TForm::showEvent(event);
    if (!event->spontaneous()) // not when the window comes back from the task bar
        handle(&TForm1::FormShow, this);
}

void TForm1::closeEvent(QCloseEvent* event) {
    handle(&TForm1::FormClose, this);
    event->accept(); // closing cannot be refused: the program ends
}

// --- start-up, polling, shutdown --------------------------------------------

void TForm1::FormShow(QObject* /*Sender*/) {
    // AppPath is the folder of the layout this window was made for; the game
    // table is constant.
    if (const auto message = installPathMessage(m_layout.AppPath())) {
        MessageBox::show(*message);
        terminateApplication();
    } else {
        // Temporary files of writes that an earlier run did not finish.
        removeLeftoverTemporaryFiles(m_layout);
    }
    FindGamesTimer->setEnabled(true); // the first poll is due at once
}

void TForm1::FindGamesTimerTimer(QObject* /*Sender*/) {
    FindGamesTimer->setInterval(1000); // from the first poll on; no restart later
    for (int n = 1; n <= GameCount; ++n) {
        auto* play = rowControl<TBitBtn>("PlayBut", n);
        auto* note = rowControl<TLabel>("NotFind", n);
        auto* find = rowControl<TLabel>("FindPC", n);
        auto* down = rowControl<TLabel>("DownLink", n);
        if (isGamePresent(m_layout, n)) {
            setEnabledState(play, true);
            setShown(note, false);
            setShown(find, false);
            setShown(down, false);
        } else {
            setEnabledState(play, false);
            setShown(note, true);
            if (LinkChek->isChecked()) { // otherwise the check box has hidden the links
                setShown(find, true);
                setShown(down, true);
            }
        }
    }
}

void TForm1::FormClose(QObject* /*Sender*/) {
    FindGamesTimer->setEnabled(false);
}

// --- row look, links, settings ----------------------------------------------

void TForm1::LinkChekClick(QObject* /*Sender*/) {
    const bool linksOn = LinkChek->isChecked();
    for (int n = 1; n <= GameCount; ++n) {
        // An enabled play button stands for a game found at the last poll.
        const bool shown = linksOn && !rowControl<TBitBtn>("PlayBut", n)->isEnabled();
        setShown(rowControl<TLabel>("FindPC", n), shown);
        setShown(rowControl<TLabel>("DownLink", n), shown);
    }
}

void TForm1::FindPC1MouseMove(QObject* Sender, Qt::KeyboardModifiers, int, int) {
    auto* link = static_cast<TLabel*>(Sender);
    link->setFontColor(red);
    link->setFontStyle(/*bold*/ true, /*underline*/ false);
}

void TForm1::FindPC1MouseLeave(QObject* Sender) {
    auto* link = static_cast<TLabel*>(Sender);
    link->setFontColor(navy);
    link->setFontStyle(false, false);
}

void TForm1::DownLink1MouseMove(QObject* Sender, Qt::KeyboardModifiers, int, int) {
    static_cast<TLabel*>(Sender)->setFontStyle(false, true); // underlined, not bold
}

void TForm1::DownLink1MouseLeave(QObject* Sender) {
    auto* link = static_cast<TLabel*>(Sender);
    link->setFontColor(black);
    link->setFontStyle(true, false);
}

void TForm1::OptButClick(QObject* /*Sender*/) {
    if (m_settings)
        m_settings->ShowModal(); // polling goes on meanwhile
}

// --- row commands -----------------------------------------------------------

void TForm1::PlayBut1Click(QObject* Sender) {
    // A double click, or a second click while the script is being handed
    // over, is one intent: it would start a second DOSBox on the same game
    // folder.
    auto start = m_starts.begin(Sender);
    if (!start)
        return;
    const int n = tagOf(Sender);
    const QWidget* owner = static_cast<QWidget*>(Sender)->window();
    const auto ownerHandle = static_cast<platform::WindowHandle>(owner->winId());
    // The play waits for other launchers' plays of this program folder and
    // for the system to take the script: off the GUI thread, the windows
    // painting meanwhile.
    std::optional<std::string> message;
    runWhileWindowsWait([&] { message = playGame(m_layout, n, ownerHandle); });
    if (message) {
        MessageBox::show(*message);
        return;
    }
    // The hand-over is over. On every other way out (a message, an error)
    // nothing was started.
    start->scriptTaken();
}

void TForm1::FindPC1Click(QObject* Sender) {
    const int n = tagOf(Sender);
    FindGamesTimer->setEnabled(false);
    setHint(Caption());
    // Whatever happens, the caption goes back and polling resumes before an
    // error of the find is shown: the launcher keeps following the disk.
    // Neither step throws: a timer the system cannot supply is shown in the
    // error box here, after the caption is back, and polling stays stopped
    // until a later resume starts it.
    const auto restore = qScopeGuard([this] {
        setCaption(Hint());
        runHandler([this] { FindGamesTimer->setEnabled(true); });
    });
    FindThroughWindow window(*this);
    findOnPc(m_layout, n, window);
}

void TForm1::DownLink1Click(QObject* Sender) {
    const DownloadAction action = downloadAction(tagOf(Sender));
    if (action.message)
        MessageBox::show(*action.message);
    QDesktopServices::openUrl(QUrl(QString::fromStdString(action.url)));
}

} // namespace kx::ui
