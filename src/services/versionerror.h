#pragma once

#include <QString>
#include <system_error>

namespace ornivex::services {

// A file's version record could not be read. Carries the system's error code; what() is the system's
// own text for it.
class VersionError : public std::system_error {
public:
    VersionError(int error, const QString& path)
        : std::system_error(error, std::system_category()), m_path(path) {}

    const QString& path() const { return m_path; }
    QString message() const { return QString::fromLocal8Bit(what()); }

private:
    QString m_path;
};

} // namespace ornivex::services
