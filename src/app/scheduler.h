#pragma once

#include <QObject>

class QTimer;

namespace ornivex::app {

// The schedule: whether one is set, and the timer that says when the next run is due. It knows nothing
// of runs: its owner starts one when it is due, holds the timer while a run goes on and re-arms it when
// the run ends, so that the next run comes one interval after the end of the last.
class Scheduler final : public QObject {
    Q_OBJECT

public:
    // secondMs: one second of the interval (tests shorten it). The interval starts at 60 seconds.
    explicit Scheduler(int secondMs = 1000, QObject* parent = nullptr);

    // The largest interval in seconds that the timer can hold.
    static int maxSeconds(int secondMs);
    int maxSeconds() const { return maxSeconds(m_secondMs); }

    bool active() const { return m_active; }
    qint64 intervalSeconds() const;

    // "OK" with an interval: 0 ends the schedule; any other value sets it (cut to what the timer holds).
    // The same interval leaves a running countdown alone, another one restarts it. With startNow a run is
    // due at once, before the countdown starts.
    void confirm(qint64 seconds, bool startNow);
    // Ends the schedule.
    void cancel();
    // A run is starting: the countdown waits for its end.
    void hold();
    // A run ended: while a schedule is set and no countdown runs, the next interval starts now.
    void runEnded();

signals:
    // The schedule was set or ended.
    void activeChanged(bool active);
    // The interval is over (or "Start Now"); the owner decides whether a run starts.
    void due();

private:
    void setActive(bool active);

    int m_secondMs;
    bool m_active = false;
    QTimer* m_timer;
};

} // namespace ornivex::app
