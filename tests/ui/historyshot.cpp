// Draws File > History... filled from a temporary record, for README's screenshot (no window system, no
// network: the addresses are never asked):  QT_QPA_PLATFORM=offscreen history_shot OUT.png

#include "engine/downloadrecord.h"
#include "recordingdesktop.h"
#include "ui/historydialog.h"

#include <QApplication>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>

// Fills a temporary SQLite record with made-up history lines, opens the history dialog on that
// file and saves a picture of it under the name given as the one argument. The dialog gets no
// lines directly: the file path is all that joins it to the record, so the lines must be written
// first. The exit code is 0 for a saved picture, 1 when saving fails and 2 for a wrong number of
// arguments.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: history_shot OUT.png\n");
        return 2;
    }
    // Set before the dialog exists, so dates and numbers that follow the default locale look alike
    // on each machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("downloads.sqlite"));
    const QString folder = QStringLiteral("/home/ann/Downloads/releases");
    struct Line {
        const char* name;
        qint64 size;
        const char* outcome;
        const char* error;
    };
    // Sizes are MiB shifted to bytes: 38 << 20 is 39,845,888. A size of -1 marks a line that saved
    // no file.
    const Line lines[] = {
        {"dataset-2026-part01.tar.gz", 38 << 20, "downloaded", ""},
        {"dataset-2026-part02.tar.gz", 41 << 20, "downloaded", ""},
        {"missing-readme.txt", -1, "failed", "HTTP 404 Not Found"},
        {"installer-4.2.0-amd64.iso", 734 << 20, "resumed", ""},
        {"photos-archive.tar.xz", 212 << 20, "unchanged", ""},
        {"maps-europe.pbf", -1, "stopped", "Transfer stopped"},
        {"lecture-video-07.mp4", 96 << 20, "downloaded", ""},
        {"backup-db.sql.gz", 12 << 20, "downloaded", ""},
    };
    {
        // The block ends the record's life before the dialog opens the same file.
        ornivex::engine::DownloadRecord record(path);
        qint64 time = QDateTime(QDate(2026, 12, 17), QTime(9, 41)).toSecsSinceEpoch();
        for (const Line& l : lines) {
            const QString name = QString::fromLatin1(l.name);
            const bool saved = l.size >= 0;
            // Each line ends 67 seconds after the one before: the first at 09:42:07, the eighth at
            // 09:49:56.
            record.noteHistory({QStringLiteral("https://files.example.org/releases/") + name,
                                saved ? folder + u'/' + name : QString(), folder, l.size, time += 67,
                                QString::fromLatin1(l.outcome), QString::fromLatin1(l.error)});
        }
    }
    ornivex::test::RecordingDesktop desktop;
    ornivex::ui::HistoryDialog dialog(path, desktop, nullptr);
    dialog.resize(1060, 360);
    dialog.show();
    auto* table = dialog.findChild<QTableView*>(QStringLiteral("HistoryTable"));
    // The history lists the newest line first, so row 2 is the stopped maps-europe.pbf.
    table->selectionModel()->select(table->model()->index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QApplication::processEvents();
    return dialog.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
