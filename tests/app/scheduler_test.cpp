// The schedule without a window: when a run is due, and the session's hold while a run goes on.

#include "app/scheduler.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ornivex::app;

namespace {

QTimer* TimerOf(Scheduler& s) {
    return s.findChild<QTimer*>(QStringLiteral("TimerSchedule"));
}

} // namespace

TEST(Scheduler, ConfirmCancelAndTheIntervalTheTimerCanHold) {
    Scheduler s(10);
    QSignalSpy active(&s, &Scheduler::activeChanged);
    QSignalSpy due(&s, &Scheduler::due);
    EXPECT_EQ(s.intervalSeconds(), 60);
    EXPECT_EQ(Scheduler::maxSeconds(1000), 2147483);
    EXPECT_FALSE(s.active());

    const struct {
        qint64 seconds;
        bool active;
        qint64 interval;
    } cases[] = {
        {5, true, 5},
        {0, false, 5},                           // 0 ends it, the interval stays
        {-3, true, 1},                           // cut to what the timer holds
        {qint64(1) << 40, true, s.maxSeconds()}, // likewise
    };
    for (const auto& c : cases) {
        s.confirm(c.seconds, false);
        EXPECT_EQ(s.active(), c.active) << c.seconds;
        EXPECT_EQ(s.intervalSeconds(), c.interval) << c.seconds;
        EXPECT_EQ(TimerOf(s)->isActive(), c.active) << c.seconds;
    }
    s.cancel();
    EXPECT_FALSE(TimerOf(s)->isActive());
    EXPECT_EQ(active.count(), 4); // on, off, on, off
    EXPECT_EQ(due.count(), 0);
}

TEST(Scheduler, TheSameIntervalLeavesTheCountdownAloneAndStartNowIsDueAtOnce) {
    Scheduler s(10);
    QSignalSpy due(&s, &Scheduler::due);
    s.confirm(30, false);
    QTest::qWait(150);
    const int left = TimerOf(s)->remainingTime();
    s.confirm(30, false);
    EXPECT_LE(TimerOf(s)->remainingTime(), left);
    s.confirm(40, false); // another interval starts over
    EXPECT_GT(TimerOf(s)->remainingTime(), left);

    // Start Now: due before the countdown starts, which the owner may hold for its run.
    s.cancel();
    QObject::connect(&s, &Scheduler::due, &s, [&] { s.hold(); });
    s.confirm(40, true);
    EXPECT_EQ(due.count(), 1);
    EXPECT_TRUE(TimerOf(s)->isActive()); // the countdown goes on during the run it started
}

TEST(Scheduler, AHeldCountdownStartsAgainWhenTheRunEndsWhileTheScheduleIsSet) {
    Scheduler s(10);
    QSignalSpy due(&s, &Scheduler::due);
    s.confirm(2, false);
    ASSERT_TRUE(due.wait(30000));
    s.hold();
    EXPECT_FALSE(TimerOf(s)->isActive());
    s.runEnded();
    EXPECT_TRUE(TimerOf(s)->isActive());
    s.cancel();
    s.runEnded(); // no schedule: nothing is armed
    EXPECT_FALSE(TimerOf(s)->isActive());
}
