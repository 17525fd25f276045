/*
 * File helpers over a QTemporaryDir, which makes the folder and removes it with the object. Names
 * are taken relative to that folder.
 */
#include "tempdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ornivex::test {

TempDir::TempDir() : m_dir(QDir::tempPath() + "/ornivex-test-XXXXXX") {
}

// A file that cannot be opened reads as empty, just like an empty one.
QByteArray TempDir::read(const QString& name) const {
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TempDir::write(const QString& name, const QByteArray& bytes) const {
    QFile f(file(name));
    // WriteOnly truncates, so old content is replaced.
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

bool TempDir::exists(const QString& name) const {
    return QFileInfo(file(name)).isFile();
}

QStringList TempDir::entries() const {
    // Hidden files count too, so leftovers show up.
    return QDir(path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace ornivex::test

namespace ornivex::test {

void TempDir::clear() const {
    for (const QString& name : entries())
        QFile::remove(file(name));
}

} // namespace ornivex::test
