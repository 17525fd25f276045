/*
 * Collects the records of a run's lines and turns them into CSV text or a file. Jobs add records
 * under the mutex in whatever order they end; failedLines() and writeCsv() work on the sorted copy
 * that records() makes, so formatting and disk writes do not hold up add(). The static functions
 * use no member, so a row can also be formatted without keeping its record.
 */
#include "engine/runreport.h"

#include <QSaveFile>
#include <algorithm>

namespace ornivex::engine {

namespace {

bool startsFormula(const QByteArray& bytes) {
    // The empty check comes first because front() needs at least one byte.
    return !bytes.isEmpty() && QByteArrayView("=+-@\t\r").contains(bytes.front());
}

} // namespace

QByteArray RunReport::csvField(const QString& text) {
    QByteArray bytes = text.toUtf8();
    // The ' goes in before the quoting so that it ends up inside the quotes: =SUM(1,2) becomes
    // "'=SUM(1,2)".
    if (startsFormula(bytes))
        bytes.prepend('\'');
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\r') || bytes.contains('\n')) {
        // Inner quotes are doubled before the outer ones are added, which must stay single: a"b
        // becomes "a""b".
        bytes.replace("\"", "\"\"");
        bytes = '"' + bytes + '"';
    }
    return bytes;
}

namespace {
QByteArray field(const QString& text) {
    return RunReport::csvField(text);
}
} // namespace

void RunReport::clear() {
    std::lock_guard lock(m_mutex);
    m_records.clear();
}

void RunReport::setKeepRecords(bool keep) {
    std::lock_guard lock(m_mutex);
    m_keep = keep;
}

void RunReport::add(LineRecord record) {
    std::lock_guard lock(m_mutex);
    if (m_keep)
        m_records.append(std::move(record));
}

QList<LineRecord> RunReport::records() const {
    QList<LineRecord> sorted;
    {
        // A copy of its own before the lock goes: one that shares the list's data would be copied while
        // a job appends to it.
        std::lock_guard lock(m_mutex);
        sorted = m_records;
        sorted.detach();
    }
    // Stable, so records with the same line number stay in the order they were added. It works on
    // the copy, without the lock.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const LineRecord& a, const LineRecord& b) { return a.lineNumber < b.lineNumber; });
    return sorted;
}

QStringList RunReport::failedLines() const {
    QStringList lines;
    for (const LineRecord& r : records())
        if (r.outcome == LineRecord::Outcome::Failed)
            lines << r.line;
    return lines;
}

QByteArray RunReport::csvHeader() {
    return "line number,line,final file,outcome,HTTP status,bytes written,seconds,attempts,error,note\r\n";
}

QByteArray RunReport::csvRow(const LineRecord& r) {
    // The order must match csvHeader(). Status 0 gives an empty cell, and 1.5 seconds is written
    // as 1.500.
    return QByteArray::number(r.lineNumber) + ',' + field(r.line) + ',' + field(r.finalFile) + ',' +
           OutcomeText(r.outcome) + ',' +
           (r.status ? QByteArray::number(qlonglong(r.status)) : QByteArray()) + ',' +
           QByteArray::number(r.bytes) + ',' + QByteArray::number(r.seconds, 'f', 3) + ',' +
           QByteArray::number(r.attempts) + ',' + field(r.error) + ',' + field(r.note) + "\r\n";
}

QByteArray RunReport::toCsv(const QList<LineRecord>& records) {
    QByteArray csv = csvHeader();
    for (const LineRecord& r : records)
        csv += csvRow(r);
    return csv;
}

const char* ChangeOf(const LineRecord& record) noexcept {
    // The outcome goes before the record's change: a failed line is "failed" even if a change was
    // noted. A resumed line with Change::New gives "new", with Change::Unknown "downloaded".
    switch (record.outcome) {
    case LineRecord::Outcome::Failed:
    case LineRecord::Outcome::Stopped:
    case LineRecord::Outcome::Cancelled:
        return OutcomeText(record.outcome);
    case LineRecord::Outcome::Unchanged:
        return "unchanged";
    case LineRecord::Outcome::Downloaded:
    case LineRecord::Outcome::Resumed:
        break;
    }
    return record.change == LineRecord::Change::Unknown ? "downloaded" : ChangeText(record.change);
}

QByteArray RunReport::changesCsv(const QList<LineRecord>& records) {
    QByteArray csv = "change,file,line number,line,error\r\n";
    for (const LineRecord& r : records)
        csv += QByteArray(ChangeOf(r)) + ',' + field(r.finalFile) + ',' + QByteArray::number(r.lineNumber) +
               ',' + field(r.line) + ',' + field(r.error) + "\r\n";
    return csv;
}

bool RunReport::writeCsv(const QString& path, QString& error) const {
    return WriteFile(path, toCsv(records()), error);
}

bool RunReport::WriteFile(const QString& path, const QByteArray& bytes, QString& error) {
    // QSaveFile writes to a temporary file that replaces path only in commit(), so a failure
    // before that leaves an existing file as it was. The steps stop at the first failure, and
    // errorString() tells of that one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit()) {
        error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace ornivex::engine
