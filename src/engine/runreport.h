#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <mutex>

namespace ornivex::engine {

// What became of one line of a run.
struct LineRecord {
    // Resumed: downloaded by continuing a ".part" that an earlier attempt left. Unchanged: the server
    // said the file saved before is still current (or sent the same body again), and nothing was written.
    // Cancelled: the user cancelled the line; its ".part" is gone.
    enum class Outcome { Downloaded, Failed, Stopped, Unchanged, Resumed, Cancelled };
    // What the run knows of the line's file since the run before, from the record of downloads (Unknown
    // when the run keeps none).
    enum class Change { Unknown, New, Changed, Unchanged };

    qsizetype lineNumber = 0; // 1-based; 0 when the line came from elsewhere
    QString line;
    QString finalFile; // the file's path, empty when no file got its final name
    Outcome outcome = Outcome::Failed;
    long status = 0;        // the final response's HTTP status, 0 when none arrived
    qint64 bytes = 0;       // bytes written by the last attempt
    qint64 resumedFrom = 0; // where a resumed body went on
    Change change = Change::Unknown;
    double seconds = 0;
    int attempts = 0; // 0 for a line that a stop skipped
    QString error;
    QString note;     // what the user should know of a line that was downloaded all the same
    QString verified; // the checksum the saved file matched ("sha256"), empty when none was asked
};

// "downloaded", "failed", "stopped", "unchanged", "resumed" or "cancelled", as the report and the command
// line write it.
constexpr const char* OutcomeText(LineRecord::Outcome o) noexcept {
    switch (o) {
    case LineRecord::Outcome::Downloaded:
        return "downloaded";
    case LineRecord::Outcome::Failed:
        return "failed";
    case LineRecord::Outcome::Stopped:
        return "stopped";
    case LineRecord::Outcome::Unchanged:
        return "unchanged";
    case LineRecord::Outcome::Resumed:
        return "resumed";
    case LineRecord::Outcome::Cancelled:
        return "cancelled";
    }
    return "";
}

// "new", "changed", "unchanged", or "" when unknown.
constexpr const char* ChangeText(LineRecord::Change c) noexcept {
    switch (c) {
    case LineRecord::Change::New:
        return "new";
    case LineRecord::Change::Changed:
        return "changed";
    case LineRecord::Change::Unchanged:
        return "unchanged";
    case LineRecord::Change::Unknown:
        break;
    }
    return "";
}

// What the line's file did since the run before, as "Show Changes..." lists it: "new", "changed" or
// "unchanged" where the record of downloads tells, else "downloaded"; "failed" or "stopped".
const char* ChangeOf(const LineRecord& record) noexcept;

// Whether the line's file is saved and current: downloaded, resumed or unchanged.
constexpr bool Succeeded(LineRecord::Outcome o) noexcept {
    return o == LineRecord::Outcome::Downloaded || o == LineRecord::Outcome::Resumed ||
           o == LineRecord::Outcome::Unchanged;
}

// The records of the last run, added by its jobs in any order.
class RunReport {
public:
    void clear();
    // Keeps nothing when a host writes the rows as they come (the command line); the window keeps them.
    void setKeepRecords(bool keep);
    void add(LineRecord record);
    // By line number, then in the order added.
    QList<LineRecord> records() const;
    // The lines that failed, in their order.
    QStringList failedLines() const;

    // The records as CSV (RFC 4180: CR LF, fields quoted where needed, UTF-8) with a header row. A text
    // cell that a spreadsheet would run as a formula (it begins with = + - @, a tab or a CR) gets a
    // leading ' so that it stays text.
    static QByteArray toCsv(const QList<LineRecord>& records);
    static QByteArray csvHeader();
    static QByteArray csvRow(const LineRecord& record);
    // One field as the rows quote it (and with a leading ' where a spreadsheet would take a formula).
    static QByteArray csvField(const QString& text);
    // Writes toCsv(records()) to path; on failure returns false and sets error.
    bool writeCsv(const QString& path, QString& error) const;
    // The lines of the records as "Show Changes..." lists them, as CSV like toCsv's.
    static QByteArray changesCsv(const QList<LineRecord>& records);
    // Writes bytes to path in one step; on failure returns false and sets error.
    static bool WriteFile(const QString& path, const QByteArray& bytes, QString& error);

private:
    mutable std::mutex m_mutex;
    QList<LineRecord> m_records;
    bool m_keep = true;
};

} // namespace ornivex::engine
