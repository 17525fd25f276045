#pragma once

#include "engine/validators.h"

#include <QString>
#include <mutex>
#include <optional>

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
};

// What the program downloaded, by folder: the store behind skipping unchanged files and continuing cut
// transfers. It is a help, never a condition: a store that is missing, locked or damaged answers
// nothing and keeps nothing, and the run fetches as if it had never been. A damaged store is set aside
// (its name with ".damaged") and the next one starts empty. One store is used by all lines of a run.
class DownloadRecord {
public:
    explicit DownloadRecord(const QString& path);
    ~DownloadRecord();
    DownloadRecord(const DownloadRecord&) = delete;
    DownloadRecord& operator=(const DownloadRecord&) = delete;

    bool usable() const;

    std::optional<FileEntry> file(const QString& folder, const QString& url);
    std::optional<PartEntry> part(const QString& folder, const QString& url);
    // A transfer of the URL writes into this ".part"; any other URL's claim on the same name ends.
    void notePart(const QString& folder, const QString& url, const PartEntry& part);
    void forgetPart(const QString& folder, const QString& url);
    // The URL's body got its final name: the file is kept and the URL's ".part" is forgotten.
    void noteFile(const QString& folder, const QString& url, const FileEntry& entry);

    // The folder as the store keys it: absolute and clean, so that "dl" and "./dl/" are one folder.
    static QString FolderKey(const QString& folder);

private:
    bool open();
    bool check(int rc);
    void setAside();
    sqlite3_stmt* prepare(const char* sql);
    void close();

    mutable std::mutex m_mutex;
    QString m_path;
    sqlite3* m_db = nullptr;
    bool m_damaged = false;
};

} // namespace ornivex::engine
