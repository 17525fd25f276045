#pragma once

#include "engine/piecerange.h"
#include "engine/runreport.h"
#include "engine/validators.h"

#include <QString>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ornivex::engine {

// The last file a URL was saved to in a folder.
struct FileEntry {
    QString target; // the name the line made when it was saved (the file may be a numbered copy of it)
    QString file;   // the name it got in the folder
    Validators validators;
    qint64 size = 0;
    QByteArray hash; // SHA-256 of the body, kept when the server sent no validators
};

// A ".part" file that a transfer of a URL left in a folder.
struct PartEntry {
    QString part; // its name in the folder
    Validators validators;
    bool asSent = false; // the body was stored as the server sent it (no content coding)
    qint64 total = -1;   // the length of the whole file as the reply announced it; -1: not told
    // The file as the transfer left it: its size (-1: not known, the transfer was still writing it) and
    // its modification time (nanoseconds since the epoch).
    qint64 size = -1;
    qint64 mtimeNs = 0;
    // Of a ".part" written in pieces at their offsets: the ranges still to fetch. Its size then says
    // nothing of what arrived.
    std::vector<PieceRange> pieces;
};

// One ended line of a run, as the history lists it.
struct HistoryEntry {
    QString address;  // the line
    QString file;     // the final path; empty when no file got its final name
    QString folder;   // the save folder as the record keys it
    qint64 size = -1; // bytes of the final file; -1: unknown
    qint64 time = 0;  // seconds since the epoch
    QString outcome;  // as OutcomeText gives it
    QString error;    // why a line failed or stopped
};

// What the history keeps of a line that a run reported: the final file's size as it is now, and the
// folder of the final file, else the folder the line was to be saved in.
HistoryEntry HistoryEntryOf(const LineRecord& record, const QString& saveFolder);

// A line of a run that did not end, kept so that a later run can take it up again.
struct QueuedLine {
    QString address;
    QString folder; // as the record keys it
    QString part;   // the ".part" path; empty when there is none
    qint64 received = 0;
    qint64 total = -1; // -1: not known
    qsizetype lineNumber = 0;
};

// What the program downloaded, by folder: the store behind skipping unchanged files and continuing cut
// transfers. It is a help, never a condition: a store that is missing, locked or damaged answers
// nothing and keeps nothing, and the run fetches as if it had never been; untoldTrouble() says why, for the
// run to tell once. A damaged store is set aside (its name with ".damaged") and a new one starts empty.
// One store is used by all lines of a run.
//
// Writes are gathered and committed together by a thread of the store's within kFlushDelay (a
// transaction per line cost a run of small files more than the files): a crash or a kill loses at most
// the entries of that moment. Until then the store answers from what it gathered.
class DownloadRecord {
public:
    static constexpr std::chrono::milliseconds kFlushDelay{100};

    explicit DownloadRecord(const QString& path);
    ~DownloadRecord();
    DownloadRecord(const DownloadRecord&) = delete;
    DownloadRecord& operator=(const DownloadRecord&) = delete;

    bool usable() const;
    // Whether what earlier runs kept is out of reach: the store could not be opened, or was found damaged
    // and set aside (a new one may keep what this run does).
    bool forgot() const;
    // Why, as a sentence for the user, the first time it is asked once there is a reason; else nothing.
    std::optional<QString> untoldTrouble();
    // Commits what is gathered and closes the store; the run's end (the destructor does it too).
    void finish();

    std::optional<FileEntry> file(const QString& folder, const QString& url);
    std::optional<PartEntry> part(const QString& folder, const QString& url);
    // A transfer of the URL writes into this ".part"; any other URL's claim on the same name ends. now:
    // committed at once, with whatever else was gathered.
    void notePart(const QString& folder, const QString& url, const PartEntry& part, bool now = false);
    void forgetPart(const QString& folder, const QString& url);
    // The URL's body got its final name: the file is kept and the URL's ".part" is forgotten.
    void noteFile(const QString& folder, const QString& url, const FileEntry& entry);

    // The history of ended lines, gathered like the other writes; it keeps the newest kHistoryRows.
    static constexpr int kHistoryRows = 50000;
    void noteHistory(const HistoryEntry& entry);
    // Newest first, at most `most` entries.
    std::vector<HistoryEntry> history(int most = 10000);

    // The lines of the last run that did not end. replaceQueue replaces all of them in one transaction
    // (what was gathered before is committed first); false when it could not be written.
    bool replaceQueue(const std::vector<QueuedLine>& lines);
    // By line number.
    std::vector<QueuedLine> queue();
    void forgetQueued(const QString& folder, const QString& url);

    // The folder as the store keys it: absolute and clean, so that "dl" and "./dl/" are one folder.
    static QString FolderKey(const QString& folder);

private:
    // A write not yet committed: a file, a ".part" (none: forgotten), a history entry, or a queued line
    // forgotten.
    struct Pending {
        QString folder;
        QString url;
        std::optional<FileEntry> file;
        std::optional<PartEntry> part;
        qint64 time = 0;
        std::optional<HistoryEntry> history = std::nullopt;
        bool unqueue = false;

        bool ofFileOrPart() const { return !history && !unqueue; }
    };

    bool open();
    bool addColumns();
    bool check(int rc);
    void setAside(const QString& what);
    sqlite3_stmt* statement(const char* sql);
    void close();
    void add(Pending pending);
    void flush();
    bool writePending(const Pending& p);
    void pruneHistory();
    void flushLoop();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    QString m_path;
    sqlite3* m_db = nullptr;
    bool m_damaged = false;
    bool m_opening = true;
    bool m_stopping = false;
    QString m_lastError; // of the last step that failed
    QString m_trouble;   // why the store does not know what earlier runs kept
    bool m_told = false;
    std::unordered_map<const char*, sqlite3_stmt*> m_statements; // by their text, which is a literal
    std::vector<Pending> m_pending;
    std::chrono::steady_clock::time_point m_firstPending;
    // The history is pruned on its first write by this store and then every kPruneEvery rows: a run of a
    // few lines costs nothing more, and the table never grows far past its bound.
    static constexpr int kPruneEvery = 1000;
    int m_historySincePrune = kPruneEvery; // history rows written since the last pruning
    std::thread m_flusher;
};

} // namespace ornivex::engine
