#pragma once

#include "engine/runhost.h"

#include <QObject>
#include <atomic>

namespace ornivex::bench {

// A run host that behaves like the window's: every report is handed over to the main thread's event
// loop without waiting, the Error Log line with waiting. It counts what crosses over, so the cost of
// the UI side of a run shows in the benchmark, and it ends the event loop on runFinished().
class QueuedHost final : public QObject, public engine::RunHost {
public:
    // handOver false: reports are counted on the run's threads and go nowhere, which shows by
    // comparison what handing them over costs.
    explicit QueuedHost(bool handOver) : m_handOver(handOver) {}

    void runStarted() override;
    void startStatusTimer() override;
    void startReport(const QString& line) override;
    void redirectReport(const QString& newAddress) override;
    void progressReport(int percent) override;
    void appendErrorLog(const QString& line) override;
    void showErrorBox(const QString& text) override;
    void runFinished(quint32 elapsedMs) override;

    qint64 reports() const { return m_reports.load(); }
    qint64 errors() const { return m_errors; }
    quint32 elapsedMs() const { return m_elapsedMs; }

private:
    void post();

    const bool m_handOver;
    std::atomic<qint64> m_reports{0};
    std::atomic<qint64> m_errors{0};
    quint32 m_elapsedMs = 0;
};

} // namespace ornivex::bench
