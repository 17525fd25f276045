#pragma once

// A run host for tests: records every report and hands nothing to any UI thread; runFinished()
// can be waited for.

#include "engine/runhost.h"

#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace ornivex::test {

class RecordingHost : public engine::RunHost {
public:
    void runStarted() override { add(m_started); }
    void lineFinished(const engine::LineRecord&) override { add(m_linesFinished); }
    void startStatusTimer() override { add(m_statusTimers); }
    void startReport(const QString& line) override { add(m_startReports, line); }
    void redirectReport(const QString& address) override { add(m_redirects, address); }
    void progressReport(int percent) override { add(m_progress, QString::number(percent)); }
    void appendErrorLog(const QString& line) override { add(m_errorLog, line); }
    void runNotice(const QString& text) override { add(m_notices, text); }
    void showErrorBox(const QString& text) override { add(m_errorBoxes, text); }
    void runFinished(quint32 elapsedMs) override {
        std::lock_guard lock(m_mutex);
        ++m_finished;
        m_elapsedMs = elapsedMs;
        m_cv.notify_all();
    }

    // Waits for the completion step; false after the time-out.
    bool waitFinished(std::chrono::seconds timeout = std::chrono::seconds(60)) {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, timeout, [this] { return m_finished > 0; });
    }

    // Waits until the condition holds, looking again after every hand-over of the run; false after the
    // time-out. The condition may call the getters below.
    template <typename Condition>
    bool waitUntil(Condition condition, std::chrono::seconds timeout = std::chrono::seconds(60)) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        std::unique_lock lock(m_mutex);
        while (true) {
            const quint64 seen = m_events;
            lock.unlock();
            if (condition())
                return true;
            lock.lock();
            if (!m_cv.wait_until(lock, until, [&] { return m_events != seen; }))
                return false;
        }
    }

    // Forgets everything recorded, for the next run.
    void reset() {
        std::lock_guard lock(m_mutex);
        m_started = m_statusTimers = m_finished = m_linesFinished = 0;
        m_startReports.clear();
        m_redirects.clear();
        m_progress.clear();
        m_errorLog.clear();
        m_notices.clear();
        m_errorBoxes.clear();
    }

    int finishedCount() const { return get(m_finished); }
    int startedCount() const { return get(m_started); }
    int linesFinishedCount() const { return get(m_linesFinished); }
    int statusTimerCount() const { return get(m_statusTimers); }
    QStringList startReports() const { return get(m_startReports); }
    QStringList redirects() const { return get(m_redirects); }
    QStringList progress() const { return get(m_progress); }
    QStringList errorLog() const { return get(m_errorLog); }
    QStringList notices() const { return get(m_notices); }
    QStringList errorBoxes() const { return get(m_errorBoxes); }

private:
    void add(int& counter) {
        std::lock_guard lock(m_mutex);
        ++counter;
        ++m_events;
        m_cv.notify_all();
    }
    void add(QStringList& list, const QString& text) {
        std::lock_guard lock(m_mutex);
        list.append(text);
        ++m_events;
        m_cv.notify_all();
    }
    template <typename T> T get(const T& value) const {
        std::lock_guard lock(m_mutex);
        return value;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_started = 0, m_statusTimers = 0, m_finished = 0, m_linesFinished = 0;
    quint64 m_events = 0; // hand-overs so far, for waitUntil
    quint32 m_elapsedMs = 0;
    QStringList m_startReports, m_redirects, m_progress, m_errorLog, m_notices, m_errorBoxes;
};

} // namespace ornivex::test
