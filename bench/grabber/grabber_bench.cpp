// Times the grabber: link extraction on a large page (MB/s), and a page of 20,000 links grabbed into a
// URL list of 100,000 lines through a real grabber window, from the click on START until START is back.
#include "grabber/collector.h"
#include "grabber/extractlinks.h"
#include "grabber/pagetext.h"
#include "grabber/processlink.h"
#include "recordingdesktop.h"
#include "testserver.h"
#include "ui/appform.h"
#include "ui/formurlgrabber.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <csignal>

using namespace ornivex;

namespace {

// About 16 MB of real documentation pages, one after the other: dense in links, as index pages are.
QByteArray LargePage() {
    QByteArray unit;
    for (const char* name : {"libxslt-api-index.html", "libffi-size-and-alignment.html"}) {
        QFile file(QStringLiteral(ORNIVEX_GRABBER_FIXTURES "/") + QString::fromLatin1(name));
        file.open(QIODevice::ReadOnly);
        unit += file.readAll();
    }
    QByteArray page;
    while (page.size() < 16 * 1000 * 1000)
        page += unit;
    return page;
}

const QString kStart = QStringLiteral("http://docs.example.org/libxslt/html/index.html");

// The collector's work on a fetched page: decoding, extraction and resolution of every value.
void DecodeExtractResolve(benchmark::State& state) {
    const QByteArray bytes = LargePage();
    qint64 links = 0;
    for (auto _ : state) {
        const QString page = grabber::DecodePage(bytes);
        const grabber::LinkResolver resolver(kStart);
        grabber::ExtractLinks(page, kStart, [&](QStringView value, const QString&) {
            benchmark::DoNotOptimize(resolver.resolve(value));
            ++links;
            return true;
        });
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["links"] = benchmark::Counter(double(links) / double(state.iterations()));
}

// Extraction alone, on the text.
void Extract(benchmark::State& state) {
    const QString page = grabber::DecodePage(LargePage());
    for (auto _ : state)
        grabber::ExtractLinks(page, kStart, [](QStringView value, const QString&) {
            benchmark::DoNotOptimize(value);
            return true;
        });
    state.SetBytesProcessed(state.iterations() * page.size());
}

// Decoding alone: bytes to text with CR LF lines.
void Decode(benchmark::State& state) {
    const QByteArray bytes = LargePage();
    for (auto _ : state)
        benchmark::DoNotOptimize(grabber::DecodePage(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// A list of typical download addresses, each followed by a line break.
QString ArchiveList(int lines) {
    QString list;
    for (int i = 0; i < lines; ++i)
        list += QStringLiteral("https://files.example.com/downloads/2024/archive-%1.zip\n")
                    .arg(i, 7, 10, QChar(u'0'));
    return list;
}

// The main window in a program folder of its own, which is its data folder.
struct MainWindow {
    QTemporaryDir program{QDir::tempPath() + QStringLiteral("/ornivex-bench-XXXXXX")};
    bool linked =
        QFile::link(QCoreApplication::applicationFilePath(), program.filePath(QStringLiteral("ornivex")));
    test::RecordingDesktop desktop;
    ui::TAppForm form{environment()};

    ui::AppFormEnvironment environment() {
        ui::AppFormEnvironment e;
        e.executablePath = program.filePath(QStringLiteral("ornivex"));
        e.desktop = &desktop;
        e.makerServices.host = QStringLiteral("127.0.0.1:1"); // the update check stays on this machine
        return e;
    }
};

// The URL list: range(0) lines already there; the page: range(1) new links, each written twice (its
// second copy is a duplicate), so 2 x range(1) values are judged.
void GrabIntoList(benchmark::State& state) {
    const int listLines = int(state.range(0));
    const int pageLinks = int(state.range(1));
    test::TestServer server;
    std::string page;
    for (int copy = 0; copy < 2; ++copy)
        for (int i = 0; i < pageLinks; ++i)
            page += "<li><a href=\"/files/2024/new-" + std::to_string(i) + ".zip\">file</a></li>\n";
    server.route("/links.html",
                 [&page](const test::Request&, test::Connection& c) { c.respond("HTTP/1.1 200 OK", page); });
    const QString list = ArchiveList(listLines);
    MainWindow window;
    ui::TAppForm& form = window.form;
    form.show();
    auto* memo = form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    auto* status = form.findChild<QStatusBar*>(QStringLiteral("StatusBar1"))->findChild<QLabel*>();

    for (auto _ : state) {
        memo->setPlainText(list);
        ui::TFormURLGrabber* window = ui::TFormURLGrabber::Open(form);
        window->findChild<QLineEdit*>(QStringLiteral("Edit1"))
            ->setText(QString::fromStdString(server.url("/links.html")));
        auto* start = window->findChild<QPushButton*>(QStringLiteral("Button1"));
        QTest::qWait(20);
        QElapsedTimer timer;
        timer.start();
        start->click();
        // Until the grab has ended and its last slice of values is in the list.
        const bool ended = QTest::qWaitFor(
            [&] {
                return start->text() == QStringLiteral("START") &&
                       memo->blockCount() - 1 == listLines + pageLinks;
            },
            600000);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!ended || status->text() != QString::number(pageLinks) + QStringLiteral(" new links added"))
            state.SkipWithError("the crawl did not end with the expected count");
        window->close();
        QTest::qWait(20);
    }
    state.counters["lines after"] = double(memo->blockCount() - 1);
}

// For comparison: values handed over one at a time, each one a duplicate test, a change of the list and a
// write of list.txt, as a hand-over per value would cost. Time per value, on a list of range(0) lines.
void AppendOneByOne(benchmark::State& state) {
    MainWindow window;
    ui::TAppForm& form = window.form;
    const QString list = ArchiveList(int(state.range(0)));
    form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->setPlainText(list);
    int n = 0;
    for (auto _ : state)
        form.AppendGrabbedUrls({QStringLiteral("https://files.example.com/new/%1.zip").arg(n++)});
}

} // namespace

BENCHMARK(AppendOneByOne)->Arg(100'000)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeExtractResolve)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(Extract)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(Decode)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(GrabIntoList)
    ->Args({100'000, 20'000})
    ->Args({1'000, 20'000})
    ->Args({100'000, 1'000})
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
