// bench_cookies [MEGABYTES] [LINES] [--multi]
//
// Writes a cookies file of about MEGABYTES (2) of cookies for many sites, with two cookies of
// 127.0.0.1 among them, and downloads LINES (20) lines of the local test server through the run
// driver with that file, as "DOWNLOAD ALL" would (sequential unless --multi). Prints the file's size
// and cookie count, the time to read it and the run's wall time; exits with 1 when a line failed or a
// request did not carry exactly the tested host's cookies.
#include "engine/cookiefile.h"
#include "engine/downloader.h"
#include "engine/runcontext.h"
#include "recordinghost.h"
#include "testserver.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <mutex>

using namespace ornivex;

namespace {

// Sites as a browser's export holds them: a domain cookie for the site and its subdomains, host
// cookies of its www name, a few with a path or the secure flag; about 100 bytes a cookie.
QByteArray cookiesOfManySites(qint64 bytes, int& count) {
    QByteArray text = "# Netscape HTTP Cookie File\n";
    const QByteArray value(48, 'v');
    for (int site = 0; text.size() < bytes; ++site) {
        const QByteArray domain = "site" + QByteArray::number(site) + (site % 3 ? ".com" : ".example.org");
        text += "." + domain + "\tTRUE\t/\tFALSE\t0\t_ga\tGA1.2." + value + "\n";
        text += "www." + domain + "\tFALSE\t/\tTRUE\t0\tsession\t" + value + "\n";
        text += "#HttpOnly_www." + domain + "\tFALSE\t/account\tFALSE\t4102444800\tauth\t" + value + "\n";
        text += "." + domain + "\tTRUE\t/\tFALSE\t0\tconsent\tyes\n";
        count += 4;
    }
    // The tested host's cookies, after all the others.
    text += "127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\t42\n";
    text += "127.0.0.1\tFALSE\t/files\tFALSE\t0\tpref\tdark\n";
    count += 2;
    return text;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QStringList positional = args;
    const bool multi = positional.removeAll(QStringLiteral("--multi")) > 0;
    const double megabytes = positional.value(0, QStringLiteral("2")).toDouble();
    const int lines = positional.value(1, QStringLiteral("20")).toInt();
    if (megabytes <= 0 || lines <= 0) {
        std::fprintf(stderr, "usage: bench_cookies [MEGABYTES] [LINES] [--multi]\n");
        return 2;
    }

    QTemporaryDir dir;
    int count = 0;
    const QByteArray cookies = cookiesOfManySites(qint64(megabytes * 1024 * 1024), count);
    const QString cookiesPath = dir.filePath(QStringLiteral("cookies.txt"));
    QFile file(cookiesPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(cookies) != cookies.size())
        return 2;
    file.close();

    test::TestServer server;
    std::mutex mutex;
    std::vector<std::string> sent;
    server.route("/", [&](const test::Request& r, test::Connection& c) {
        {
            std::lock_guard lock(mutex);
            sent.push_back(r.header("Cookie"));
        }
        c.respond("HTTP/1.1 200 OK", "body");
    });
    QStringList list;
    for (int i = 0; i < lines; ++i)
        list << test::qs(server.url("/files/f" + std::to_string(i)));

    QElapsedTimer parse;
    parse.start();
    QString error;
    const std::optional<engine::CookieFile> parsed =
        engine::LoadCookieFile(cookiesPath, QDateTime::currentSecsSinceEpoch(), error);
    const qint64 parseMs = parse.elapsed();

    engine::RunState state;
    engine::SharedOptions options;
    engine::DownloadOptions o;
    o.saveFolder = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(o.saveFolder);
    o.overwrite = true;
    o.multiThreaded = multi;
    o.cookiesFile = cookiesPath;
    options.set(o);
    engine::UrlList urls;
    urls.setLines(list);
    test::RecordingHost host;
    engine::RunContext run{state, options, urls, host, engine::NetworkSettings()};

    QElapsedTimer wall;
    wall.start();
    engine::TDownloader::Start(run);
    const bool finished = host.waitFinished(std::chrono::seconds(3600));
    const double seconds = wall.nsecsElapsed() / 1e9;

    int right = 0;
    for (const std::string& cookie : sent)
        right += cookie == "pref=dark; sid=42"; // the longer path first, as the cookie engine orders them
    std::printf("cookies file: %.2f MB, %d cookies (%s, read in %lld ms)\n", cookies.size() / 1048576.0,
                count, parsed ? "parsed" : qPrintable(error), qint64(parseMs));
    std::printf("%d lines, %s: %.2f s; downloaded %lld, errors %lld, requests with exactly the host's "
                "cookies %d of %zu\n",
                lines, multi ? "multi-threaded" : "sequential", seconds,
                qint64(state.counters.Downloaded.load()), qint64(state.counters.Errors.load()), right,
                sent.size());
    for (const QString& line : host.errorLog())
        std::printf("  %s\n", qPrintable(line));
    const bool ok = finished && state.counters.Downloaded.load() == lines && right == lines &&
                    sent.size() == size_t(lines);
    return ok ? 0 : 1;
}
