#pragma once

#include "engine/downloadoptions.h"
#include "engine/httpget.h"
#include "engine/linesource.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace ornivex::engine {

// What one line of a list leads to, asked without fetching its file.
struct CheckedLine {
    qsizetype lineNumber = 0;       // from 1, as the list numbers its lines
    QString address;                // the line, as the run would ask it
    long status = 0;                // of the final reply; 0 when none came
    QString error;                  // why the line failed, when it did
    QString finalAddress;           // after redirects
    qint64 size = -1;               // the file's length; -1 when not told
    QString contentType;            // as sent
    bool resumable = false;         // the server takes byte ranges, so the file can be continued or split
    QString serverName;             // the file name the server gives (Content-Disposition, final address)
    bool dead = false;              // failed, or a status of 400 or more
    bool htmlInsteadOfFile = false; // a page where the address names a file of another kind
    qsizetype sameAsLine = 0;       // an earlier line that leads to the same final address; 0: none

    bool flagged() const { return dead || htmlInsteadOfFile || sameAsLine > 0; }
    // "dead; HTML instead of a file; same as line 3", empty when nothing is flagged.
    QString flagsText() const;
};

// What the whole list holds.
struct CheckSummary {
    qsizetype lines = 0;
    qsizetype dead = 0;
    qsizetype html = 0;
    qsizetype duplicates = 0;
    qsizetype unknownSize = 0;
    qint64 totalSize = 0;            // of the lines whose size is known
    std::optional<qint64> freeBytes; // of the save folder; nothing when it cannot be told
    bool fits = true;                // the known total fits in the free space, with the usual margin
    bool stopped = false;            // the check ended before every line was asked

    bool flagged() const { return dead + html + duplicates > 0 || !fits; }
    // One line: "12 lines: 1 dead, 2 HTML instead of a file, 1 duplicate; 1.50 GiB (3 of unknown size),
    // 20.0 GiB free".
    QString text() const;
};

// What a check asks with: the run's politeness and settings.
struct CheckSettings {
    // The user agent, the per-host limit, the lines at once (connections; 0: automatic), the retries,
    // the cookies file and extra headers, the save folder (whose free space is compared).
    DownloadOptions options;
    NetworkSettings network; // the CA file, the proxy, the time-outs
};

// Asks every line of lines about its file: HEAD, or where the server refuses HEAD a GET for the first
// byte (which is dropped). Lines go at once up to the connections setting, each host gets no more than
// its limit of them, and a host that asks to slow down (429, 503 with Retry-After) is waited for as a run
// waits. Nothing is written anywhere. Blocks until every line was asked or stop is set; lineChecked is
// called on the calling thread as each line ends (without its "same as" flag, known only at the end).
// Returns the checked lines in the list's order, with every flag; a blank line has none.
std::vector<CheckedLine> CheckList(const LineSource& lines, const CheckSettings& settings,
                                   const std::atomic<bool>& stop,
                                   const std::function<void(const CheckedLine&)>& lineChecked = {});

// Marks the lines that lead to the final address of an earlier line.
void MarkSameAddresses(std::vector<CheckedLine>& lines);
// Whether a reply of contentType for address is a page where the address names another kind of file.
bool HtmlInsteadOfFile(const QString& address, const QString& contentType);
CheckSummary SummarizeCheck(const std::vector<CheckedLine>& lines, const QString& folder);

// The checked lines as CSV, quoted as the run's report is.
QByteArray CheckCsvHeader();
QByteArray CheckCsvRow(const CheckedLine& line);
QByteArray CheckCsv(const std::vector<CheckedLine>& lines);

} // namespace ornivex::engine
