// Times keystrokes in a long URL list through the real main window on the offscreen platform: what one
// keystroke costs the UI thread (the key event, every event it leaves behind, and the repaint), as CPU
// time of that thread (what the keystroke costs, whatever else the machine runs) and as wall-clock time,
// and how long list.txt takes to show it.
//
//   bench_typing [lines] [keystrokes per kind]      defaults: 200000 lines, 200 keystrokes
#include "recordingdesktop.h"
#include "ui/appform.h"
#include "ui/desktop.h"
#include "ui/ornivexapplication.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace ornivex::app;
using namespace ornivex::ui;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The CPU time of the calling thread in milliseconds.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Figures {
    double median, p90, max;
};

Figures Summary(std::vector<double> values) {
    if (values.empty())
        return {0, 0, 0};
    std::sort(values.begin(), values.end());
    auto at = [&](double q) {
        return values[std::min(values.size() - 1, size_t(q * values.size()))];
    };
    return {at(0.5), at(0.9), values.back()};
}

struct Kind {
    const char* name;
    int line;       // where the caret goes before the keystrokes: a line index, -1 for the end
    Qt::Key key;    // the key pressed
    char text;      // its character, 0 for none
    int sizeChange; // what one keystroke does to the size of list.txt
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ornivex::test::RecordingDesktop desktop; // opens nothing and answers every question with No
    desktop.printMessages();
    OrnivexApplication app(argc, argv, desktop);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int keystrokes = argc > 2 ? std::atoi(argv[2]) : 200;

    QTemporaryDir program(QDir::tempPath() + QStringLiteral("/ornivex-typing-XXXXXX"));
    const QString executable = program.filePath(QStringLiteral("ornivex"));
    QFile::link(QCoreApplication::applicationFilePath(), executable);
    const QString listPath = program.filePath(QStringLiteral("list.txt"));
    {
        QByteArray text;
        text.reserve(qsizetype(lines) * 64);
        for (int i = 0; i < lines; ++i)
            text += QStringLiteral("https://files.example.com/downloads/2024/archive-%1.zip\r\n")
                        .arg(i, 7, 10, QChar(u'0'))
                        .toLatin1();
        QFile file(listPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return 1;
    }
    const qint64 initialSize = QFileInfo(listPath).size();

    const Clock::time_point created = Clock::now();
    AppFormEnvironment environment;
    environment.executablePath = executable;
    environment.desktop = &desktop;
    environment.makerServices.host = QStringLiteral("127.0.0.1:1"); // the update check stays on this machine
    TAppForm form(environment);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    std::printf("%d lines, list.txt %.1f MB; window up in %.0f ms\n", lines, initialSize / 1e6,
                Ms(Clock::now() - created));
    auto* memo = form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));

    const Kind kinds[] = {
        {"character at the end", -1, Qt::Key_X, 'x', 1},
        {"character in the middle", lines / 2, Qt::Key_X, 'x', 1},
        {"Backspace in the middle", lines / 2, Qt::Key_Backspace, 0, -1},
        {"Enter in the middle", lines / 2, Qt::Key_Return, 0, 2},
    };
    std::printf("%-25s | UI thread CPU: median    p90    max | wall: median    p90    max | list.txt after\n",
                "keystroke");
    qint64 expectedSize = QFileInfo(listPath).size();
    for (const Kind& kind : kinds) {
        QTextCursor cursor = memo->textCursor();
        if (kind.line < 0) {
            cursor.movePosition(QTextCursor::End);
        } else {
            cursor.setPosition(memo->document()->findBlockByNumber(kind.line).position());
            cursor.movePosition(QTextCursor::EndOfBlock);
        }
        memo->setTextCursor(cursor);
        QCoreApplication::processEvents();
        QTest::qWait(200);
        expectedSize = QFileInfo(listPath).size();

        std::vector<double> cpu;
        std::vector<double> wall;
        std::vector<double> lag;
        for (int i = 0; i < keystrokes; ++i) {
            const Clock::time_point start = Clock::now();
            const double startCpu = ThreadCpuMs();
            QTest::keyClick(memo, kind.key);
            QCoreApplication::processEvents();
            cpu.push_back(ThreadCpuMs() - startCpu);
            wall.push_back(Ms(Clock::now() - start));

            // A line typed at the end gains its CR LF with the first character.
            expectedSize += kind.sizeChange +
                            (kind.line < 0 && i == 0 && memo->document()->lastBlock().length() == 2 ? 2 : 0);
            while (QFileInfo(listPath).size() != expectedSize && Ms(Clock::now() - start) < 5000)
                QTest::qWait(1);
            lag.push_back(Ms(Clock::now() - start));
            // About twenty keystrokes a second, a fast typist.
            QTest::qWait(std::max(1, 50 - int(Ms(Clock::now() - start))));
        }
        const Figures c = Summary(cpu);
        const Figures w = Summary(wall);
        std::printf("%-25s |            %6.2f %6.2f %6.2f |       %6.2f %6.2f %6.2f | %6.1f ms\n", kind.name,
                    c.median, c.p90, c.max, w.median, w.p90, w.max, Summary(lag).median);
    }
    return 0;
}
