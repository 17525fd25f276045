#pragma once

#include <QString>

namespace ornivex::engine {

// The file that receives a body. Opened for writing with no sharing: a second download that opens
// the same path while the first one holds it fails instead of mixing two bodies in one file.
class TransferFile {
public:
    TransferFile() = default;
    ~TransferFile();
    TransferFile(const TransferFile&) = delete;
    TransferFile& operator=(const TransferFile&) = delete;

    // Creates or truncates the file. On failure error() tells why.
    bool open(const QString& path);
    bool write(const char* data, size_t size);
    // Closes the file; false when the last writes could not be completed.
    bool close();
    bool isOpen() const { return m_fd >= 0; }
    QString error() const { return m_error; }

private:
    void setError(const QString& what, int err);

    QString m_path;
    QString m_error;
    int m_fd = -1;
};

} // namespace ornivex::engine
