#pragma once

#include <QString>
#include <vector>

namespace ornivex::engine {

class FetchCaches;

// A file-size limit would otherwise end the whole program at the write that crosses it; ignored, the
// write fails with EFBIG and only that line fails. Called once at start-up, before any thread exists.
void IgnoreFileSizeSignal();

// The file that receives a body. It is a new file: creating it fails when any entry of that name
// exists, so no symbolic link is followed and no file is reused by accident; only reuse() opens one
// that exists, a regular file that a transfer of the same address left. Writes are gathered
// into large pieces; close() writes what is gathered, also after a failed transfer, so a cut transfer
// keeps everything it received.
class TransferFile {
public:
    // The write buffer comes from the caches when given (a new one for every file would pay its page
    // faults again each time) and goes back at the end.
    explicit TransferFile(const FetchCaches* caches = nullptr);
    ~TransferFile();
    TransferFile(const TransferFile&) = delete;
    TransferFile& operator=(const TransferFile&) = delete;

    // Creates the file. On failure error() tells why and systemError() holds the errno.
    // locked: held (flock) while it is written, so that no other run, of this process or another,
    // continues it meanwhile (see reuse()).
    bool create(const QString& path, bool locked = false);
    // Opens an existing regular file (never through a symbolic link, never one with another name) to
    // continue or replace it; the body starts at startAt(). A file that another transfer holds open (here
    // or in another process) fails with EBUSY, one with more than one link with EMLINK. On failure error()
    // and systemError() tell why.
    bool reuse(const QString& path);
    // Where the body goes on: the file is cut to offset bytes and written from there.
    bool startAt(qint64 offset);
    bool write(const char* data, size_t size);
    // Sets aside room on the disk for `length` more bytes after what is written, so that a full disk
    // shows now and not near the end of a long transfer. The file's size stays as written: a cut
    // transfer leaves a ".part" whose size is still the bytes received. A file system that cannot
    // reserve is no failure.
    bool reserve(qint64 length);
    // Writes what is gathered and closes the file; false when the last writes could not be completed.
    bool close();
    bool isOpen() const { return m_fd >= 0; }
    // For writes at offsets of its own (the pieces of a file), which pass by the gathered writes.
    int descriptor() const { return m_fd; }
    // Empties the file: the body starts again from its first byte. False when that failed.
    bool discard();
    // The file this object created or reused; empty when it has none.
    const QString& path() const { return m_path; }
    QString error() const { return m_error; }
    int systemError() const { return m_errno; }
    qint64 written() const { return m_written; }        // bytes that reached the file
    qint64 size() const { return m_start + m_written; } // of the file, as far as this object wrote it

private:
    void setError(const QString& what, int err);
    bool writeThrough(const char* data, size_t size);
    bool flush();

    QString m_path;
    QString m_error;
    int m_errno = 0;
    int m_fd = -1;
    qint64 m_written = 0;
    qint64 m_start = 0; // the file's size when reused, then where the body went on
    const FetchCaches* m_caches;
    std::vector<char> m_buffer;
};

} // namespace ornivex::engine
