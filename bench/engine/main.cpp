// ornivex-bench LIST FOLDER [--sequential|--multi] [--ca FILE] [--workers N] [--drop-reports]
//               [--keep-connections] [--connections N] [--per-host M] [--limit-rate KIB]
//               [--skip-unchanged] [--continue] [--record FILE] [--checksums FILE]
//
// Downloads every line of LIST into FOLDER through TDownloader, as a press of "DOWNLOAD ALL" would,
// with "Overwrite" on and "Display Errors" off. The run's reports are handed over to the main thread
// as the window would receive them, unless --drop-reports. --skip-unchanged and --continue need the
// record of downloads that --record names; with either, a last line on stderr gives the lines
// downloaded, unchanged and resumed and the bytes fetched by this run. Exits with 1 when any line
// failed, 2 on bad arguments.
#include "engine/downloader.h"
#include "engine/runcontext.h"
#include "queuedhost.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <cstring>

using namespace ornivex;

namespace {

int usage() {
    std::fprintf(stderr, "usage: ornivex-bench LIST FOLDER [--sequential|--multi] [--ca FILE] [--workers N]\n"
                         "                     [--drop-reports] [--keep-connections] [--connections N]\n"
                         "                     [--per-host M] [--limit-rate KIB]\n"
                         "                     [--skip-unchanged] [--continue] [--record FILE]\n"
                         "                     [--checksums FILE]\n"
                         "--skip-unchanged and --continue need --record.\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList positional;
    bool multi = true;
    QString caFile;
    int workers = 0;
    bool handOver = true;
    bool keepConnections = false;
    bool skipUnchanged = false, resume = false;
    QString recordPath, checksumsFile;
    engine::DownloadOptions defaults;
    int connections = defaults.connections, perHost = defaults.perHost, limitRate = defaults.limitRateKiB;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--sequential"))
            multi = false;
        else if (a == QLatin1String("--multi"))
            multi = true;
        else if (a == QLatin1String("--ca") && i + 1 < args.size())
            caFile = args.at(++i);
        else if (a == QLatin1String("--workers") && i + 1 < args.size())
            workers = args.at(++i).toInt();
        else if (a == QLatin1String("--drop-reports"))
            handOver = false;
        else if (a == QLatin1String("--keep-connections"))
            keepConnections = true;
        else if (a == QLatin1String("--connections") && i + 1 < args.size())
            connections = args.at(++i).toInt();
        else if (a == QLatin1String("--per-host") && i + 1 < args.size())
            perHost = args.at(++i).toInt();
        else if (a == QLatin1String("--limit-rate") && i + 1 < args.size())
            limitRate = args.at(++i).toInt();
        else if (a == QLatin1String("--skip-unchanged"))
            skipUnchanged = true;
        else if (a == QLatin1String("--continue"))
            resume = true;
        else if (a == QLatin1String("--record") && i + 1 < args.size())
            recordPath = args.at(++i);
        else if (a == QLatin1String("--checksums") && i + 1 < args.size())
            checksumsFile = args.at(++i);
        else if (a.startsWith(QLatin1String("--")))
            return usage();
        else
            positional << a;
    }
    // A record the benchmark does not name would be a fresh one every run, and remember nothing.
    if (positional.size() != 2 || ((skipUnchanged || resume) && recordPath.isEmpty()))
        return usage();

    QFile listFile(positional.at(0));
    if (!listFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qUtf8Printable(positional.at(0)));
        return 2;
    }
    engine::UrlList list;
    list.setText(QString::fromUtf8(listFile.readAll()));

    engine::DownloadOptions options;
    options.saveFolder = positional.at(1);
    options.overwrite = true;
    options.multiThreaded = multi;
    options.keepConnections = keepConnections;
    options.connections = connections;
    options.perHost = perHost;
    options.limitRateKiB = limitRate;
    options.skipUnchanged = skipUnchanged;
    options.resume = resume;
    options.checksumsFile = checksumsFile;
    options.userAgent = QStringLiteral("Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) "
                                       "Chrome/41.0.2228.0 Safari/537.36");
    engine::SharedOptions shared;
    shared.set(options);

    engine::RunState state;
    bench::QueuedHost host(handOver);
    engine::RunContext run{state, shared, list, host, {}};
    run.network.caFile = caFile;
    run.maxParallel = workers;
    run.recordPath = recordPath;

    if (!engine::SaveFolderWritable(options.saveFolder)) {
        std::fprintf(stderr, "cannot write to %s\n", qUtf8Printable(options.saveFolder));
        return 2;
    }
    QTimer::singleShot(0, [&run] { engine::TDownloader::Start(run); });
    app.exec();

    std::fprintf(stderr, "%s: %lld lines, %lld errors, %lld reports %s, %u ms\n",
                 multi ? "multi-threaded" : "sequential", qlonglong(list.count()), qlonglong(host.errors()),
                 qlonglong(host.reports()), handOver ? "handed to the main thread" : "dropped",
                 host.elapsedMs());
    if (skipUnchanged || resume) {
        // Counted from the run's records, where every line has one outcome (the counters count a
        // resumed line among the downloaded ones).
        using Outcome = engine::LineRecord::Outcome;
        qint64 downloaded = 0, unchanged = 0, resumed = 0, fetched = 0;
        for (const engine::LineRecord& r : state.report.records()) {
            downloaded += r.outcome == Outcome::Downloaded;
            unchanged += r.outcome == Outcome::Unchanged;
            resumed += r.outcome == Outcome::Resumed;
            fetched += r.bytes;
        }
        std::fprintf(stderr,
                     "remembered: %lld downloaded, %lld unchanged, %lld resumed, %lld bytes fetched\n",
                     qlonglong(downloaded), qlonglong(unchanged), qlonglong(resumed), qlonglong(fetched));
    }
    return host.errors() > 0 ? 1 : 0;
}
