/*
 * Keeps a schedule as a flag and a repeating QTimer whose interval is the time between runs.
 * hold() stops the countdown but leaves the flag set, which is how runEnded() knows to start a
 * full interval again; cancel() clears both.
 */
#include "app/scheduler.h"

#include <QTimer>
#include <algorithm>
#include <limits>

namespace ornivex::app {

Scheduler::Scheduler(int secondMs, QObject* parent)
    : QObject(parent), m_secondMs(secondMs > 0 ? secondMs : 1000), m_timer(new QTimer(this)) {
    m_timer->setObjectName(QStringLiteral("TimerSchedule"));
    m_timer->setInterval(60 * m_secondMs);
    // A scheduled run never comes before its interval is over.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &Scheduler::due);
}

int Scheduler::maxSeconds(int secondMs) {
    return std::numeric_limits<int>::max() / std::max(1, secondMs);
}

qint64 Scheduler::intervalSeconds() const {
    return m_timer->interval() / m_secondMs;
}

void Scheduler::confirm(qint64 seconds, bool startNow) {
    if (seconds == 0) {
        cancel();
        return;
    }
    // With 1000 ms to a second the cut is at 2147483 seconds, so the product below still fits an
    // int.
    const qint64 kept = std::clamp<qint64>(seconds, 1, maxSeconds());
    setActive(true);
    // Setting the interval of a running QTimer restarts its countdown, hence the test.
    if (m_timer->interval() != int(kept * m_secondMs))
        m_timer->setInterval(int(kept * m_secondMs));
    if (startNow)
        emit due();
    if (!m_timer->isActive())
        m_timer->start();
}

void Scheduler::cancel() {
    setActive(false);
    m_timer->stop();
}

void Scheduler::hold() {
    m_timer->stop();
}

void Scheduler::runEnded() {
    if (m_active && !m_timer->isActive())
        m_timer->start();
}

void Scheduler::setActive(bool active) {
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged(active);
}

} // namespace ornivex::app
