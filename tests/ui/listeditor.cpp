// The main window as the kill test needs it, in a process of its own.
//
//   list_editor edit FOLDER   opens the window on FOLDER's list.txt, prints "editing" once the list is
//                             restored, then appends "http://added.example/N" (N = 1, 2, ...) to the
//                             URL list, one line per pass of the event loop, until it is killed
//   list_editor show FOLDER   opens the window, prints the number of the editor's lines and its last
//                             non-empty line, and ends
//
// The data folder is FOLDER: the window takes it from a link to this program placed there.
#include "recordingdesktop.h"
#include "ui/appform.h"
#include "ui/desktop.h"
#include "ui/ornivexapplication.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <cstdio>

using namespace ornivex::app;
using namespace ornivex::ui;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ornivex::test::RecordingDesktop desktop; // opens nothing and answers every question with No
    desktop.printMessages();
    OrnivexApplication app(argc, argv, desktop);
    if (argc != 3 || (qstrcmp(argv[1], "edit") != 0 && qstrcmp(argv[1], "show") != 0)) {
        std::fprintf(stderr, "usage: list_editor edit|show FOLDER\n");
        return 2;
    }
    const bool edit = qstrcmp(argv[1], "edit") == 0;
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    const QString executable = folder.filePath(QStringLiteral("ornivex"));
    if (!QFile::exists(executable))
        QFile::link(QCoreApplication::applicationFilePath(), executable);

    AppFormEnvironment environment;
    environment.executablePath = executable;
    environment.desktop = &desktop;
    environment.makerServices.host = QStringLiteral("127.0.0.1:1"); // nothing leaves the machine
    TAppForm form(environment);
    form.show();
    auto* memo = form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    if (!memo)
        return 1;

    if (!edit) {
        QTextBlock last = memo->document()->lastBlock();
        while (last.isValid() && last.text().isEmpty())
            last = last.previous();
        std::printf("%d %s\n", memo->document()->blockCount(), qPrintable(last.text()));
        return 0;
    }

    int added = 0;
    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, memo, [&] {
        QTextCursor cursor(memo->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("http://added.example/%1\n").arg(++added));
    });
    typing.start(0);
    std::printf("editing\n");
    std::fflush(stdout);
    return app.exec();
}
