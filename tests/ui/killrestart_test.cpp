// The program killed (SIGKILL) while it rewrites a long list.txt, again and again (at random moments, and
// the moment a write has begun): each restart must find the list as it was before one of the edits, whole,
// never a cut or mixed file.

#include "tempdir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>

using ornivex::test::TempDir;

namespace {

constexpr int kBaseLines = 60000;
constexpr int kRounds = 6;

QByteArray BaseLine(int i) {
    return "https://files.example.com/downloads/2024/archive-" + QByteArray::number(i) + ".zip\r\n";
}

// The number of lines appended after the base, or -1 when the file is not the base followed by
// "http://added.example/1", "/2", ... each whole and followed by CR LF.
int AppendedLines(QByteArrayView file) {
    qsizetype at = 0;
    for (int i = 0; i < kBaseLines; ++i) {
        const QByteArray line = BaseLine(i);
        if (!file.sliced(at).startsWith(line))
            return -1;
        at += line.size();
    }
    int added = 0;
    while (at < file.size()) {
        const QByteArray line = "http://added.example/" + QByteArray::number(added + 1) + "\r\n";
        if (!file.sliced(at).startsWith(line))
            return -1;
        at += line.size();
        ++added;
    }
    return added;
}

QByteArray RunEditor(const QStringList& args, int timeoutMs = 60000) {
    QProcess p;
    p.start(QStringLiteral(ORNIVEX_LIST_EDITOR), args);
    if (!p.waitForFinished(timeoutMs))
        return "timed out";
    return p.readAllStandardOutput().trimmed();
}

TEST(KillDuringListWrite, RestartFindsAWholeList) {
    TempDir dir;
    QByteArray base;
    for (int i = 0; i < kBaseLines; ++i)
        base += BaseLine(i);
    dir.write("list.txt", base);

    int cutWrites = 0; // kills that caught a temporary file being written
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        QProcess editor;
        editor.start(QStringLiteral(ORNIVEX_LIST_EDITOR), {QStringLiteral("edit"), dir.path()});
        ASSERT_TRUE(editor.waitForReadyRead(60000));
        ASSERT_EQ(editor.readLine().trimmed(), "editing");
        if (round % 2 == 0) {
            QThread::msleep(50 + QRandomGenerator::global()->bounded(400));
        } else {
            // The moment a new list is being written: its temporary file appears beside list.txt.
            QElapsedTimer waited;
            waited.start();
            while (QDir(dir.path()).entryList({"list.txt.*.tmp"}, QDir::Files).isEmpty() &&
                   waited.elapsed() < 3000)
                QThread::usleep(100);
        }
        editor.kill();
        ASSERT_TRUE(editor.waitForFinished(10000));

        for (const QString& name : dir.entries())
            if (name.endsWith(".tmp")) {
                ++cutWrites;
                QFile::remove(dir.file(name));
            }
        const QByteArray file = dir.read("list.txt");
        const int added = AppendedLines(file);
        ASSERT_GE(added, 0) << "list.txt is not a whole list (" << file.size() << " bytes)";

        // The restart shows exactly that list.
        const QByteArray last =
            added ? "http://added.example/" + QByteArray::number(added) : BaseLine(kBaseLines - 1).trimmed();
        EXPECT_EQ(RunEditor({QStringLiteral("show"), dir.path()}),
                  QByteArray::number(kBaseLines + added + 1) + ' ' + last);
        EXPECT_EQ(dir.read("list.txt"), file);
        // Each round appends from 1 again.
        dir.write("list.txt", base);
    }
    std::printf("kills during a write of list.txt: %d of %d\n", cutWrites, kRounds);
}

} // namespace
