#pragma once

#include "qtprinters.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace ornivex::test {

// A fresh folder per test, removed afterwards.
class TempDir {
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    QByteArray read(const QString& name) const;
    void write(const QString& name, const QByteArray& bytes) const;
    bool exists(const QString& name) const;
    QStringList entries() const; // sorted file names
    void clear() const;          // removes every file

private:
    QTemporaryDir m_dir;
};

} // namespace ornivex::test
