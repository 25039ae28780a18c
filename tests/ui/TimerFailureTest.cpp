// The system cannot supply the polling timer, at each place the timer is
// started: when polling starts, when it resumes after a find, and when the
// first poll changes the interval. Each time the error box says so, polling
// stays stopped until a later resume starts it, and the window stays usable.

#include "UiFixture.h"

#include "ui/Unit1.h"
#include "ui/Vcl.h"

#include <QTest>

#include <utility>

using namespace kx;
using namespace kx::test;
using kx::ui::TForm1;
using kx::ui::TTimer;

namespace {

const QString mainCaption = QStringLiteral("KX Launcher 0.1b");
const QString noTimer = QStringLiteral("error: Not enough timers available.");

// The system's timers as a test gives them while it lives: supply answers
// each start of a timer (TTimer::setSupply).
class TimerSupply {
public:
    explicit TimerSupply(TTimer::Supply supply) { TTimer::setSupply(std::move(supply)); }
    ~TimerSupply() { TTimer::setSupply({}); }
    TimerSupply(const TimerSupply&) = delete;
    TimerSupply& operator=(const TimerSupply&) = delete;
};

bool noTimerLeft(const TTimer&) {
    return false;
}

// A game copied in from elsewhere by the find command, answered in the
// dialog; once polling runs, its row shows it present.
struct FindableGame {
    SourceFolder source;
    fs::path program = source.put("SCIDHUV.EXE");
};

// Polling runs again: the row of a game on disk follows at a poll.
bool pollingFollowsTheDisk(const TForm1& form, int present) {
    return form.FindGamesTimer->isActive() &&
           QTest::qWaitFor([&] { return control(form, "PlayBut", present)->isEnabled(); }, 2500);
}

// A find that copies game 1 in resumes polling: no box, and the rows of the
// games on disk, game 1 and game 2 (installed before), follow at a poll.
bool aFindResumesPolling(TForm1& form, Recorder& recorder) {
    FindableGame game;
    const QStringList before = recorder.events;
    recorder.dialogAnswers = {path(game.program)};
    click(control(form, "FindPC", 1));
    return recorder.events == before && pollingFollowsTheDisk(form, 1) &&
           control(form, "PlayBut", 2)->isEnabled();
}

} // namespace

class TimerFailureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The window shows, without polling; a find starts it.
    void noTimerWhenPollingStarts() {
        LauncherFolder folder;
        folder.install(2);
        Recorder recorder;
        TForm1 form(folder.layout());
        {
            const TimerSupply none(noTimerLeft);
            QVERIFY(shownAndExposed(form));
        }

        QCOMPARE(recorder.events, QStringList{noTimer});
        QVERIFY(form.isVisible());
        QVERIFY(!form.FindGamesTimer->isActive());
        QTest::qWait(300);
        QVERIFY(!control(form, "PlayBut", 2)->isEnabled()); // no poll has run

        QVERIFY(aFindResumesPolling(form, recorder));
    }

    // The find's copy is done and the caption back when the error shows;
    // the rows stand still until a later find resumes polling.
    void noTimerWhenPollingResumesAfterAFind() {
        LauncherFolder folder;
        FindableGame game;
        Recorder recorder;
        TForm1 form(folder.layout());
        QVERIFY(shownAndExposed(form));
        QTRY_COMPARE(form.FindGamesTimer->interval(), 1000);
        QString captionAtError;
        recorder.onError = [&](const QString&) { captionAtError = form.windowTitle(); };
        recorder.dialogAnswers = {path(game.program)};
        {
            const TimerSupply none(noTimerLeft);
            click(control(form, "FindPC", 1));
        }

        QCOMPARE(recorder.events, QStringList{noTimer});
        QCOMPARE(captionAtError, mainCaption);
        QCOMPARE(form.windowTitle(), mainCaption);
        QVERIFY(fs::exists(folder.marker(1)));
        QVERIFY(!form.FindGamesTimer->isActive());
        QTest::qWait(1500);
        QVERIFY(!control(form, "PlayBut", 1)->isEnabled()); // polling stays stopped

        recorder.dialogAnswers = {std::nullopt};
        click(control(form, "FindPC", 2));
        QCOMPARE(recorder.events,
                 QStringList({noTimer, QStringLiteral("message: Нужно выбрать START.COM")}));
        QVERIFY(pollingFollowsTheDisk(form, 1));
    }

    // A find that fails and a resume that fails: the caption is back, the
    // resume's error shows as it fails, then the find's own.
    void noTimerAfterAFailedFind() {
        LauncherFolder folder;
        fs::remove_all(folder.root() / "data");
        Recorder recorder;
        TForm1 form(folder.layout());
        QVERIFY(shownAndExposed(form));
        QTRY_COMPARE(form.FindGamesTimer->interval(), 1000);
        QStringList captionsAtErrors;
        recorder.onError = [&](const QString&) { captionsAtErrors << form.windowTitle(); };
        {
            const TimerSupply none(noTimerLeft);
            click(control(form, "FindPC", 2));
        }

        QCOMPARE(recorder.events,
                 QStringList({noTimer, QStringLiteral("error: Invalid filename.\n") +
                                           path(folder.gameFolder(2)) + u'.'}));
        QCOMPARE(captionsAtErrors, QStringList({mainCaption, mainCaption}));
        QVERIFY(!form.FindGamesTimer->isActive());
        QVERIFY(form.isVisible());
    }

    // The first poll stops at its first step, the interval's change: the rows
    // keep the state before the first poll until a find resumes polling.
    void noTimerWhenTheFirstPollChangesTheInterval() {
        LauncherFolder folder;
        folder.install(2);
        Recorder recorder;
        TForm1 form(folder.layout());
        int starts = 0;
        {
            const TimerSupply onlyTheFirst([&starts](const TTimer&) { return ++starts == 1; });
            QVERIFY(shownAndExposed(form));
            QTRY_COMPARE(recorder.events, QStringList{noTimer});
        }

        QCOMPARE(starts, 2);
        QVERIFY(!form.FindGamesTimer->isActive());
        QCOMPARE(form.FindGamesTimer->interval(), 1000);
        QTest::qWait(300);
        QVERIFY(!control(form, "PlayBut", 2)->isEnabled());
        QVERIFY(control(form, "NotFind", 2)->isHidden());

        QVERIFY(aFindResumesPolling(form, recorder));
    }
};

QTEST_MAIN(TimerFailureTest)
#include "TimerFailureTest.moc"
