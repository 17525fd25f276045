/*
 * Brings CSV rows that arrive in any order into line order and writes them through a QSaveFile. A
 * successful open must come before the first add, since it takes no lock, and commit ends the
 * work. Between them, m_next is the line whose turn it is and m_waiting holds the rows that came
 * early. add and commit take the mutex, and the private writers count on their caller holding it.
 */
#include "app/reportstream.h"

#include <cstdio>

namespace ornivex::app {

using engine::LineRecord;
using engine::RunReport;

ReportStream::ReportStream(qsizetype lastLine, std::function<bool(qsizetype)> skipped)
    : m_lastLine(lastLine), m_skipped(std::move(skipped)) {
}

bool ReportStream::open(const QString& path, QString& error) {
    m_file.setFileName(path);
    // Unbuffered: a row goes straight to the file, so writing it needs no memory the run may lack.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        error = QStringLiteral("Cannot write %1: %2").arg(path, m_file.errorString());
        return false;
    }
    const QByteArray header = RunReport::csvHeader();
    write(header.constData(), header.size());
    return !m_writeFailed || (error = QStringLiteral("Cannot write %1").arg(path), false);
}

void ReportStream::write(const char* data, qsizetype size) {
    // The first failure sticks: later rows are dropped and commit refuses the file.
    if (!m_writeFailed && m_file.write(data, size) != size)
        m_writeFailed = true;
}

void ReportStream::writeShortRow(const LineRecord& r) {
    // A stack buffer, because this runs when memory for a normal row may be lacking.
    char row[256];
    const int n =
        std::snprintf(row, sizeof row, "%lld,,,%s,%ld,%lld,%.3f,%d,Out of memory while writing this row,\r\n",
                      static_cast<long long>(r.lineNumber), engine::OutcomeText(r.outcome), r.status,
                      static_cast<long long>(r.bytes), r.seconds, r.attempts);
    // snprintf returns the length the full text needs, so a longer row is cut to the 255
    // characters that fit.
    write(row, std::min<qsizetype>(n, qsizetype(sizeof row) - 1));
}

void ReportStream::writeReady() {
    while (true) {
        if (const auto it = m_waiting.find(m_next); it != m_waiting.end()) {
            write(it->second.constData(), it->second.size());
            m_waiting.erase(it);
        } else if (m_next > m_lastLine || !m_skipped(m_next)) {
            return;
        }
        ++m_next;
    }
}

void ReportStream::add(const LineRecord& record) noexcept {
    std::lock_guard lock(m_mutex);
    try {
        QByteArray row = RunReport::csvRow(record);
        if (record.lineNumber == m_next) {
            write(row.constData(), row.size());
            ++m_next;
        } else {
            m_waiting.emplace(record.lineNumber, std::move(row));
        }
        writeReady();
    } catch (...) {
        writeShortRow(record);
    }
}

bool ReportStream::commit(QString& error) {
    std::lock_guard lock(m_mutex);
    // Rows of lines after one that left no row at all; their order is kept.
    for (const auto& [line, row] : m_waiting)
        write(row.constData(), row.size());
    m_waiting.clear();
    if (m_writeFailed || !m_file.commit()) {
        // The message is taken before cancelWriting, which sets an error text of its own.
        error = QStringLiteral("Cannot write %1: %2").arg(m_file.fileName(), m_file.errorString());
        m_file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace ornivex::app
