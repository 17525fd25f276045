// The scheduler window and TimerSchedule: Off, Waiting, Running and Held, on a short second.

#include "formfixture.h"
#include "ui/formschedule.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <atomic>
#include <limits>
#include <mutex>
#include <vector>

namespace ornivex::test {
namespace {

constexpr int kSecondMs = 10; // one scheduler "second" in these tests

class ScheduleTest : public FormFixture {
protected:
    ScheduleTest() {
        // Each run fetches one file; the server notes when each request came and can hold it.
        server.route("/file", [this](const Request&, Connection& c) {
            {
                std::lock_guard lock(m_mutex);
                m_requestTimes.push_back(m_clock.elapsed());
            }
            while (hold && !c.peerClosed())
                c.sleepMs(5);
            c.respond("HTTP/1.1 200 OK", "data");
        });
        m_clock.start();
    }
    ~ScheduleTest() override { hold = false; }

    void startScheduledForm() {
        startForm(kSecondMs);
        prepareRun({qs(server.url("/file"))}, false);
    }

    // Opens "Scheduler..." and lets the user act on the window while it is open.
    void useScheduler(const std::function<void(QDialog&)>& act) {
        desktop.onModal = act;
        action("Scheduler1")->trigger();
        desktop.onModal = nullptr;
    }
    // "OK" with an interval in seconds, "Start Now" as given.
    void confirm(const QString& seconds, bool startNow = false) {
        useScheduler([&](QDialog& d) {
            auto* spin = d.findChild<QSpinBox*>(QStringLiteral("SpinEdit1"));
            auto* text = spin->findChild<QLineEdit*>();
            text->selectAll();
            text->del();
            QTest::keyClicks(text, seconds);
            d.findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(startNow);
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        });
    }

    QTimer* timer() { return widget<QTimer>("TimerSchedule"); }
    int requests() {
        std::lock_guard lock(m_mutex);
        return int(m_requestTimes.size());
    }
    qint64 requestTime(int i) {
        std::lock_guard lock(m_mutex);
        return m_requestTimes.at(i);
    }

    std::atomic<bool> hold{false};
    QElapsedTimer m_clock;

private:
    std::mutex m_mutex;
    std::vector<qint64> m_requestTimes;
};

TEST_F(ScheduleTest, TheWindowShowsTheIntervalAndTheRangeTheTimerCanHold) {
    startScheduledForm();
    int shown = -1, maximum = -1, minimum = -1;
    QString second;
    bool startNow = true;
    useScheduler([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Scheduler"));
        auto* spin = d.findChild<QSpinBox*>(QStringLiteral("SpinEdit1"));
        shown = spin->value();
        minimum = spin->minimum();
        maximum = spin->maximum();
        second = d.findChild<QPushButton*>(QStringLiteral("Button2"))->text();
        startNow = d.findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->isChecked();
    });
    EXPECT_EQ(shown, 60);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, std::numeric_limits<int>::max() / kSecondMs);
    EXPECT_EQ(app::Scheduler::maxSeconds(1000), 2147483);
    EXPECT_EQ(second, QStringLiteral("Cancel"));
    EXPECT_FALSE(startNow);
    // Closed with its close box: nothing changed.
    EXPECT_FALSE(form().session().scheduler().active());
    EXPECT_FALSE(timer()->isActive());
}

TEST_F(ScheduleTest, RunsRepeatOneIntervalAfterTheEndOfThePreviousRun) {
    startScheduledForm();
    hold = true;
    const qint64 confirmed = m_clock.elapsed(); // the countdown starts after this
    confirm(QStringLiteral("20"));              // 200 ms
    EXPECT_TRUE(form().session().scheduler().active());
    EXPECT_TRUE(timer()->isActive());
    EXPECT_EQ(timer()->interval(), 20 * kSecondMs);
    EXPECT_EQ(requests(), 0);

    // Waiting -> Running: the tick stops the timer and clicks the start button.
    ASSERT_TRUE(waitFor([&] { return requests() == 1; }));
    EXPECT_GE(requestTime(0) - confirmed, 20 * kSecondMs - 5);
    EXPECT_TRUE(form().session().run().going());
    EXPECT_FALSE(timer()->isActive());

    // Running -> Waiting at the run's end; the next run comes one interval after it. The run lasts most
    // of an interval, so that one counted from the tick would end soon after the run.
    QTest::qWait(150);
    const qint64 released = m_clock.elapsed(); // the run ends after this
    hold = false;
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_TRUE(timer()->isActive());
    ASSERT_TRUE(waitFor([&] { return requests() == 2; }));
    EXPECT_GE(requestTime(1) - released, 20 * kSecondMs - 5);
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(desktop.beeps, 2);
}

TEST_F(ScheduleTest, StartNowDuringARunStartsNoSecondRunAndTheTimerCountsFromOk) {
    startScheduledForm();
    hold = true;
    QTest::mouseClick(startButton(), Qt::LeftButton); // a run started by hand
    ASSERT_TRUE(waitFor([&] { return requests() == 1; }));

    confirm(QStringLiteral("15"), true);
    EXPECT_TRUE(form().session().scheduler().active());
    EXPECT_TRUE(timer()->isActive());
    EXPECT_EQ(startButton()->text(), QStringLiteral("STOP"));

    // Ticks during the run do nothing; the timer keeps running.
    QSignalSpy ticks(timer(), &QTimer::timeout);
    ASSERT_TRUE(waitFor([&] { return ticks.count() >= 2; }));
    EXPECT_EQ(requests(), 1);
    EXPECT_TRUE(form().session().run().going());
    EXPECT_TRUE(timer()->isActive());

    hold = false;
    ASSERT_TRUE(waitForRunEnd());
    ASSERT_TRUE(waitFor([&] { return requests() == 2; }));
    ASSERT_TRUE(waitForRunEnd());
}

TEST_F(ScheduleTest, StartNowWhenIdleRunsAtOnceWithTheTimerRunning) {
    startScheduledForm();
    hold = true;
    confirm(QStringLiteral("1000"), true); // 10 s: no tick during this test
    EXPECT_TRUE(form().session().run().going());
    EXPECT_TRUE(timer()->isActive());
    ASSERT_TRUE(waitFor([&] { return requests() == 1; }));
    hold = false;
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_TRUE(timer()->isActive());
}

TEST_F(ScheduleTest, ARefusedStartHoldsTheScheduleUntilOkOrStop) {
    startScheduledForm();
    folderField()->setText(saveDir.file(QStringLiteral("missing")));
    confirm(QStringLiteral("5"));
    // The tick stopped the timer and the start was refused: Held.
    ASSERT_TRUE(waitFor([&] { return !desktop.messages().empty(); }));
    EXPECT_EQ(desktop.messages()[0].caption, QStringLiteral("WARNING"));
    EXPECT_TRUE(form().session().scheduler().active());
    EXPECT_FALSE(form().session().run().going());
    // Once whatever the refused start posted has run, the timer is still stopped: no tick comes to refuse
    // again.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(timer()->isActive());
    EXPECT_EQ(desktop.messages().size(), 1u);

    // The window still offers "STOP" and shows the interval; "OK" leaves Held for Waiting.
    folderField()->setText(saveDir.path());
    int shown = 0;
    QString second;
    useScheduler([&](QDialog& d) {
        shown = d.findChild<QSpinBox*>(QStringLiteral("SpinEdit1"))->value();
        second = d.findChild<QPushButton*>(QStringLiteral("Button2"))->text();
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    EXPECT_EQ(shown, 5);
    EXPECT_EQ(second, QStringLiteral("STOP"));
    EXPECT_TRUE(timer()->isActive());
    ASSERT_TRUE(waitFor([&] { return requests() == 1; }));
    ASSERT_TRUE(waitForRunEnd());

    useScheduler([&](QDialog& d) {
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
    });
    EXPECT_FALSE(form().session().scheduler().active());
    EXPECT_FALSE(timer()->isActive());
}

TEST_F(ScheduleTest, StopEndsTheScheduleButNotTheRunAndZeroKeepsTheInterval) {
    startScheduledForm();
    hold = true;
    confirm(QStringLiteral("3"));
    ASSERT_TRUE(waitFor([&] { return form().session().run().going(); }));

    useScheduler([&](QDialog& d) {
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton); // "STOP"
    });
    EXPECT_FALSE(form().session().scheduler().active());
    EXPECT_TRUE(form().session().run().going());
    hold = false;
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_FALSE(timer()->isActive()); // no re-arming after the run

    confirm(QStringLiteral("7"));
    EXPECT_TRUE(timer()->isActive());
    confirm(QStringLiteral("0"));
    EXPECT_FALSE(form().session().scheduler().active());
    EXPECT_FALSE(timer()->isActive());
    EXPECT_EQ(timer()->interval(), 7 * kSecondMs);

    // Text that is no whole number counts as 0.
    confirm(QStringLiteral("7"));
    confirm(QString());
    EXPECT_FALSE(form().session().scheduler().active());
}

TEST_F(ScheduleTest, TheSecondButtonFollowsTheScheduleWhileTheWindowIsOpen) {
    startScheduledForm();
    QStringList captions;
    useScheduler([&](QDialog& d) {
        auto* second = d.findChild<QPushButton*>(QStringLiteral("Button2"));
        captions << second->text();
        form().session().scheduler().confirm(1000, false);
        EXPECT_TRUE(waitFor([&] { return second->text() == QStringLiteral("STOP"); }));
        captions << second->text();
        form().session().scheduler().cancel();
        EXPECT_TRUE(waitFor([&] { return second->text() == QStringLiteral("Cancel"); }));
        captions << second->text();
    });
    EXPECT_EQ(captions,
              QStringList({QStringLiteral("Cancel"), QStringLiteral("STOP"), QStringLiteral("Cancel")}));
}

TEST_F(ScheduleTest, TheSameIntervalLeavesARunningCountdownAloneAndAnotherRestartsIt) {
    startScheduledForm();
    confirm(QStringLiteral("1000"));
    QTest::qWait(50);
    const int before = timer()->remainingTime();
    confirm(QStringLiteral("1000"));
    EXPECT_LE(timer()->remainingTime(), before);
    confirm(QStringLiteral("2000"));
    EXPECT_GT(timer()->remainingTime(), 1000 * kSecondMs);
    confirm(QStringLiteral("0"));
}

} // namespace
} // namespace ornivex::test
