// The play buttons' guard against a second start of one intent, where the
// system takes the start script later than the hand-over's call returns, or
// the click ends without a start.

#include "UiFixture.h"

#include "ui/StartGuard.h"

#include <QTest>

#include <thread>

using namespace kx::test;
using kx::ui::StartGuard;

class StartGuardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Past the interval the button is still held back while its script is
    // being handed over, and within the interval after the take (told from
    // another thread), when clicks held back during the hand-over arrive;
    // then it starts again. Another button is never held back by it.
    void heldUntilTakenFromAnotherThread() {
        const DoubleClickInterval interval(100);
        StartGuard guard;
        QObject play1, play2;
        auto start = guard.begin(&play1);
        QVERIFY(start);
        QTest::qWait(300);
        QVERIFY(!guard.begin(&play1));
        QVERIFY(guard.begin(&play2));

        std::thread([taken = std::move(*start)]() mutable { taken.scriptTaken(); }).join();
        QVERIFY(!guard.begin(&play1));
        QTest::qWait(200);
        QVERIFY(guard.begin(&play1));
    }

    // A click that ends without handing a script over (a message, an error
    // box the player closes) started nothing: the next click starts, also
    // within the interval. One that handed it over holds the interval.
    void aClickWithoutAStartHoldsNothingBack() {
        const DoubleClickInterval interval(60 * 1000);
        StartGuard guard;
        QObject play;
        guard.begin(&play).reset();
        auto start = guard.begin(&play);
        QVERIFY(start);
        start->scriptTaken();
        start.reset();
        QVERIFY(!guard.begin(&play));
    }
};

QTEST_MAIN(StartGuardTest)
#include "StartGuardTest.moc"
