#include "engine/downloadrecord.h"

#include "engine/piecerange.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sqlite3.h>

namespace ornivex::engine {

namespace {

// Bump when the tables change; a store of another version is set aside like a damaged one.
constexpr int kVersion = 1;

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS files(
    folder TEXT NOT NULL, file TEXT NOT NULL, url TEXT NOT NULL, target TEXT NOT NULL,
    etag BLOB, last_modified BLOB, size INTEGER NOT NULL, hash BLOB, time INTEGER NOT NULL,
    PRIMARY KEY(folder, file)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS files_by_url ON files(folder, url, time);
CREATE TABLE IF NOT EXISTS parts(
    folder TEXT NOT NULL, part TEXT NOT NULL, url TEXT NOT NULL,
    etag BLOB, last_modified BLOB, as_sent INTEGER NOT NULL, total INTEGER, size INTEGER, mtime INTEGER,
    pieces BLOB, PRIMARY KEY(folder, part)) WITHOUT ROWID;
CREATE UNIQUE INDEX IF NOT EXISTS parts_by_url ON parts(folder, url);
CREATE TABLE IF NOT EXISTS history(
    id INTEGER PRIMARY KEY, address TEXT NOT NULL, file TEXT NOT NULL, folder TEXT NOT NULL,
    size INTEGER, time INTEGER NOT NULL, outcome TEXT NOT NULL, error TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS queue(
    line INTEGER NOT NULL, address TEXT NOT NULL, folder TEXT NOT NULL, part TEXT NOT NULL,
    received INTEGER NOT NULL, total INTEGER);
CREATE INDEX IF NOT EXISTS queue_by_url ON queue(folder, address);
)sql";
// Tables that came later (history, queue) are made by the schema's IF NOT EXISTS when an older store is
// opened; the version stays, so that an older program that shares the store keeps using it.

// Columns that came after the first stores: added to an older store when it is opened. They may be
// empty (NULL), which reads as unknown, so that an older program that shares the store goes on working.
constexpr const char* kAddedPartColumns[] = {"total", "size", "mtime", "pieces"};
constexpr const char* kPartColumns = "SELECT name FROM pragma_table_info('parts')";

// A statement of the store's cache, bound for one use and reset after it.
class Statement {
public:
    Statement(sqlite3_stmt* stmt, sqlite3* const& db) : stmt(stmt), m_db(db) {}
    ~Statement() {
        // Not after the store was closed (found damaged meanwhile): the statement is gone with it.
        if (stmt && m_db) {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt != nullptr; }

    void text(int i, const QString& value) {
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text(stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void blob(int i, const QByteArray& value) {
        if (value.isNull())
            sqlite3_bind_null(stmt, i);
        else
            sqlite3_bind_blob(stmt, i, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    void number(int i, qint64 value) { sqlite3_bind_int64(stmt, i, value); }
    // A number that may be unknown (NULL).
    void number(int i, std::optional<qint64> value) {
        if (value)
            sqlite3_bind_int64(stmt, i, *value);
        else
            sqlite3_bind_null(stmt, i);
    }

    QString textAt(int i) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                 sqlite3_column_bytes(stmt, i));
    }
    QByteArray blobAt(int i) const {
        if (sqlite3_column_type(stmt, i) == SQLITE_NULL)
            return {};
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)),
                          sqlite3_column_bytes(stmt, i));
    }
    qint64 numberAt(int i) const { return sqlite3_column_int64(stmt, i); }
    std::optional<qint64> optionalAt(int i) const {
        if (sqlite3_column_type(stmt, i) == SQLITE_NULL)
            return std::nullopt;
        return numberAt(i);
    }

    sqlite3_stmt* const stmt;

private:
    sqlite3* const& m_db;
};

bool damageCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

constexpr const char* kSelectFile = "SELECT target, file, etag, last_modified, size, hash FROM files "
                                    "WHERE folder = ?1 AND url = ?2 ORDER BY time DESC LIMIT 1";
constexpr const char* kSelectPart =
    "SELECT part, etag, last_modified, as_sent, total, size, mtime, pieces FROM parts "
    "WHERE folder = ?1 AND url = ?2";
// One statement: the URL's earlier ".part" and any other URL's claim on this name go in one step.
constexpr const char* kInsertPart =
    "INSERT OR REPLACE INTO parts(folder, part, url, etag, last_modified, as_sent, total, size, mtime, "
    "pieces) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)";
constexpr const char* kDeletePart = "DELETE FROM parts WHERE folder = ?1 AND url = ?2";
constexpr const char* kInsertFile =
    "INSERT OR REPLACE INTO files(folder, file, url, target, etag, "
    "last_modified, size, hash, time) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
constexpr const char* kInsertHistory = "INSERT INTO history(address, file, folder, size, time, outcome, "
                                       "error) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)";
constexpr const char* kSelectHistory =
    "SELECT address, file, folder, size, time, outcome, error FROM history ORDER BY id DESC LIMIT ?1";
// Rows are numbered as they come, so the newest are the highest.
constexpr const char* kPruneHistory =
    "DELETE FROM history WHERE id <= (SELECT id FROM history ORDER BY id DESC LIMIT 1 OFFSET ?1)";
constexpr const char* kInsertQueued =
    "INSERT INTO queue(line, address, folder, part, received, total) VALUES(?1, ?2, ?3, ?4, ?5, ?6)";
constexpr const char* kSelectQueue =
    "SELECT line, address, folder, part, received, total FROM queue ORDER BY line, rowid";
constexpr const char* kDeleteQueued = "DELETE FROM queue WHERE folder = ?1 AND address = ?2";

// A size or length that may be unknown (negative): NULL in the store.
std::optional<qint64> known(qint64 n) {
    return n >= 0 ? std::optional<qint64>(n) : std::nullopt;
}

} // namespace

DownloadRecord::DownloadRecord(const QString& path) : m_path(path) {
    bool opened = open();
    if (!opened) {
        close();
        // A damaged store was set aside: one more try makes a new one.
        opened = m_damaged && open();
    }
    m_opening = false;
    if (!opened) {
        close();
        // SQLite says only that it could not open a file that it could not make (it then tried to read it).
        const QString why = !QFileInfo::exists(m_path)
                                ? QStringLiteral("the file cannot be made in its folder")
                            : m_lastError.isEmpty() ? QStringLiteral("it cannot be opened")
                                                    : m_lastError;
        m_trouble = QStringLiteral("The record of downloads (%1) cannot be used: %2; this run fetches as if "
                                   "there were none")
                        .arg(m_path, why);
        return;
    }
    m_flusher = std::thread([this] { flushLoop(); });
}

DownloadRecord::~DownloadRecord() {
    finish();
}

void DownloadRecord::finish() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_flusher.joinable())
        m_flusher.join();
    std::lock_guard lock(m_mutex);
    flush();
    close();
}

bool DownloadRecord::usable() const {
    std::lock_guard lock(m_mutex);
    return m_db != nullptr;
}

bool DownloadRecord::forgot() const {
    std::lock_guard lock(m_mutex);
    return !m_trouble.isEmpty();
}

std::optional<QString> DownloadRecord::untoldTrouble() {
    std::lock_guard lock(m_mutex);
    if (m_trouble.isEmpty() || m_told)
        return std::nullopt;
    m_told = true;
    return m_trouble;
}

QString DownloadRecord::FolderKey(const QString& folder) {
    return QDir::cleanPath(QDir(folder).absolutePath());
}

bool DownloadRecord::open() {
    const QByteArray path = QFile::encodeName(m_path);
    if (!check(sqlite3_open_v2(path.constData(), &m_db,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)))
        return false;
    // Another program of ours may use the store at the same time (the window and the command line).
    sqlite3_busy_timeout(m_db, 2000);
    // Write-ahead log with normal syncing: a crash or a power cut may lose the last entries, never the
    // store. Where the log cannot be used (some network folders), the rollback journal does the same.
    sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    int version = -1;
    {
        Statement s{statement("PRAGMA user_version"), m_db};
        if (!s)
            return false;
        const int rc = sqlite3_step(s.stmt);
        if (!check(rc) || rc != SQLITE_ROW)
            return false;
        version = int(s.numberAt(0));
    }
    if (version != 0 && version != kVersion) {
        setAside(QStringLiteral("is of another version of the program"));
        return false;
    }
    // In one transaction, so that two programs that open an older store at once add its columns once.
    if (!check(sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)))
        return false;
    const QByteArray setVersion = "PRAGMA user_version=" + QByteArray::number(kVersion);
    const bool ready = check(sqlite3_exec(m_db, kSchema, nullptr, nullptr, nullptr)) && addColumns() &&
                       check(sqlite3_exec(m_db, setVersion.constData(), nullptr, nullptr, nullptr)) &&
                       check(sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr));
    if (!ready && m_db)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return ready;
}

bool DownloadRecord::addColumns() {
    std::vector<QString> present;
    {
        Statement s{statement(kPartColumns), m_db};
        if (!s)
            return false;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW)
            present.push_back(s.textAt(0));
        if (!check(rc))
            return false;
    }
    for (const char* column : kAddedPartColumns) {
        if (std::find(present.begin(), present.end(), QLatin1StringView(column)) != present.end())
            continue;
        const QByteArray add = "ALTER TABLE parts ADD COLUMN " + QByteArray(column) + " INTEGER";
        if (!check(sqlite3_exec(m_db, add.constData(), nullptr, nullptr, nullptr)))
            return false;
    }
    return true;
}

void DownloadRecord::close() {
    for (const auto& [sql, stmt] : m_statements)
        sqlite3_finalize(stmt);
    m_statements.clear();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_pending.clear();
}

// Whether a step succeeded. A store found damaged is closed and set aside at once: nothing more is
// read from it, and the next run starts a new one.
bool DownloadRecord::check(int rc) {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return true;
    m_lastError = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
    if (damageCode(rc) && m_db)
        setAside(QStringLiteral("was damaged (%1)").arg(m_lastError));
    return false;
}

// what: why, as "was damaged (...)".
void DownloadRecord::setAside(const QString& what) {
    m_damaged = true;
    close();
    const QString aside = m_path + QStringLiteral(".damaged");
    QFile::remove(aside);
    QFile::rename(m_path, aside);
    QFile::remove(m_path + QStringLiteral("-wal"));
    QFile::remove(m_path + QStringLiteral("-shm"));
    m_trouble = QStringLiteral("The record of downloads (%1) %2 and is set aside as %3; %4")
                    .arg(m_path, what, aside,
                         m_opening ? QStringLiteral("a new one starts with this run")
                                   : QStringLiteral("the rest of this run fetches as if there were none"));
}

sqlite3_stmt* DownloadRecord::statement(const char* sql) {
    if (!m_db)
        return nullptr;
    if (const auto it = m_statements.find(sql); it != m_statements.end())
        return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (!check(sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr))) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    m_statements.emplace(sql, stmt);
    return stmt;
}

std::optional<FileEntry> DownloadRecord::file(const QString& folder, const QString& url) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_pending.rbegin(); it != m_pending.rend(); ++it)
        if (it->file && it->folder == folder && it->url == url)
            return it->file;
    Statement s{statement(kSelectFile), m_db};
    if (!s)
        return std::nullopt;
    s.text(1, folder);
    s.text(2, url);
    const int rc = sqlite3_step(s.stmt);
    if (!check(rc) || rc != SQLITE_ROW)
        return std::nullopt;
    FileEntry entry{s.textAt(0), s.textAt(1), {s.blobAt(2), s.blobAt(3)}, s.numberAt(4), s.blobAt(5)};
    // A file that another URL's body has taken meanwhile is no longer this URL's.
    const bool taken = std::any_of(m_pending.begin(), m_pending.end(), [&](const Pending& p) {
        return p.file && p.folder == folder && p.file->file == entry.file && p.url != url;
    });
    return taken ? std::nullopt : std::optional<FileEntry>(std::move(entry));
}

std::optional<PartEntry> DownloadRecord::part(const QString& folder, const QString& url) {
    std::lock_guard lock(m_mutex);
    // The last gathered write of the URL tells: its ".part", or none (forgotten, or the file saved).
    for (auto it = m_pending.rbegin(); it != m_pending.rend(); ++it)
        if (it->ofFileOrPart() && it->folder == folder && it->url == url)
            return it->file ? std::nullopt : it->part;
    Statement s{statement(kSelectPart), m_db};
    if (!s)
        return std::nullopt;
    s.text(1, folder);
    s.text(2, url);
    const int rc = sqlite3_step(s.stmt);
    if (!check(rc) || rc != SQLITE_ROW)
        return std::nullopt;
    PartEntry entry{s.textAt(0),
                    {s.blobAt(1), s.blobAt(2)},
                    s.numberAt(3) != 0,
                    s.optionalAt(4).value_or(-1),
                    s.optionalAt(5).value_or(-1),
                    s.numberAt(6),
                    {}};
    // A ".part" written in pieces is stored as not continuable by its size (see add()): what tells is
    // the ranges still to fetch.
    entry.pieces = ParsePieces(s.blobAt(7), entry.total);
    if (!entry.pieces.empty())
        entry.asSent = true;
    // A ".part" that another URL's transfer has claimed meanwhile is no longer this URL's.
    const bool taken = std::any_of(m_pending.begin(), m_pending.end(), [&](const Pending& p) {
        return !p.file && p.part && p.folder == folder && p.part->part == entry.part && p.url != url;
    });
    return taken ? std::nullopt : std::optional<PartEntry>(std::move(entry));
}

void DownloadRecord::notePart(const QString& folder, const QString& url, const PartEntry& part, bool now) {
    add({folder, url, std::nullopt, part, 0});
    if (now) {
        std::lock_guard lock(m_mutex);
        flush();
    }
}

void DownloadRecord::forgetPart(const QString& folder, const QString& url) {
    add({folder, url, std::nullopt, std::nullopt, 0});
}

void DownloadRecord::noteFile(const QString& folder, const QString& url, const FileEntry& entry) {
    add({folder, url, entry, std::nullopt, QDateTime::currentMSecsSinceEpoch()});
}

void DownloadRecord::add(Pending pending) {
    std::lock_guard lock(m_mutex);
    if (!m_db)
        return;
    if (m_pending.empty()) {
        m_firstPending = std::chrono::steady_clock::now();
        m_wake.notify_all();
    }
    m_pending.push_back(std::move(pending));
}

void DownloadRecord::flushLoop() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
        if (m_stopping)
            break;
        m_wake.wait_until(lock, m_firstPending + kFlushDelay, [this] { return m_stopping; });
        flush();
    }
}

// Commits what was gathered in one transaction. When the store is busy (another program writes), it
// stays gathered for the next try.
void DownloadRecord::flush() {
    if (m_pending.empty() || !m_db ||
        !check(sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)))
        return;
    bool ok = true;
    bool wroteHistory = false;
    for (const Pending& p : m_pending) {
        ok = writePending(p);
        if (!ok)
            break;
        if (p.history) {
            wroteHistory = true;
            ++m_historySincePrune;
        }
    }
    if (ok && wroteHistory && m_historySincePrune >= kPruneEvery) {
        pruneHistory();
        m_historySincePrune = 0;
    }
    if (!m_db)
        return; // found damaged on the way: closed and set aside
    sqlite3_exec(m_db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    m_pending.clear();
}

bool DownloadRecord::writePending(const Pending& p) {
    if (p.history) {
        Statement s{statement(kInsertHistory), m_db};
        if (!s)
            return false;
        const HistoryEntry& h = *p.history;
        s.text(1, h.address);
        s.text(2, h.file);
        s.text(3, h.folder);
        s.number(4, known(h.size));
        s.number(5, h.time);
        s.text(6, h.outcome);
        s.text(7, h.error);
        return check(sqlite3_step(s.stmt));
    }
    if (p.unqueue) {
        Statement s{statement(kDeleteQueued), m_db};
        if (!s)
            return false;
        s.text(1, p.folder);
        s.text(2, p.url);
        return check(sqlite3_step(s.stmt));
    }
    Statement s{statement(p.file ? kInsertFile : p.part ? kInsertPart : kDeletePart), m_db};
    if (!s)
        return false;
    s.text(1, p.folder);
    if (p.file) {
        Statement forget{statement(kDeletePart), m_db};
        s.text(2, p.file->file);
        s.text(3, p.url);
        s.text(4, p.file->target);
        s.blob(5, p.file->validators.etag);
        s.blob(6, p.file->validators.lastModified);
        s.number(7, p.file->size);
        s.blob(8, p.file->hash);
        s.number(9, p.time);
        if (!check(sqlite3_step(s.stmt)) || !forget)
            return false;
        forget.text(1, p.folder);
        forget.text(2, p.url);
        return check(sqlite3_step(forget.stmt));
    }
    if (p.part) {
        s.text(2, p.part->part);
        s.text(3, p.url);
        s.blob(4, p.part->validators.etag);
        s.blob(5, p.part->validators.lastModified);
        // An older program knows nothing of pieces and would go on from the end of the file, over the
        // gaps of the pieces not yet done: to it such a ".part" is one it cannot continue.
        s.number(6, p.part->asSent && p.part->pieces.empty() ? 1 : 0);
        s.number(7, known(p.part->total));
        s.number(8, known(p.part->size));
        s.number(9, p.part->size >= 0 ? std::optional<qint64>(p.part->mtimeNs) : std::nullopt);
        s.blob(10, PiecesText(p.part->pieces));
        return check(sqlite3_step(s.stmt));
    }
    s.text(2, p.url);
    return check(sqlite3_step(s.stmt));
}

// A prune that fails leaves the rows for the next one; it never costs the entries just written.
void DownloadRecord::pruneHistory() {
    Statement s{statement(kPruneHistory), m_db};
    if (!s)
        return;
    s.number(1, qint64(kHistoryRows));
    check(sqlite3_step(s.stmt));
}

void DownloadRecord::noteHistory(const HistoryEntry& entry) {
    add({{}, {}, std::nullopt, std::nullopt, 0, entry});
}

std::vector<HistoryEntry> DownloadRecord::history(int most) {
    std::lock_guard lock(m_mutex);
    std::vector<HistoryEntry> entries;
    for (auto it = m_pending.rbegin(); it != m_pending.rend() && int(entries.size()) < most; ++it)
        if (it->history)
            entries.push_back(*it->history);
    Statement s{statement(kSelectHistory), m_db};
    if (!s || int(entries.size()) >= most)
        return entries;
    s.number(1, qint64(most) - qint64(entries.size()));
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW)
        entries.push_back({s.textAt(0), s.textAt(1), s.textAt(2), s.optionalAt(3).value_or(-1), s.numberAt(4),
                           s.textAt(5), s.textAt(6)});
    check(rc);
    return entries;
}

bool DownloadRecord::replaceQueue(const std::vector<QueuedLine>& lines) {
    std::lock_guard lock(m_mutex);
    flush();
    if (!m_db || !check(sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)))
        return false;
    bool ok = check(sqlite3_exec(m_db, "DELETE FROM queue", nullptr, nullptr, nullptr));
    for (auto line = lines.begin(); ok && line != lines.end(); ++line) {
        Statement s{statement(kInsertQueued), m_db};
        if (!s) {
            ok = false;
            break;
        }
        s.number(1, qint64(line->lineNumber));
        s.text(2, line->address);
        s.text(3, line->folder);
        s.text(4, line->part);
        s.number(5, line->received);
        s.number(6, known(line->total));
        ok = check(sqlite3_step(s.stmt));
    }
    if (!m_db)
        return false; // found damaged on the way: closed and set aside
    sqlite3_exec(m_db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

std::vector<QueuedLine> DownloadRecord::queue() {
    std::lock_guard lock(m_mutex);
    std::vector<QueuedLine> lines;
    Statement s{statement(kSelectQueue), m_db};
    if (!s)
        return lines;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        QueuedLine line{s.textAt(1),
                        s.textAt(2),
                        s.textAt(3),
                        s.numberAt(4),
                        s.optionalAt(5).value_or(-1),
                        qsizetype(s.numberAt(0))};
        // A line forgotten since, and not yet committed, is gone already.
        const bool forgotten = std::any_of(m_pending.begin(), m_pending.end(), [&](const Pending& p) {
            return p.unqueue && p.folder == line.folder && p.url == line.address;
        });
        if (!forgotten)
            lines.push_back(std::move(line));
    }
    check(rc);
    return lines;
}

void DownloadRecord::forgetQueued(const QString& folder, const QString& url) {
    add({folder, url, std::nullopt, std::nullopt, 0, std::nullopt, true});
}

HistoryEntry HistoryEntryOf(const LineRecord& record, const QString& saveFolder) {
    HistoryEntry entry;
    entry.address = record.line;
    entry.file = record.finalFile;
    const QFileInfo file(record.finalFile);
    entry.folder = DownloadRecord::FolderKey(record.finalFile.isEmpty() ? saveFolder : file.path());
    if (!record.finalFile.isEmpty() && file.isFile())
        entry.size = file.size();
    entry.time = QDateTime::currentSecsSinceEpoch();
    entry.outcome = QString::fromLatin1(OutcomeText(record.outcome));
    if (!Succeeded(record.outcome))
        entry.error = record.error;
    return entry;
}

} // namespace ornivex::engine
