#pragma once

#include <QString>
#include <stdexcept>

namespace ornivex::app {

// A file of the data folder or a list file could not be read or written. The text is complete and
// meant for the standard error box; what() holds the same text in UTF-8.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace ornivex::app
