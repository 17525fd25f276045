#pragma once

#include "engine/runreport.h"

#include <QSaveFile>
#include <functional>
#include <map>
#include <mutex>

namespace ornivex::app {

// The report of a command-line run, written while the run goes on: each row as its line ends, in the
// order of the line numbers (a parallel run ends lines out of order, so the few rows that came early
// wait for the ones before them). The rows go to a temporary file beside the report, which takes the
// report's name only when the run has ended; without that the temporary file is removed.
class ReportStream {
public:
    // lastLine: the number of lines; skipped(n): whether line n ends without a row (a blank line).
    ReportStream(qsizetype lastLine, std::function<bool(qsizetype)> skipped);

    // Creates the temporary file and writes the header; on failure returns false and sets error.
    bool open(const QString& path, QString& error);
    // Takes the row of a line from any thread. Never throws: a row that cannot be made or held for lack
    // of memory is written at once in a short form that keeps the line's number and outcome.
    void add(const engine::LineRecord& record) noexcept;
    // Writes what is still waiting and moves the file into place; on failure returns false and sets error.
    bool commit(QString& error);

private:
    void write(const char* data, qsizetype size);
    void writeShortRow(const engine::LineRecord& record);
    void writeReady();

    const qsizetype m_lastLine;
    const std::function<bool(qsizetype)> m_skipped;
    std::mutex m_mutex;
    QSaveFile m_file;
    qsizetype m_next = 1; // the line whose row comes next
    std::map<qsizetype, QByteArray> m_waiting;
    bool m_writeFailed = false;
};

} // namespace ornivex::app
