#pragma once

#include "app/compactlist.h"
#include "app/reportstream.h"
#include "app/terminalprogress.h"
#include "engine/runhost.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>

namespace ornivex::app {

// The host of a command-line run: it prints each finished line (escaped for the terminal), hands its
// row to the report and counts it, so that the output, the report and the summary are made of the same
// lines. Nothing waits for anyone. A line that memory ran short for still gets its output line (a short
// one), its row and its count; a line that ended without reaching the host at all is made up for by
// finishMissing().
class CommandLineHost final : public engine::RunHost {
public:
    CommandLineHost(const CompactList& list, std::FILE* err, ReportStream* report);

    void runStarted() override {}
    void startStatusTimer() override {}
    void startReport(const QString&) override {}
    void redirectReport(const QString&) override {}
    void progressReport(int) override {}
    void appendErrorLog(const QString&) override {}
    void showErrorBox(const QString&) override {}
    // Said on standard error, among the lines.
    void runNotice(const QString& text) override;
    void lineFinished(const engine::LineRecord& record) override;
    void runFinished(quint32 elapsedMs) override;

    quint32 waitFinished();
    // Every line that is not blank and left no record: failed (or stopped, after a stop request).
    void finishMissing(bool stopRequested);

    qint64 downloaded() const { return m_downloaded; } // resumed ones among them
    qint64 unchanged() const { return m_unchanged; }
    qint64 failed() const { return m_failed; }
    qint64 stopped() const { return m_stopped; }
    // Lines go above the live progress line of a terminal, when there is one.
    void setProgress(TerminalProgress* progress) { m_progress = progress; }
    // Quiet: only a failed line is printed (still counted and reported like every other).
    void setQuiet(bool quiet) { m_quiet = quiet; }

private:
    void print(const engine::LineRecord& record) noexcept;

    const CompactList& m_list;
    std::FILE* m_err;
    ReportStream* m_report;
    TerminalProgress* m_progress = nullptr;
    bool m_quiet = false;
    std::unique_ptr<std::atomic<bool>[]> m_seen; // by line index
    std::atomic<qint64> m_downloaded{0}, m_unchanged{0}, m_failed{0}, m_stopped{0};

    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    quint32 m_elapsedMs = 0;
};

// Writes the bytes and flushes them; a stream that can no longer be written (a reader that went away)
// silently drops them.
void WriteOut(std::FILE* to, const QByteArray& bytes);

} // namespace ornivex::app
