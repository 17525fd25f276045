#include "engine/downloadrecord.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace ornivex::engine {

namespace {

// Bump when the tables change; a store of another version is set aside like a damaged one.
constexpr int kVersion = 1;

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS files(
    folder TEXT NOT NULL, file TEXT NOT NULL, url TEXT NOT NULL, target TEXT NOT NULL,
    etag BLOB, last_modified BLOB, size INTEGER NOT NULL, hash BLOB, time INTEGER NOT NULL,
    PRIMARY KEY(folder, file));
CREATE INDEX IF NOT EXISTS files_by_url ON files(folder, url, time);
CREATE TABLE IF NOT EXISTS parts(
    folder TEXT NOT NULL, part TEXT NOT NULL, url TEXT NOT NULL,
    etag BLOB, last_modified BLOB, as_sent INTEGER NOT NULL,
    PRIMARY KEY(folder, part));
CREATE UNIQUE INDEX IF NOT EXISTS parts_by_url ON parts(folder, url);
)sql";

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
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
};

bool damageCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

} // namespace

DownloadRecord::DownloadRecord(const QString& path) : m_path(path) {
    if (open())
        return;
    close();
    // A damaged store was set aside: one more try makes a new one.
    if (m_damaged && !open())
        close();
}

DownloadRecord::~DownloadRecord() {
    close();
}

bool DownloadRecord::usable() const {
    std::lock_guard lock(m_mutex);
    return m_db != nullptr;
}

QString DownloadRecord::FolderKey(const QString& folder) {
    return QDir::cleanPath(QDir(folder).absolutePath());
}

bool DownloadRecord::open() {
    const QByteArray path = QFile::encodeName(m_path);
    if (sqlite3_open_v2(path.constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        return false;
    // Another program of ours may use the store at the same time (the window and the command line).
    sqlite3_busy_timeout(m_db, 2000);
    // Write-ahead log with normal syncing: a crash or a power cut may lose the last entries, never the
    // store. Where the log cannot be used (some network folders), the rollback journal does the same.
    sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    int version = -1;
    {
        Statement s{prepare("PRAGMA user_version")};
        if (!s)
            return false;
        const int rc = sqlite3_step(s.stmt);
        if (!check(rc) || rc != SQLITE_ROW)
            return false;
        version = int(s.numberAt(0));
    }
    if (version != 0 && version != kVersion) {
        setAside();
        return false;
    }
    if (!check(sqlite3_exec(m_db, kSchema, nullptr, nullptr, nullptr)))
        return false;
    const QByteArray setVersion = "PRAGMA user_version=" + QByteArray::number(kVersion);
    return check(sqlite3_exec(m_db, setVersion.constData(), nullptr, nullptr, nullptr));
}

void DownloadRecord::close() {
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

// Whether a step succeeded. A store found damaged is closed and set aside at once: nothing more is
// read from it, and the next run starts a new one.
bool DownloadRecord::check(int rc) {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return true;
    if (damageCode(rc) && m_db)
        setAside();
    return false;
}

void DownloadRecord::setAside() {
    m_damaged = true;
    close();
    const QString aside = m_path + QStringLiteral(".damaged");
    QFile::remove(aside);
    QFile::rename(m_path, aside);
    QFile::remove(m_path + QStringLiteral("-wal"));
    QFile::remove(m_path + QStringLiteral("-shm"));
}

sqlite3_stmt* DownloadRecord::prepare(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (!m_db || !check(sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr))) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

std::optional<FileEntry> DownloadRecord::file(const QString& folder, const QString& url) {
    std::lock_guard lock(m_mutex);
    Statement s{prepare("SELECT target, file, etag, last_modified, size, hash FROM files "
                        "WHERE folder = ?1 AND url = ?2 ORDER BY time DESC, rowid DESC LIMIT 1")};
    if (!s)
        return std::nullopt;
    s.text(1, folder);
    s.text(2, url);
    const int rc = sqlite3_step(s.stmt);
    if (!check(rc) || rc != SQLITE_ROW)
        return std::nullopt;
    return FileEntry{s.textAt(0), s.textAt(1), {s.blobAt(2), s.blobAt(3)}, s.numberAt(4), s.blobAt(5)};
}

std::optional<PartEntry> DownloadRecord::part(const QString& folder, const QString& url) {
    std::lock_guard lock(m_mutex);
    Statement s{
        prepare("SELECT part, etag, last_modified, as_sent FROM parts WHERE folder = ?1 AND url = ?2")};
    if (!s)
        return std::nullopt;
    s.text(1, folder);
    s.text(2, url);
    const int rc = sqlite3_step(s.stmt);
    if (!check(rc) || rc != SQLITE_ROW)
        return std::nullopt;
    return PartEntry{s.textAt(0), {s.blobAt(1), s.blobAt(2)}, s.numberAt(3) != 0};
}

void DownloadRecord::notePart(const QString& folder, const QString& url, const PartEntry& part) {
    std::lock_guard lock(m_mutex);
    // One statement: the URL's earlier ".part" and any other URL's claim on this name go in one step.
    Statement s{prepare("INSERT OR REPLACE INTO parts(folder, part, url, etag, last_modified, as_sent) "
                        "VALUES(?1, ?2, ?3, ?4, ?5, ?6)")};
    if (!s)
        return;
    s.text(1, folder);
    s.text(2, part.part);
    s.text(3, url);
    s.blob(4, part.validators.etag);
    s.blob(5, part.validators.lastModified);
    s.number(6, part.asSent ? 1 : 0);
    check(sqlite3_step(s.stmt));
}

void DownloadRecord::forgetPart(const QString& folder, const QString& url) {
    std::lock_guard lock(m_mutex);
    Statement s{prepare("DELETE FROM parts WHERE folder = ?1 AND url = ?2")};
    if (!s)
        return;
    s.text(1, folder);
    s.text(2, url);
    check(sqlite3_step(s.stmt));
}

void DownloadRecord::noteFile(const QString& folder, const QString& url, const FileEntry& entry) {
    std::lock_guard lock(m_mutex);
    if (!m_db || !check(sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)))
        return;
    bool ok = false;
    {
        Statement s{
            prepare("INSERT OR REPLACE INTO files(folder, file, url, target, etag, last_modified, size, "
                    "hash, time) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")};
        Statement forget{prepare("DELETE FROM parts WHERE folder = ?1 AND url = ?2")};
        if (s && forget) {
            s.text(1, folder);
            s.text(2, entry.file);
            s.text(3, url);
            s.text(4, entry.target);
            s.blob(5, entry.validators.etag);
            s.blob(6, entry.validators.lastModified);
            s.number(7, entry.size);
            s.blob(8, entry.hash);
            s.number(9, QDateTime::currentMSecsSinceEpoch());
            forget.text(1, folder);
            forget.text(2, url);
            ok = check(sqlite3_step(s.stmt)) && check(sqlite3_step(forget.stmt));
        }
    }
    if (m_db)
        sqlite3_exec(m_db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace ornivex::engine
