// A long multi-threaded run through the real main window on the offscreen platform, against the local
// test server with a mix of whole, slow, missing and cut answers; once alone and once with three grabber
// windows appending to the URL list while it runs. A 10 ms timer on the UI thread records how long the
// event loop was held; at the end the counters, every file, the Error Log, the run report and the list
// are checked. Exits non-zero when a check fails; timings are reported, never judged.
//
//   bench_load [plain|grabbers|all] [lines] [links per grabber page] [in flight] [list|transfers]
//   defaults: all 10000 3000 0 list (in flight: the "Simultaneous Downloads" and "Connections per Host"
//   options, 0 leaves them at their defaults; the tab shown during the run: "transfers" keeps the
//   Transfers tab in front, so its rows are refreshed throughout)
#include "app/session.h"
#include "loadserver.h"
#include "recordingdesktop.h"
#include "testserver.h"
#include "ui/appform.h"
#include "ui/desktop.h"
#include "ui/formurlgrabber.h"
#include "ui/transfersmodel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace ornivex;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// A held event loop shows as a late tick of a 10 ms timer.
struct Gap {
    double atMs;   // since the click, when the late tick came
    double ms;     // since the tick before it
    int listLines; // the editor's blocks then
    qint64 ended;  // lines of the run ended by then
};

struct GapFigures {
    double p50 = 0, p99 = 0, max = 0;
    int over50 = 0, over100 = 0;
};

GapFigures Summarise(const std::vector<Gap>& gaps) {
    GapFigures f;
    std::vector<double> ms;
    for (const Gap& g : gaps) {
        ms.push_back(g.ms);
        f.over50 += g.ms > 50;
        f.over100 += g.ms > 100;
    }
    if (ms.empty())
        return f;
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) {
        return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))];
    };
    f.p50 = at(0.5);
    f.p99 = at(0.99);
    f.max = ms.back();
    return f;
}

// Collects the failed checks of one scenario.
class Checks {
public:
    void expect(bool ok, const QString& what) {
        ++m_count;
        if (!ok) {
            m_failed.append(what);
            std::printf("  FAILED: %s\n", qPrintable(what));
        }
    }
    int count() const { return m_count; }
    int failed() const { return int(m_failed.size()); }

private:
    int m_count = 0;
    QStringList m_failed;
};

struct Options {
    bool plain = true;
    bool grabbers = true;
    int lines = 10000;
    int links = 3000;
    int inFlight = 0;          // lines in flight and per host; 0: the options' defaults
    bool transfersTab = false; // the Transfers tab in front during the run
};

constexpr int kGrabbers = 3;
// A blank line after every this many lines: the run skips it and counts it nowhere.
constexpr int kBlankEvery = 2000;

QString Url(const test::TestServer& server, const std::string& path) {
    return QString::fromStdString(server.url(path));
}

// The grabbed links: each window's own, and some on all three pages.
QString OwnLink(int window, int j) {
    return QStringLiteral("/grabbed/w%1/link-%2.bin").arg(window).arg(j);
}
QString SharedLink(int j) {
    return QStringLiteral("/grabbed/shared/link-%1.bin").arg(j);
}

// Window k's page: its own links, the shared ones and some lines already in the list, each written twice.
std::string GrabberPage(const test::TestServer& server, int window, int links, int lines) {
    std::string once;
    for (int j = 0; j < links; ++j)
        once += "<li><a href=\"" + OwnLink(window, j).toStdString() + "\">file</a></li>\n";
    for (int j = 0; j < links / 6; ++j)
        once += "<li><a href=\"" + SharedLink(j).toStdString() + "\">shared</a></li>\n";
    for (int j = 0; j < 100; ++j)
        once +=
            "<li><a href=\"" + server.url(bench::PathOf((j * 37 + window) % lines)) + "\">listed</a></li>\n";
    return "<html><body><ul>\n" + once + once + "</ul></body></html>\n";
}

// Every line meant to succeed has its whole file and no ".part"; no line meant to fail has a file under
// its final name; nothing else is in the folder but the ".part" files of cut transfers.
void CheckFiles(const QDir& folder, int lines, Checks& checks) {
    int wrong = 0, missing = 0, parts = 0, failedWithFile = 0, cutParts = 0;
    for (int i = 0; i < lines; ++i) {
        const QString name = bench::FileNameOf(i);
        const QString path = folder.filePath(name);
        if (bench::MeantToFail(bench::AnswerFor(i))) {
            failedWithFile += QFileInfo::exists(path);
            cutParts += QFileInfo::exists(path + QStringLiteral(".part"));
            continue;
        }
        parts += QFileInfo::exists(path + QStringLiteral(".part"));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            ++missing;
            continue;
        }
        const QByteArray bytes = file.readAll();
        const std::string expected = bench::BodyOf(i);
        if (bytes.size() != qsizetype(expected.size()) ||
            std::memcmp(bytes.constData(), expected.data(), expected.size()) != 0)
            ++wrong;
    }
    const int entries = int(folder.entryList(QDir::Files | QDir::Hidden).size());
    int meantToSucceed = 0;
    for (int i = 0; i < lines; ++i)
        meantToSucceed += !bench::MeantToFail(bench::AnswerFor(i));
    std::printf("  files: %d complete of %d, %d missing, %d wrong, %d .part left by successes, %d .part "
                "left by cut transfers, %d failed lines with a final file\n",
                meantToSucceed - missing - wrong, meantToSucceed, missing, wrong, parts, cutParts,
                failedWithFile);
    checks.expect(missing == 0, QStringLiteral("every successful line has its file"));
    checks.expect(wrong == 0, QStringLiteral("every file has the size and bytes the server sent"));
    checks.expect(parts == 0, QStringLiteral("no .part file left for a success"));
    checks.expect(failedWithFile == 0, QStringLiteral("no failed line has a file under its final name"));
    checks.expect(entries == meantToSucceed + cutParts, QStringLiteral("no other file in the save folder"));
}

struct Result {
    QString name;
    int lines = 0;
    double wallMs = 0;
    GapFigures gaps;
    int checks = 0;
    int failed = 0;
};

bool RunScenario(bool withGrabbers, const Options& options, Result& result) {
    result.name = withGrabbers ? QStringLiteral("with 3 grabber windows") : QStringLiteral("alone");
    if (options.transfersTab)
        result.name += QStringLiteral(", Transfers");
    result.lines = options.lines;
    std::printf("== %d lines, multi-threaded, %s ==\n", options.lines, qPrintable(result.name));
    Checks checks;

    test::TestServer server;
    bench::ServeLoadPlan(server);
    for (int k = 0; k < kGrabbers; ++k) {
        auto page = std::make_shared<std::string>(GrabberPage(server, k, options.links, options.lines));
        server.route(
            "/page/" + std::to_string(k) + ".html",
            [page](const test::Request&, test::Connection& c) { c.respond("HTTP/1.1 200 OK", *page); });
    }

    // The program's folder (its data folder: list.txt, settings.ini) and the save folder.
    QTemporaryDir program(QDir::tempPath() + QStringLiteral("/ornivex-load-XXXXXX"));
    QTemporaryDir save(QDir::tempPath() + QStringLiteral("/ornivex-load-save-XXXXXX"));
    QFile::link(QCoreApplication::applicationFilePath(), program.filePath(QStringLiteral("ornivex")));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, program.path());

    QStringList blocks; // the editor's blocks before the run, without the empty one after the last break
    int meantToFail = 0;
    QStringList failingLines;
    for (int i = 0; i < options.lines; ++i) {
        blocks.append(Url(server, bench::PathOf(i)));
        if (bench::MeantToFail(bench::AnswerFor(i))) {
            ++meantToFail;
            failingLines.append(blocks.last());
        }
        if (i % kBlankEvery == kBlankEvery / 2)
            blocks.append(QString());
    }
    {
        const QByteArray text = (blocks.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
        QFile file(program.filePath(QStringLiteral("list.txt")));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return false;
    }

    ornivex::test::RecordingDesktop desktop; // opens nothing and answers every question with No
    desktop.printMessages();
    ui::AppFormEnvironment environment;
    environment.executablePath = program.filePath(QStringLiteral("ornivex"));
    environment.desktop = &desktop;
    // The update check asks a port where nothing listens.
    environment.makerServices.host = QStringLiteral("127.0.0.1:1");
    environment.makerServices.checkTimeoutMs = 2000;
    ui::TAppForm form(environment);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return false;
    auto* memo = form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    auto* errorLog = form.findChild<QPlainTextEdit*>(QStringLiteral("Memo2"));
    auto* button = form.findChild<QPushButton*>(QStringLiteral("BitBtn1"));
    checks.expect(memo->blockCount() == blocks.size() + 1, QStringLiteral("the window shows list.txt"));

    form.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(save.path() + u'/');
    form.findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(false); // no error box
    form.findChild<QCheckBox*>(QStringLiteral("CheckBox4"))->setChecked(true);  // multi-threaded
    form.findChild<QCheckBox*>(QStringLiteral("CheckBox5"))->setChecked(false); // no overwrite
    if (options.inFlight > 0) {
        form.session().options().setNumber(app::Option::Connections, options.inFlight);
        form.session().options().setNumber(app::Option::PerHost, options.inFlight);
    }
    auto* transfers = form.findChild<QTableView*>(QStringLiteral("TransfersView"));
    if (options.transfersTab)
        form.findChild<QTabWidget*>(QStringLiteral("PageControl1"))
            ->setCurrentWidget(transfers->parentWidget());
    const auto* transfersModel = qobject_cast<const ui::TransfersModel*>(transfers->model());
    // The most rows of transfers (in flight, or ended in the last seconds) the tab showed at once.
    int mostRows = 0;

    struct Grabber {
        ui::TFormURLGrabber* window;
        QPushButton* start;
        bool started = false;
        double endedAtMs = -1;
        bool endedDuringRun = false;
    };
    std::vector<Grabber> grabbers;
    if (withGrabbers) {
        for (int k = 0; k < kGrabbers; ++k) {
            ui::TFormURLGrabber* window = ui::TFormURLGrabber::Open(form);
            window->findChild<QLineEdit*>(QStringLiteral("Edit1"))
                ->setText(Url(server, "/page/" + std::to_string(k) + ".html"));
            grabbers.push_back({window, window->findChild<QPushButton*>(QStringLiteral("Button1"))});
        }
    }
    QTest::qWait(300);
    server.resetStats();

    // The run, in an event loop of its own: nothing but the window's work and the ticks runs in it.
    QEventLoop loop;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(10);
    std::vector<Gap> gaps;
    Clock::time_point clicked{}, last{}, runEnded{};
    bool running = false, timedOut = false;
    int blocksAtRunEnd = 0;
    auto runLines = [&] {
        const auto& c = form.session().run().state().counters;
        return c.Downloaded.load() + c.Errors.load();
    };
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        if (running) {
            gaps.push_back({Ms(now - clicked), Ms(now - last), memo->blockCount(), runLines()});
            if (!transfersModel->showsRecords())
                mostRows = std::max(mostRows, transfersModel->rowCount());
            // The grabbers start while the run goes, one after the other: at a tenth, two and three
            // tenths of its lines.
            for (size_t k = 0; k < grabbers.size(); ++k)
                if (!grabbers[k].started && runLines() >= qint64(k + 1) * options.lines / 10) {
                    grabbers[k].started = true;
                    grabbers[k].start->click();
                }
            for (Grabber& g : grabbers)
                if (g.started && g.endedAtMs < 0 && g.start->text() == QStringLiteral("START")) {
                    g.endedAtMs = Ms(now - clicked);
                    g.endedDuringRun = form.session().run().going();
                }
            if (runEnded == Clock::time_point{} && !form.session().run().going()) {
                runEnded = now;
                blocksAtRunEnd = memo->blockCount();
            }
            const bool grabbing = std::any_of(grabbers.begin(), grabbers.end(),
                                              [](const Grabber& g) { return g.endedAtMs < 0; });
            if (runEnded != Clock::time_point{} && !grabbing)
                loop.quit();
        }
        last = now;
    });
    QTimer::singleShot(0, &loop, [&] {
        clicked = Clock::now();
        last = clicked;
        running = true;
        button->click();
        if (!form.session().run().going())
            std::printf("  the run did not start\n");
    });
    QTimer::singleShot(600000, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    ticks.start();
    loop.exec();
    ticks.stop();
    checks.expect(!timedOut, QStringLiteral("the run ended within 10 minutes"));
    if (timedOut)
        return false;

    result.wallMs = Ms(runEnded - clicked);
    result.gaps = Summarise(gaps);
    const auto& counters = form.session().run().state().counters;
    const int nonEmpty = options.lines;
    std::printf(
        "  run: %.2f s; Total %lld, Downloaded %lld, Errors %lld, Downloading %lld; %d lines meant to "
        "fail\n",
        result.wallMs / 1000, counters.Total.load(), counters.Downloaded.load(), counters.Errors.load(),
        counters.Downloading.load(), meantToFail);
    std::printf("  event loop: %zu ticks; gap median %.1f ms, 99th percentile %.1f ms, longest %.1f ms; "
                "%d over 50 ms, %d over 100 ms\n",
                gaps.size(), result.gaps.p50, result.gaps.p99, result.gaps.max, result.gaps.over50,
                result.gaps.over100);
    if (options.transfersTab)
        std::printf("  Transfers tab: at most %d rows of transfers during the run, %d lines after it\n",
                    mostRows, transfers->model()->rowCount());
    std::vector<Gap> longest = gaps;
    std::sort(longest.begin(), longest.end(), [](const Gap& a, const Gap& b) { return a.ms > b.ms; });
    for (size_t i = 0; i < std::min<size_t>(5, longest.size()); ++i)
        std::printf("    gap %.1f ms at %.0f ms (list blocks %d, run lines ended %lld)\n", longest[i].ms,
                    longest[i].atMs, longest[i].listLines, longest[i].ended);

    checks.expect(counters.Downloaded + counters.Errors == nonEmpty,
                  QStringLiteral("Downloaded + Errors == the non-empty lines"));
    checks.expect(counters.Errors == meantToFail, QStringLiteral("Errors == the lines meant to fail"));
    checks.expect(counters.Downloading == 0, QStringLiteral("Downloading is 0 at the end"));
    // A multi-threaded run takes its line count once, at its start: blank lines in it, appended ones not.
    checks.expect(counters.Total == blocks.size(), QStringLiteral("Total == the list's lines at the start"));
    checks.expect(errorLog->blockCount() == meantToFail && !errorLog->toPlainText().isEmpty(),
                  QStringLiteral("one Error Log line per failed line"));
    checks.expect(desktop.messages().empty(), QStringLiteral("no message box"));
    checks.expect(form.session().run().state().report.failedLines() == failingLines,
                  QStringLiteral("the run report's failed lines are the lines meant to fail"));

    // Every line of the run was asked for exactly once, and nothing appended during the run was fetched.
    {
        QHash<QString, int> asked;
        int grabbedAsked = 0;
        for (const test::Request& r : server.requests()) {
            const QString target = QString::fromStdString(r.target);
            if (target.startsWith(QStringLiteral("/grabbed/")))
                ++grabbedAsked;
            else if (!target.startsWith(QStringLiteral("/page/")))
                ++asked[target];
        }
        bool once = asked.size() == nonEmpty;
        for (int i = 0; i < nonEmpty && once; ++i)
            once = asked.value(QString::fromStdString(bench::PathOf(i))) == 1;
        checks.expect(once, QStringLiteral("every line of the run was asked for exactly once"));
        checks.expect(grabbedAsked == 0, QStringLiteral("no appended line was fetched by the run"));
    }
    CheckFiles(QDir(save.path()), options.lines, checks);
    if (options.transfersTab) {
        // The rows of lines in flight and of those that ended in the last seconds, then every line.
        checks.expect(mostRows > 1, QStringLiteral("the Transfers tab showed the lines in flight"));
        QTest::qWait(400);
        checks.expect(transfers->model()->rowCount() == nonEmpty,
                      QStringLiteral("the Transfers tab lists every line after the run"));
    }

    if (withGrabbers) {
        // The list: the lines before the run unchanged and in place, then every grabbed link once.
        const QStringList now = memo->toPlainText().split(u'\n');
        QSet<QString> expected;
        for (int k = 0; k < kGrabbers; ++k)
            for (int j = 0; j < options.links; ++j)
                expected.insert(Url(server, OwnLink(k, j).toStdString()));
        for (int j = 0; j < options.links / 6; ++j)
            expected.insert(Url(server, SharedLink(j).toStdString()));
        const bool kept = now.size() >= blocks.size() && now.mid(0, blocks.size()) == blocks;
        const QStringList appended = kept ? now.mid(blocks.size()) : QStringList();
        const QStringList appendedLines = appended.mid(0, appended.size() - 1); // the last block is empty
        const QSet<QString> appendedSet(appendedLines.begin(), appendedLines.end());
        int during = 0;
        for (const Grabber& g : grabbers)
            during += g.endedDuringRun;
        std::printf("  list: %lld lines before, %lld appended (%d expected); %d of %d grabs ended during the "
                    "run; %d blocks at the run's end\n",
                    qlonglong(blocks.size()), qlonglong(appendedLines.size()), int(expected.size()), during,
                    kGrabbers, blocksAtRunEnd);
        for (const Grabber& g : grabbers)
            std::printf("    grab ended at %.0f ms\n", g.endedAtMs);
        checks.expect(kept, QStringLiteral("no line there before the run was lost, moved or changed"));
        checks.expect(appended.isEmpty() || appended.last().isEmpty(),
                      QStringLiteral("the list ends with a break"));
        checks.expect(appendedLines.size() == expected.size() && appendedSet == expected,
                      QStringLiteral("every grabbed link is in the list exactly once"));
        checks.expect(during == kGrabbers, QStringLiteral("every grab ended during the run"));

        // The run's view of the list and list.txt follow the editor.
        QStringList editorLines = now;
        if (!editorLines.isEmpty() && editorLines.last().isEmpty())
            editorLines.removeLast();
        checks.expect(form.session().list().lines().lines() == editorLines,
                      QStringLiteral("the run's lines follow the editor"));
        form.session().list().flush();
        QFile listFile(program.filePath(QStringLiteral("list.txt")));
        listFile.open(QIODevice::ReadOnly);
        QStringList fileLines = QString::fromUtf8(listFile.readAll()).split(QStringLiteral("\r\n"));
        if (!fileLines.isEmpty() && fileLines.last().isEmpty())
            fileLines.removeLast();
        checks.expect(fileLines == editorLines, QStringLiteral("list.txt holds the editor's lines"));
        for (Grabber& g : grabbers)
            g.window->close();
    }

    result.checks = checks.count();
    result.failed = checks.failed();
    std::printf("  checks: %d of %d passed\n", checks.count() - checks.failed(), checks.count());
    return checks.failed() == 0;
}

} // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Options options;
    if (argc > 1) {
        const QString which = QString::fromLatin1(argv[1]);
        options.plain = which == u"plain" || which == u"all";
        options.grabbers = which == u"grabbers" || which == u"all";
        if (!options.plain && !options.grabbers) {
            std::fprintf(
                stderr, "usage: bench_load [plain|grabbers|all] [lines] [links per grabber page] [in flight] "
                        "[list|transfers]\n");
            return 2;
        }
    }
    if (argc > 2)
        options.lines = std::max(100, std::atoi(argv[2]));
    if (argc > 3)
        options.links = std::max(6, std::atoi(argv[3]));
    if (argc > 4)
        options.inFlight = std::clamp(std::atoi(argv[4]), 0, 64);
    if (argc > 5)
        options.transfersTab = QLatin1StringView(argv[5]) == u"transfers";

    bool passed = true;
    std::vector<Result> results;
    for (const bool withGrabbers : {false, true}) {
        if (withGrabbers ? !options.grabbers : !options.plain)
            continue;
        Result result;
        passed = RunScenario(withGrabbers, options, result) && passed;
        results.push_back(result);
    }
    std::printf("\n%-34s | %6s | %8s | %12s | %11s | %10s | %s\n", "scenario", "lines", "wall s",
                "longest gap", "p99 gap", "median gap", "checks passed");
    for (const Result& r : results)
        std::printf("%-34s | %6d | %8.2f | %9.1f ms | %8.1f ms | %7.1f ms | %d of %d\n", qPrintable(r.name),
                    r.lines, r.wallMs / 1000, r.gaps.max, r.gaps.p99, r.gaps.p50, r.checks - r.failed,
                    r.checks);
    return passed ? 0 : 1;
}
