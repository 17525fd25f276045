// "ornivex --download LIST ...": in process for its output and report, and the real program with no
// display for its exit codes.

#include "app/commandline.h"
#include "app/commandlinehost.h"
#include "plainserver.h"
#include "syscallfaults.h"
#include "tempdir.h"
#include "testproxy.h"
#include "testserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <pty.h>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

using namespace ornivex;
using namespace ornivex::test;

namespace {

struct Captured {
    int code = -1;
    QString out, err;
};

// What was written to a temporary file, which is closed.
QString readBack(std::FILE* file) {
    std::rewind(file);
    QByteArray bytes;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, file)) > 0;)
        bytes.append(buf, qsizetype(n));
    std::fclose(file);
    return QString::fromUtf8(bytes);
}

// Whether the record of downloads in that file names a ".part" for the URL, as committed. Read only, so
// that the program that writes it goes on undisturbed.
bool RecordNamesPart(const QString& store, const QString& url) {
    sqlite3* db = nullptr;
    bool named = false;
    if (sqlite3_open_v2(QFile::encodeName(store).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* query = nullptr;
        const QByteArray key = url.toUtf8();
        if (sqlite3_prepare_v2(db, "SELECT 1 FROM parts WHERE url = ?1", -1, &query, nullptr) == SQLITE_OK &&
            sqlite3_bind_text(query, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT) == SQLITE_OK)
            named = sqlite3_step(query) == SQLITE_ROW;
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return named;
}

// beforeRun and afterRun are called just around the run, when everything else is set up or not yet read.
Captured runIn(const QStringList& arguments, const std::function<void()>& beforeRun = {},
               const std::function<void()>& afterRun = {},
               const QString& executable = QStringLiteral(ORNIVEX_EXECUTABLE)) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Captured c;
    if (beforeRun)
        beforeRun();
    c.code = app::RunCommandLine(arguments, executable, out, err);
    if (afterRun)
        afterRun();
    c.out = readBack(out);
    c.err = readBack(err);
    return c;
}

// The same with standard error on a terminal, as what the terminal showed.
Captured runOnTerminal(const QStringList& arguments) {
    Captured c;
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "no terminal";
        return c;
    }
    std::FILE* terminal = ::fdopen(slave, "w");
    QByteArray shown;
    std::thread reader([&] {
        char buf[4096];
        for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;)
            shown.append(buf, qsizetype(n));
    });
    std::FILE* out = std::tmpfile();
    c.code = app::RunCommandLine(arguments, QStringLiteral(ORNIVEX_EXECUTABLE), out, terminal);
    std::fclose(terminal); // the reader sees the end
    reader.join();
    ::close(master);
    c.out = readBack(out);
    c.err = QString::fromLocal8Bit(shown);
    return c;
}

class CommandLineRun : public ::testing::Test {
protected:
    CommandLineRun() {
        server.route("/ok/", [](const Request& r, Connection& c) { c.respond("HTTP/1.1 200 OK", r.target); });
        server.route("/gone", [](const Request&, Connection& c) { c.respond("HTTP/1.1 404 Not Found", ""); });
    }
    QString url(const std::string& path) { return QString::fromStdString(server.url(path)); }

    TestServer server;
    TempDir folder;
    TempDir files;
};

TEST_F(CommandLineRun, DownloadsEveryLineAndReportsEachOne) {
    files.write("list.txt",
                (url("/ok/a.txt") + "\r\n\r\n" + url("/gone") + "\r\n" + url("/ok/b.txt")).toUtf8());
    const Captured c = runIn({"--download", files.file("list.txt"), "--folder", folder.path(), "--parallel",
                              "--report", files.file("report.csv")});

    EXPECT_EQ(c.code, 1) << c.err.toStdString();
    EXPECT_EQ(folder.entries(), (QStringList{"a.txt", "b.txt"}));
    EXPECT_EQ(folder.read("a.txt"), "/ok/a.txt");
    EXPECT_TRUE(c.err.contains("downloaded " + url("/ok/a.txt") + " -> " + folder.file("a.txt")))
        << c.err.toStdString();
    EXPECT_TRUE(c.err.contains("failed " + url("/gone") + ": HTTP/1.1 404 Not Found")) << c.err.toStdString();
    EXPECT_TRUE(c.err.contains("2 downloaded, 1 failed, ")) << c.err.toStdString();
    const QList<QByteArray> report = files.read("report.csv").split('\n');
    ASSERT_EQ(report.size(), 5); // header, three lines, the final line break
    EXPECT_TRUE(report[2].startsWith("3," + url("/gone").toUtf8() + ",,failed,404,"))
        << report[2].toStdString();

    // Every line downloaded: 0.
    files.write("good.txt", url("/ok/c.txt").toUtf8());
    EXPECT_EQ(runIn({"--download", files.file("good.txt"), "--folder", folder.path()}).code, 0);
}

TEST_F(CommandLineRun, CheckPrintsARowPerLineAndSavesNothing) {
    server.route("/file/", [](const Request& r, Connection& c) {
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 7\r\nContent-Type: application/zip\r\n"
                                 "Accept-Ranges: bytes\r\nConnection: close\r\n\r\n";
        c.write(r.method == "HEAD" ? head : head + "1234567");
    });
    files.write("list.txt", (url("/file/a.zip") + "\r\n\r\n" + url("/gone") + "\r\n").toUtf8());
    const QString unmade = folder.file("unmade");
    const Captured c = runIn({"--download", files.file("list.txt"), "--folder", unmade, "--check"});

    EXPECT_EQ(c.code, 1) << c.err.toStdString();
    EXPECT_EQ(c.out, "line number,address,HTTP status,final address,size,type,resumable,server name,flags\r\n"
                     "1," +
                         url("/file/a.zip") + ",200," + url("/file/a.zip") +
                         ",7,application/zip,yes,a.zip,\r\n"
                         "3," +
                         url("/gone") + ",404," + url("/gone") + ",,,,,dead\r\n");
    EXPECT_TRUE(c.err.startsWith("2 lines: 1 dead, 0 HTML instead of a file, 0 duplicates; 7 B known"))
        << c.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(unmade));
    for (const Request& r : server.requests()) // a 404 to HEAD is asked again for the first byte
        EXPECT_TRUE(r.method == "HEAD" || r.header("Range") == "bytes=0-0") << r.target;

    // Nothing flagged: 0; a check with a report is a usage error.
    files.write("good.txt", url("/file/b.zip").toUtf8());
    EXPECT_EQ(runIn({"--download", files.file("good.txt"), "--folder", folder.path(), "--check"}).code, 0);
    EXPECT_TRUE(folder.entries().isEmpty());
    const Captured withReport =
        runIn({"--download", files.file("good.txt"), "--check", "--report", files.file("r.csv")});
    EXPECT_EQ(withReport.code, 2);
    EXPECT_TRUE(withReport.err.contains("--check writes its rows to standard output"))
        << withReport.err.toStdString();
}

TEST_F(CommandLineRun, UsageErrorsAndHelp) {
    const struct {
        QStringList arguments;
        int code;
        const char* says;
    } cases[] = {
        {{"--folder", "/tmp"}, 2, "--download LIST is missing"},
        {{"--download"}, 2, "--download needs a value"},
        {{"--download", "x", "--frobnicate"}, 2, "unknown argument: --frobnicate"},
        {{"--download", "/nonexistent/list.txt"}, 2, "cannot read /nonexistent/list.txt"},
        {{"--help"}, 0, "usage: ornivex --download LIST"},
        {{"--version"}, 0, "Ornivex 3.3.0.0"},
        {{"--download", "x", "--connections", "0"},
         2,
         "--connections takes a whole number from 1 to 64, not: 0"},
        {{"--download", "x", "--per-host", "65"}, 2, "--per-host takes a whole number from 1 to 64, not: 65"},
        {{"--download", "x", "--limit-rate", "fast"}, 2, "--limit-rate takes a whole number from 0"},
        {{"--download", "x", "--limit-rate"}, 2, "--limit-rate needs a value"},
        {{"--download", "x", "--proxy", "ftp://proxy.example"}, 2, "--proxy: a proxy begins with http://"},
        {{"--download", "x", "--proxy", "http://ann:s3cret@proxy.example:99999"},
         2,
         "--proxy: the proxy's port"},
        {{"--download", "x", "--header"}, 2, "--header needs a value"},
        {{"--download", "x", "--header", "X-A: one\r\nX-B: two"},
         2,
         "--header: A header cannot hold a line break"},
        {{"--download", "x", "--header", "Host: elsewhere"}, 2, "--header: Ornivex sets the header \"Host\""},
        {{"--download", "x", "--header", "X-Token"}, 2, "--header: Write the header as \"Name: value\""},
        {{"--download", "x", "--header", "a_b.com X-A: b"}, 2, "--header: \"a_b.com\" is not a host name"},
        {{"-h"}, 0, "usage: ornivex --download LIST"},
        {{"-V"}, 0, "Ornivex 3.3.0.0"},
        {{"--download=x", "--frobnicate=1"}, 2, "unknown argument: --frobnicate"},
        {{"--download", "x", "--parallel=yes"}, 2, "--parallel takes no value"},
        {{"--download", "x", "--check="}, 2, "--check takes no value"},
        {{"--download", "x", "--connections=65"},
         2,
         "--connections takes a whole number from 1 to 64, not: 65"},
        {{"--download", "x", "-j0"}, 2, "-j takes a whole number from 1 to 64, not: 0"},
        {{"--download", "x", "-j"}, 2, "-j needs a value"},
        {{"--download", "x", "-qZ"}, 2, "unknown option: -Z"},
        {{"--download", "x", "--limit-rate", "1X"},
         2,
         "--limit-rate takes a whole number from 0 to 10000000 KiB/s"},
        {{"--download", "x", "--limit-rate", "-1M"}, 2, "or one with K, M or G (512K, 2M), not: -1M"},
        {{"--download", "x", "--limit-rate", "10G"}, 2, "not: 10G"},
        {{"--download", "x", "--limit-rate", "9766M"}, 2, "not: 9766M"},
        {{"--download", "x", "--limit-rate=M"}, 2, "not: M"},
        {{"--download", "x", "--limit-rate", "1MB"}, 2, "not: 1MB"},
        {{"--download", "x", "--limit-rate", "1.5M"}, 2, "not: 1.5M"},
        {{"https://127.0.0.1/a", "--folder", "/tmp"}, 2, "unexpected argument: https://127.0.0.1/a"},
        {{"--download", "x", "https://127.0.0.1/a"}, 2, "unexpected argument: https://127.0.0.1/a"},
        {{"--download", "https://127.0.0.1/a", "--download", "x"}, 2, "--download takes a list or addresses"},
    };
    for (const auto& t : cases) {
        const Captured c = runIn(t.arguments);
        EXPECT_EQ(c.code, t.code) << t.arguments.join(' ').toStdString();
        EXPECT_TRUE((c.out + c.err).contains(QString::fromLatin1(t.says))) << (c.out + c.err).toStdString();
        if (t.code != 0) { // the mistake alone, not the whole usage after it
            EXPECT_FALSE(c.err.contains("usage:")) << c.err.toStdString();
        }
    }
    EXPECT_EQ(runIn({"--download", "x", "--frobnicate"}).err,
              "ornivex: unknown argument: --frobnicate\nTry 'ornivex --help'.\n");

    // The help fits a terminal of 80 columns, and names each short form beside its long one.
    const QString help = runIn({"--help"}).out;
    for (const QString& line : help.split(u'\n'))
        EXPECT_LE(line.size(), 80) << line.toStdString();
    for (const char* both : {"-d, --folder DIR", "-j, --connections N", "-c, --continue",
                             "-N, --skip-unchanged", "-q, --quiet", "-h, --help", "-V, --version"})
        EXPECT_TRUE(help.contains(QLatin1StringView(both))) << both;
}

// What a parse gives, in one text to compare.
QString Parsed(const QStringList& arguments) {
    QString error;
    const std::optional<app::CommandLine> c = app::ParseCommandLine(arguments, error);
    if (!c)
        return "error: " + error;
    const app::Options& o = c->options;
    return QStringList{c->list,
                       c->addresses.join(u' '),
                       o.saveFolder,
                       o.userAgent,
                       QString::number(o.connections),
                       QString::number(o.limitRateKiB),
                       QString::number(o.resume) + QString::number(o.skipUnchanged) +
                           QString::number(o.multiThreaded),
                       QString::number(c->quiet) + QString::number(c->help) + QString::number(c->version),
                       c->report.value_or("none"),
                       c->proxy.host,
                       QString::number(o.headers ? o.headers->rules().size() : 0)}
        .join(u'|');
}

// The forms scripts write for other tools give the same options as the long forms: a value after "=",
// short options with the value apart or attached, bundled switches, and rates with a binary suffix.
TEST(CommandLineOptions, EveryFormGivesTheSameOptionsAsTheLongOne) {
    const struct {
        QStringList form, same;
    } cases[] = {
        {{"--download=l", "--folder=/o", "--user-agent=A b=c", "--report=r.csv",
          "--proxy=http://127.0.0.1:3128", "--header=X-A: b=c", "--connections=4", "--limit-rate=2M"},
         {"--download", "l", "--folder", "/o", "--user-agent", "A b=c", "--report", "r.csv", "--proxy",
          "http://127.0.0.1:3128", "--header", "X-A: b=c", "--connections", "4", "--limit-rate", "2048"}},
        {{"--download", "l", "--folder="}, {"--download", "l", "--folder", ""}},
        {{"--download", "l", "-d", "/o", "-j", "4", "-c", "-N", "-q"},
         {"--download", "l", "--folder", "/o", "--connections", "4", "--continue", "--skip-unchanged",
          "--quiet"}},
        {{"--download", "l", "-d/o", "-j4", "-cNq"},
         {"--download", "l", "--folder", "/o", "--connections", "4", "--continue", "--skip-unchanged",
          "--quiet"}},
        {{"--download", "l", "-qcj", "4"},
         {"--download", "l", "--quiet", "--continue", "--connections", "4"}},
        {{"--download", "l", "-Nd-x"}, {"--download", "l", "--skip-unchanged", "--folder", "-x"}},
        {{"-h"}, {"--help"}},
        {{"-V"}, {"--version"}},
        {{"--download", "l", "--limit-rate", "512K"}, {"--download", "l", "--limit-rate", "512"}},
        {{"--download", "l", "--limit-rate", "512k"}, {"--download", "l", "--limit-rate", "512"}},
        {{"--download", "l", "--limit-rate", "1M"}, {"--download", "l", "--limit-rate", "1024"}},
        {{"--download", "l", "--limit-rate", "3m"}, {"--download", "l", "--limit-rate", "3072"}},
        {{"--download", "l", "--limit-rate", "1G"}, {"--download", "l", "--limit-rate", "1048576"}},
        {{"--download", "l", "--limit-rate", "9g"}, {"--download", "l", "--limit-rate", "9437184"}},
        {{"--download", "l", "--limit-rate", "9765M"}, {"--download", "l", "--limit-rate", "9999360"}},
        {{"--download", "l", "--limit-rate", "0M"}, {"--download", "l", "--limit-rate", "0"}},
    };
    for (const auto& t : cases) {
        const QString form = Parsed(t.form);
        EXPECT_FALSE(form.startsWith("error")) << form.toStdString();
        EXPECT_EQ(form, Parsed(t.same)) << t.form.join(' ').toStdString();
    }

    // An address after --download makes it and every argument that is no option a line, in order; "-"
    // and a file stay a list.
    const QString a = "https://127.0.0.1/a", b = "http://127.0.0.1:8/b";
    QString error;
    std::optional<app::CommandLine> c =
        app::ParseCommandLine({"--download", a, "-q", b, "-d", "/o", "x y"}, error);
    ASSERT_TRUE(c) << error.toStdString();
    EXPECT_EQ(c->addresses, (QStringList{a, b, "x y"}));
    EXPECT_EQ(c->list, "");
    EXPECT_EQ(c->options.saveFolder, "/o");
    c = app::ParseCommandLine({"--download=" + a, "--", "-q", "-"}, error);
    ASSERT_TRUE(c) << error.toStdString();
    EXPECT_EQ(c->addresses, (QStringList{a, "-q", "-"}));
    EXPECT_FALSE(c->quiet);
    for (const QString& list : {QString("-"), QString("urls.txt"), QString("ftp://127.0.0.1/list")}) {
        c = app::ParseCommandLine({"--download", list}, error);
        ASSERT_TRUE(c) << error.toStdString();
        EXPECT_EQ(c->list, list);
        EXPECT_TRUE(c->addresses.isEmpty());
    }
}

// Addresses given to --download are the list's lines: each is fetched, printed and reported as a line of a
// list file would be.
TEST_F(CommandLineRun, AddressesOnTheCommandLineAreTheLines) {
    const Captured c = runIn({"--download", url("/ok/a.txt"), url("/gone"), "--folder", folder.path(),
                              url("/ok/b.txt"), "--report", files.file("report.csv")});
    EXPECT_EQ(c.code, 1) << c.err.toStdString();
    EXPECT_EQ(folder.entries(), (QStringList{"a.txt", "b.txt"}));
    EXPECT_EQ(folder.read("b.txt"), "/ok/b.txt");
    EXPECT_TRUE(c.err.contains("failed " + url("/gone") + ": HTTP/1.1 404")) << c.err.toStdString();
    EXPECT_TRUE(c.err.contains("2 downloaded, 1 failed, ")) << c.err.toStdString();
    const QList<QByteArray> report = files.read("report.csv").split('\n');
    ASSERT_EQ(report.size(), 5); // header, three lines, the final line break
    EXPECT_TRUE(report[3].startsWith("3," + url("/ok/b.txt").toUtf8() + ",")) << report[3].toStdString();

    TempDir two;
    const Captured both = runIn({"--download=" + url("/ok/c.txt"), url("/ok/d.txt"), "-d" + two.path()});
    EXPECT_EQ(both.code, 0) << both.err.toStdString();
    EXPECT_EQ(two.entries(), (QStringList{"c.txt", "d.txt"}));
}

// A folder that cannot be made or written is refused before the run, with the system's reason.
TEST_F(CommandLineRun, AFolderThatCannotBeUsedSaysWhy) {
    files.write("list.txt", url("/ok/a.txt").toUtf8());
    const struct {
        FailingCall call;
        int error;
        const char* reason;
    } cases[] = {
        {FailingCall::Open, EACCES, "Permission denied"},
        {FailingCall::Open, EROFS, "Read-only file system"},
        {FailingCall::Write, ENOSPC, "No space left on device"},
    };
    for (const auto& t : cases) {
        FailNthCall(t.call, 1, t.error, folder.path().toStdString() + "/");
        const Captured c = runIn({"--download", files.file("list.txt"), "--folder", folder.path()});
        StopFailingCalls();
        EXPECT_EQ(c.code, 2);
        EXPECT_EQ(c.err, "ornivex: cannot write to folder " + folder.path() + ": " + t.reason + "\n");
    }
    const Captured c = runIn({"--download", files.file("list.txt"), "--folder", files.file("list.txt/sub")});
    EXPECT_EQ(c.code, 2);
    EXPECT_EQ(c.err, "ornivex: cannot make folder " + files.file("list.txt/sub") + ": Not a directory\n");
    EXPECT_TRUE(folder.entries().isEmpty());
    EXPECT_EQ(server.requestCount(), 0);
}

// Each option of the table that has a flag is parsed into the option the run reads, and is in the help.
// A second run with --skip-unchanged keeps the file, and says so; the record is in the data folder of the
// program (here a link to it in a folder of the test's, which takes the data).
TEST_F(CommandLineRun, ASecondRunKeepsUnchangedFiles) {
    server.route("/v/", [](const Request& r, Connection& c) {
        if (r.header("If-None-Match") == "\"1\"")
            c.write("HTTP/1.1 304 Not Modified\r\nETag: \"1\"\r\nConnection: close\r\n\r\n");
        else
            c.respond("HTTP/1.1 200 OK", "version 1", {"ETag: \"1\""});
    });
    TempDir program;
    ASSERT_TRUE(QFile::link(QStringLiteral(ORNIVEX_EXECUTABLE), program.file("ornivex")));
    files.write("list.txt", url("/v/a.txt").toUtf8());
    const QStringList arguments = {"--download",  files.file("list.txt"), "--folder",
                                   folder.path(), "--skip-unchanged",     "--continue"};
    const Captured first = runIn(arguments, {}, {}, program.file("ornivex"));
    EXPECT_TRUE(first.err.contains("1 downloaded, 0 failed")) << first.err.toStdString();
    const Captured second = runIn(arguments, {}, {}, program.file("ornivex"));
    EXPECT_EQ(second.code, 0);
    EXPECT_TRUE(second.err.contains("unchanged " + url("/v/a.txt") + " -> " + folder.file("a.txt")))
        << second.err.toStdString();
    EXPECT_TRUE(second.err.contains("0 downloaded, 1 unchanged, 0 failed")) << second.err.toStdString();
    EXPECT_EQ(folder.entries(), QStringList{"a.txt"});
    EXPECT_TRUE(program.exists("downloads.sqlite"));
}

// A damaged record is said once on standard error, and the run goes on: the file already there is asked
// about by its own date, and kept.
TEST_F(CommandLineRun, ADamagedRecordIsSaidAndTheFileIsAskedByItsDate) {
    server.route("/v/", [](const Request& r, Connection& c) {
        if (r.hasHeader("If-None-Match") || r.hasHeader("If-Modified-Since"))
            c.write("HTTP/1.1 304 Not Modified\r\nETag: \"1\"\r\nConnection: close\r\n\r\n");
        else
            c.respond("HTTP/1.1 200 OK", "version 1", {"ETag: \"1\""});
    });
    TempDir program;
    ASSERT_TRUE(QFile::link(QStringLiteral(ORNIVEX_EXECUTABLE), program.file("ornivex")));
    files.write("list.txt", (url("/v/a.txt") + "\n" + url("/v/b.txt")).toUtf8());
    const QStringList arguments = {"--download", files.file("list.txt"), "--folder", folder.path(),
                                   "--skip-unchanged"};
    EXPECT_EQ(runIn(arguments, {}, {}, program.file("ornivex")).code, 0);
    program.write("downloads.sqlite", QByteArray(8192, 'x'));
    const Captured second = runIn(arguments, {}, {}, program.file("ornivex"));
    EXPECT_EQ(second.code, 0) << second.err.toStdString();
    EXPECT_EQ(second.err.count("ornivex: The record of downloads ("), 1) << second.err.toStdString();
    EXPECT_TRUE(second.err.contains("was damaged")) << second.err.toStdString();
    EXPECT_TRUE(second.err.contains("0 downloaded, 2 unchanged, 0 failed")) << second.err.toStdString();
    EXPECT_EQ(folder.entries(), (QStringList{"a.txt", "b.txt"}));
    EXPECT_TRUE(program.exists("downloads.sqlite.damaged"));
}

// --expand: the lines that ranges stand for take their places before the run, and the report numbers them;
// a line left as it is says why (escaped, as any text from the list). Without it nothing is expanded.
TEST_F(CommandLineRun, ExpandTurnsRangesIntoTheirLinesFirst) {
    files.write("list.txt", (url("/ok/f[1-3].txt") + "\n" + url("/ok/{a,b}.txt") + "\n" +
                             url("/ok/n[1-100001]") + "\n" + url("/ok/e[\x1b-1]"))
                                .toUtf8());
    const Captured c = runIn({"--download", files.file("list.txt"), "--folder", folder.path(), "--expand",
                              "--report", files.file("report.csv")});
    for (const char* name : {"f1.txt", "f2.txt", "f3.txt", "a.txt", "b.txt"})
        EXPECT_EQ(folder.read(name), "/ok/" + QByteArray(name)) << name;
    EXPECT_TRUE(c.err.contains("ornivex: line 3 left as it is: it stands for 100001 lines, more than 100000"))
        << c.err.toStdString();
    EXPECT_TRUE(c.err.contains("ornivex: line 4 left as it is: \"[\\e-1]\" is not a range"))
        << c.err.toStdString();
    const QList<QByteArray> report = files.read("report.csv").split('\n');
    ASSERT_EQ(report.size(), 9); // header, seven lines, the final line break
    EXPECT_TRUE(report[1].startsWith("1," + url("/ok/f1.txt").toUtf8() + ",")) << report[1].toStdString();
    EXPECT_TRUE(report[5].startsWith("5," + url("/ok/b.txt").toUtf8() + ",")) << report[5].toStdString();
    EXPECT_TRUE(report[6].startsWith("6," + url("/ok/n[1-100001]").toUtf8() + ","))
        << report[6].toStdString();

    TempDir plain;
    files.write("one.txt", url("/ok/f[1-3].txt").toUtf8());
    const Captured without = runIn({"--download", files.file("one.txt"), "--folder", plain.path()});
    EXPECT_FALSE(plain.exists("f1.txt"));
    EXPECT_FALSE(without.err.contains("left as it is")) << without.err.toStdString();
}

// --proxy with the password in the address: the lines go through the proxy, and the password is in no
// output, no report and no folder; a wrong one fails the lines with the proxy's reason. Without a password
// and without a terminal to ask on, the run does not start.
TEST_F(CommandLineRun, AProxyWithAPasswordThatNoOutputShows) {
    const QString secret = "pa:ss@w0rd";
    TestProxy proxy(TestProxy::Kind::Socks5, "ann", secret.toStdString());
    files.write("list.txt", (url("/ok/a.txt") + "\n" + url("/ok/b.txt")).toUtf8());
    const QString address = "socks5://ann:pa%3Ass%40w0rd@127.0.0.1:" + QString::number(proxy.port());
    const QStringList run = {"--download", files.file("list.txt"),  "--folder", folder.path(),
                             "--report",   files.file("report.csv")};

    const Captured good = runIn(run + QStringList{"--proxy", address});
    EXPECT_EQ(good.code, 0) << good.err.toStdString();
    EXPECT_EQ(proxy.passedOn(), 2);
    EXPECT_EQ(folder.entries(), (QStringList{"a.txt", "b.txt"}));

    const Captured wrong = runIn(run + QStringList{"--proxy", QString(address).replace("w0rd", "w1rd")});
    EXPECT_EQ(wrong.code, 1);
    EXPECT_TRUE(wrong.err.contains("The SOCKS5 proxy refused the user name or password"))
        << wrong.err.toStdString();
    EXPECT_EQ(proxy.passedOn(), 2);

    for (const QString& text :
         {good.out, good.err, wrong.out, wrong.err, QString::fromUtf8(files.read("report.csv"))})
        for (const QString& form : {secret, QString("pa%3Ass"), QString("ss@w")})
            EXPECT_FALSE(text.contains(form, Qt::CaseInsensitive)) << text.toStdString();

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DBUS_SESSION_BUS_ADDRESS"); // no secret store to find it in
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ORNIVEX_EXECUTABLE),
                  run + QStringList{"--proxy", "http://ann@127.0.0.1:" + QString::number(proxy.port())});
    ASSERT_TRUE(program.waitForStarted());
    program.closeWriteChannel();
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 2);
    EXPECT_TRUE(program.readAllStandardError().contains("the proxy needs the password of ann"));
    EXPECT_EQ(proxy.connections(), 4);
}

TEST(CommandLineOptions, HeadersGoToTheLinesHostsOrToTheHostGiven) {
    QString error;
    const std::optional<app::CommandLine> c =
        app::ParseCommandLine({"--download", "x", "--header", "Authorization: Bearer a b:c", "--header",
                               "*.example.com Referer: https://x/"},
                              error);
    ASSERT_TRUE(c) << error.toStdString();
    ASSERT_TRUE(c->options.headers);
    EXPECT_EQ(c->options.headers->rules(),
              (std::vector<engine::HeaderRule>{{"", "Authorization", "Bearer a b:c"},
                                               {"*.example.com", "Referer", "https://x/"}}));
    // A refused header is named by its reason, never repeated with its value.
    EXPECT_FALSE(
        app::ParseCommandLine({"--download", "x", "--header", "Authorization Bearer s3cret"}, error));
    EXPECT_FALSE(error.contains("s3cret")) << error.toStdString();
    EXPECT_FALSE(app::ParseCommandLine({"--download", "x"}, error)->options.headers); // none: as before
}

TEST_F(CommandLineRun, CookiesAndHeadersReachTheLinesHostOnly) {
    std::mutex mutex;
    std::vector<std::string> seen;
    server.route("/login/", [&](const Request& r, Connection& c) {
        std::lock_guard lock(mutex);
        seen.push_back(r.header("Cookie") + "|" + r.header("X-Token") + "|" + r.header("X-Elsewhere"));
        c.respond("HTTP/1.1 200 OK", "in");
    });
    files.write("cookies.txt", "# Netscape HTTP Cookie File\n127.0.0.1\tFALSE\t/login\tFALSE\t0\tsid\t7\n"
                               "other.example\tFALSE\t/\tFALSE\t0\tnot\tmine\n");
    files.write("list.txt", url("/login/a.txt").toUtf8());
    const Captured c = runIn({"--download", files.file("list.txt"), "--folder", folder.path(), "--cookies",
                              files.file("cookies.txt"), "--header", "X-Token: t1", "--header",
                              "other.example X-Elsewhere: no"});
    EXPECT_EQ(c.code, 0) << c.err.toStdString();
    EXPECT_EQ(seen, std::vector<std::string>{"sid=7|t1|"});
    EXPECT_FALSE(c.err.contains("t1")) << c.err.toStdString();

    // A cookies file that cannot be read is said once; the lines are still fetched.
    files.write("two.txt", (url("/login/b.txt") + "\n" + url("/login/c.txt")).toUtf8());
    const Captured missing = runIn({"--download", files.file("two.txt"), "--folder", folder.path(),
                                    "--cookies", files.file("none.txt")});
    EXPECT_EQ(missing.code, 0) << missing.err.toStdString();
    EXPECT_EQ(missing.err.count("cannot read cookies file "), 1) << missing.err.toStdString();
    EXPECT_TRUE(missing.err.contains(files.file("none.txt"))) << missing.err.toStdString();
}

// --checksums: a file that cannot be read stops the run before it starts, with the reason; a file that
// matches is said verified on its line.
TEST_F(CommandLineRun, ChecksumsAreReadBeforeTheRunAndVerifiedFilesSaySo) {
    server.route("/v/", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "abc"); });
    files.write("list.txt", url("/v/a.txt").toUtf8());
    const Captured missing = runIn(
        {"--download", files.file("list.txt"), "--folder", folder.path(), "--checksums", files.file("none")});
    EXPECT_EQ(missing.code, 2);
    EXPECT_TRUE(missing.err.startsWith("ornivex: cannot read checksums file " + files.file("none") + ": "))
        << missing.err.toStdString();
    EXPECT_EQ(server.requestCount(), 0);

    files.write("SHA256SUMS", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  a.txt\n");
    const Captured verified = runIn({"--download", files.file("list.txt"), "--folder", folder.path(),
                                     "--checksums", files.file("SHA256SUMS")});
    EXPECT_EQ(verified.code, 0) << verified.err.toStdString();
    EXPECT_TRUE(verified.err.contains("(verified (sha256))")) << verified.err.toStdString();
}

TEST(CommandLineOptions, EveryFlagOfTheOptionTableReachesItsOption) {
    QString error;
    const std::optional<app::CommandLine> none = app::ParseCommandLine({"--download", "x"}, error);
    ASSERT_TRUE(none);
    int flags = 0;
    for (const app::OptionRow& row : app::OptionRows()) {
        if (!row.commandLine)
            continue;
        ++flags;
        const QString flag = QStringLiteral("--") + QLatin1StringView(row.commandLine);
        QStringList arguments = {"--download", "x", flag};
        if (row.text)
            arguments << "value";
        if (row.number)
            arguments << QString::number(row.most);
        const std::optional<app::CommandLine> c = app::ParseCommandLine(arguments, error);
        ASSERT_TRUE(c) << error.toStdString();
        // The same with "=": the value after it, and a switch refuses one.
        const std::optional<app::CommandLine> joined =
            app::ParseCommandLine({"--download", "x", flag + u'=' + arguments.value(3, "on")}, error);
        EXPECT_EQ(joined.has_value(), !row.flag) << row.commandLine << ": " << error.toStdString();
        if (joined && row.number) {
            EXPECT_EQ(joined->options.*row.number, row.most) << row.commandLine;
        }
        if (joined && row.text) {
            EXPECT_EQ(joined->options.*row.text, "value") << row.commandLine;
        }
        if (row.flag) {
            EXPECT_FALSE(none->options.*row.flag) << row.commandLine;
            EXPECT_TRUE(c->options.*row.flag) << row.commandLine;
        } else if (row.number) {
            EXPECT_NE(none->options.*row.number, row.most) << row.commandLine;
            EXPECT_EQ(c->options.*row.number, row.most) << row.commandLine;
        } else {
            EXPECT_EQ(none->options.*row.text, QString()) << row.commandLine;
            EXPECT_EQ(c->options.*row.text, "value") << row.commandLine;
        }
        EXPECT_TRUE(runIn({"--help"}).out.contains(flag)) << row.commandLine;
    }
    EXPECT_EQ(flags, 18);
}

// Web addresses alone open the window with them; anything else is the command line, as before.
TEST(CommandLineOptions, AddressesAloneAreForTheWindow) {
    const struct {
        QList<QByteArray> arguments;
        bool commandLine;
    } cases[] = {
        {{}, false},
        {{"https://example.org/a.zip"}, false},
        {{"HTTP://example.org/a", "https://example.org/b?x=1"}, false},
        {{"--download", "x"}, true},
        {{"https://example.org/a", "--parallel"}, true},
        {{"ftp://example.org/a"}, true},
        {{"example.org/a"}, true},
        {{"https://"}, true},
        {{"https://example.org/a b"}, true},
    };
    for (const auto& c : cases) {
        QList<QByteArray> arguments = c.arguments;
        arguments.prepend("ornivex");
        std::vector<char*> argv;
        for (QByteArray& argument : arguments)
            argv.push_back(argument.data());
        EXPECT_EQ(app::IsCommandLine(int(argv.size()), argv.data()), c.commandLine)
            << c.arguments.join(' ').toStdString();
    }
}

TEST_F(CommandLineRun, TheProgramRunsItWithoutADisplay) {
    files.write("list.txt", (url("/ok/x.bin") + "\n" + url("/gone")).toUtf8());
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert("HOME", folder.path()); // nothing of the user's may be read or written
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder.path());
    program.start(QStringLiteral(ORNIVEX_EXECUTABLE), {"--download", "-", "--retry"});
    ASSERT_TRUE(program.waitForStarted());
    program.write(files.read("list.txt"));
    program.closeWriteChannel();
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 1) << program.readAllStandardError().toStdString();
    EXPECT_EQ(folder.read("x.bin"), "/ok/x.bin");
    EXPECT_FALSE(QFileInfo::exists(folder.path() + "/.local/share/KESTRAL/Ornivex/settings.ini"));
    EXPECT_FALSE(QFileInfo::exists(folder.path() + "/.local/share/KESTRAL/Ornivex/list.txt"));
}

// The program killed in the middle of a transfer, and again in the middle of the continued one: the third
// run with --continue asks only for the rest and the file is whole, byte for byte.
TEST_F(CommandLineRun, KilledTwiceThenContinuedToAWholeFile) {
    std::string body(4 << 20, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = char((i * 2654435761u) >> 13);
    std::atomic<int> cuts{2};
    std::mutex mutex;
    std::vector<std::string> ranges;
    server.route("/big.bin", [&](const Request& r, Connection& c) {
        const std::string range = r.header("Range");
        size_t from = 0;
        std::string head = "HTTP/1.1 200 OK\r\n";
        if (!range.empty() && r.header("If-Range") == "\"b\"") {
            from = std::stoul(range.substr(6));
            head = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(from) + "-" +
                   std::to_string(body.size() - 1) + "/" + std::to_string(body.size()) + "\r\n";
        }
        {
            std::lock_guard lock(mutex);
            ranges.push_back(range);
        }
        head += "ETag: \"b\"\r\nContent-Length: " + std::to_string(body.size() - from) + "\r\n\r\n";
        if (cuts.fetch_sub(1) <= 0) {
            c.write(head + body.substr(from));
            return;
        }
        // Half of what is left, then nothing until the program is gone.
        c.write(head + body.substr(from, (body.size() - from) / 2));
        while (!c.peerClosed())
            c.sleepMs(10);
    });
    // A copy, not a link: the running program finds its folder (where the record goes) through the link.
    TempDir program;
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORNIVEX_EXECUTABLE), program.file("ornivex")));
    files.write("list.txt", url("/big.bin").toUtf8());
    const QStringList arguments = {"--download", files.file("list.txt"), "--folder", folder.path(),
                                   "--continue"};
    qint64 partSize = 0;
    for (int run = 0; run < 2; ++run) {
        QProcess ornivex;
        ornivex.start(program.file("ornivex"), arguments);
        ASSERT_TRUE(ornivex.waitForStarted());
        // Killed once the .part holds well more than it did (the write buffer is never all of it) and the
        // record names it (a kill before that leaves a ".part" that no run continues).
        const qint64 before = partSize;
        for (int i = 0; i < 6000 && (partSize < before + (1 << 19) ||
                                     !RecordNamesPart(program.file("downloads.sqlite"), url("/big.bin")));
             ++i) {
            QThread::msleep(10);
            partSize = QFileInfo(folder.file("big.bin.part")).size();
        }
        ornivex.kill();
        ASSERT_TRUE(ornivex.waitForFinished());
        partSize = QFileInfo(folder.file("big.bin.part")).size();
        ASSERT_GT(partSize, before + (1 << 19)) << "run " << run;
        ASSERT_TRUE(RecordNamesPart(program.file("downloads.sqlite"), url("/big.bin"))) << "run " << run;
        EXPECT_EQ(folder.entries(), QStringList{"big.bin.part"});
    }
    const Captured last = runIn(arguments, {}, {}, program.file("ornivex"));
    EXPECT_EQ(last.code, 0) << last.err.toStdString();
    EXPECT_TRUE(last.err.contains("resumed " + url("/big.bin"))) << last.err.toStdString();
    EXPECT_TRUE(last.err.contains("continued from byte " + QString::number(partSize)))
        << last.err.toStdString();
    EXPECT_EQ(folder.entries(), QStringList{"big.bin"});
    EXPECT_TRUE(folder.read("big.bin") == QByteArray::fromStdString(body)) << "the file is not whole";
    std::lock_guard lock(mutex);
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0], "");
    EXPECT_NE(ranges[1], "");
    EXPECT_EQ(ranges[2], "bytes=" + std::to_string(partSize) + "-");
}

// On a terminal a live line tells the run's progress; written to a file or a pipe, nothing of it, and with
// --quiet neither that nor a line for a file that came: only a failed line and the summary, while the
// report still has every line. The folder is made, with its parents, when it does not exist.
TEST_F(CommandLineRun, ALiveProgressLineOnlyOnATerminalAndNotWhenQuiet) {
    server.route("/slow/", [](const Request&, Connection& c) {
        const std::string half(4096, 's');
        c.write("HTTP/1.1 200 OK\r\nContent-Length: 8192\r\nConnection: close\r\n\r\n" + half);
        c.sleepMs(800);
        c.write(half);
    });
    files.write("list.txt", (url("/slow/a.bin") + "\n" + url("/ok/b.txt")).toUtf8());
    const QString made = folder.file("new/deeper");
    const QStringList arguments = {"--download", files.file("list.txt"), "--folder", made};

    const Captured shown = runOnTerminal(arguments);
    EXPECT_EQ(shown.code, 0) << shown.err.toStdString();
    EXPECT_EQ(QDir(made).entryList(QDir::Files), (QStringList{"a.bin", "b.txt"}));
    EXPECT_TRUE(shown.err.contains("\r\x1b[K[1/2 files] ")) << shown.err.toStdString();
    EXPECT_TRUE(shown.err.contains("2 downloaded, 0 failed")) << shown.err.toStdString();

    const Captured piped = runIn(arguments);
    EXPECT_EQ(piped.code, 0);
    EXPECT_FALSE(piped.err.contains("files]")) << piped.err.toStdString();
    EXPECT_FALSE(piped.err.contains(QChar(0x1b)));

    files.write("more.txt", (url("/slow/c.bin") + "\n" + url("/gone") + "\n" + url("/ok/d.txt")).toUtf8());
    const Captured quiet = runOnTerminal(
        {"--download", files.file("more.txt"), "-qd", made, "--report", files.file("report.csv")});
    EXPECT_EQ(quiet.code, 1);
    EXPECT_FALSE(quiet.err.contains("files]") || quiet.err.contains(QChar(0x1b))) << quiet.err.toStdString();
    EXPECT_FALSE(quiet.err.contains("downloaded http")) << quiet.err.toStdString();
    EXPECT_TRUE(quiet.err.contains("failed " + url("/gone") + ": HTTP/1.1 404")) << quiet.err.toStdString();
    EXPECT_TRUE(quiet.err.contains("2 downloaded, 1 failed")) << quiet.err.toStdString();
    EXPECT_EQ(files.read("report.csv").count("\r\n"), 4) << "header and three rows";
    EXPECT_TRUE(QFileInfo::exists(made + "/c.bin") && QFileInfo::exists(made + "/d.txt"));
}

TEST_F(CommandLineRun, AReportPathThatWouldReplaceWhatTheUserNeedsIsRefusedBeforeTheRun) {
    const QByteArray listBytes = url("/ok/a.txt").toUtf8();
    files.write("list.txt", listBytes);
    folder.write("a.txt", "downloaded before");
    TempDir elsewhere;
    QFile::link(files.file("list.txt"), elsewhere.file("list-link.csv"));
    QFile::link(folder.file("a.txt"), elsewhere.file("file-link.csv"));
    const struct {
        QString report;
        const char* says;
    } cases[] = {
        {"", "the report path is empty"},
        {elsewhere.path(), "is a folder"},
        {files.file("list.txt"), "would replace the list file"},
        {elsewhere.file("list-link.csv"), "would replace the list file"},
        {folder.file("a.txt"), "a line of the run saves"},
        {folder.file("a (1).txt.part"), "a line of the run saves"},
        {folder.file("a.txt.2.part"), "a line of the run saves"},
        {folder.file("test-kestral-temp.txt"), "a line of the run saves"},
        {elsewhere.file("file-link.csv"), "a line of the run saves"},
        {elsewhere.file("missing/report.csv"), "does not exist"},
        {"/proc/report.csv", "Cannot write /proc/report.csv"},
    };
    for (const auto& t : cases) {
        const Captured c =
            runIn({"--download", files.file("list.txt"), "--folder", folder.path(), "--report", t.report});
        EXPECT_EQ(c.code, 2) << t.report.toStdString();
        EXPECT_TRUE(c.err.startsWith("ornivex: ") && c.err.contains(QString::fromLatin1(t.says)))
            << t.report.toStdString() << ": " << c.err.toStdString();
        EXPECT_EQ(files.read("list.txt"), listBytes);
        EXPECT_EQ(folder.entries(), QStringList{"a.txt"}) << "the run must not have started";
        EXPECT_EQ(folder.read("a.txt"), "downloaded before");
    }
    // A name in the save folder that no line can take is fine.
    const Captured c = runIn({"--download", files.file("list.txt"), "--folder", folder.path(), "--report",
                              folder.file("run.csv")});
    EXPECT_EQ(c.code, 0) << c.err.toStdString();
    EXPECT_TRUE(folder.read("run.csv").startsWith("line number,")) << folder.read("run.csv").toStdString();
}

// --server-names: the line is printed with the file the server named, and since a server may name any
// file of the save folder, a report there is refused before the run.
TEST_F(CommandLineRun, ServerNamesArePrintedAndKeepTheReportOutOfTheSaveFolder) {
    server.route("/get", [](const Request&, Connection& c) {
        c.respond("HTTP/1.1 200 OK", "pdf",
                  {"Content-Disposition: attachment; filename*=UTF-8''caf%C3%A9.pdf"});
    });
    files.write("list.txt", url("/get?id=5").toUtf8());
    const QStringList base = {"--download", files.file("list.txt"), "--folder", folder.path()};
    Captured c = runIn(base + QStringList{"--server-names", "--report", folder.file("run.csv")});
    EXPECT_EQ(c.code, 2);
    EXPECT_TRUE(c.err.contains("a line of the run saves")) << c.err.toStdString();
    EXPECT_TRUE(folder.entries().isEmpty());

    c = runIn(base + QStringList{"--server-names", "--keep-unicode"});
    EXPECT_EQ(c.code, 0) << c.err.toStdString();
    EXPECT_TRUE(c.err.contains("downloaded " + url("/get?id=5") + " -> " + folder.file("café.pdf")))
        << c.err.toStdString();
    c = runIn(base + QStringList{"--server-names"});
    EXPECT_TRUE(c.err.contains(" -> " + folder.file("caf-.pdf"))) << c.err.toStdString();
    c = runIn(base);
    EXPECT_TRUE(c.err.contains(" -> " + folder.file("get"))) << c.err.toStdString();
    EXPECT_EQ(folder.entries(), (QStringList{"caf-.pdf", "café.pdf", "get"}));
}

// A list that a run downloaded is then run itself, and its server names the file as before: the record
// says that this address saved it, but a server's name still never takes the list being run.
TEST_F(CommandLineRun, AServerNameNeverTakesTheListBeingRun) {
    std::atomic<int> served{0};
    server.route("/lists/today", [&](const Request&, Connection& c) {
        c.respond("HTTP/1.1 200 OK", url("/lists/today").toStdString() + std::string(++served, '\n'),
                  {"Content-Disposition: attachment; filename=\"list.txt\""});
    });
    TempDir program;
    ASSERT_TRUE(QFile::link(QStringLiteral(ORNIVEX_EXECUTABLE), program.file("ornivex")));
    files.write("list.txt", url("/lists/today").toUtf8());
    const QStringList options = {"--folder", folder.path(), "--server-names", "--overwrite",
                                 "--skip-unchanged"};
    Captured c =
        runIn(QStringList{"--download", files.file("list.txt")} + options, {}, {}, program.file("ornivex"));
    ASSERT_EQ(c.code, 0) << c.err.toStdString();
    const QByteArray downloaded = folder.read("list.txt");
    ASSERT_EQ(downloaded, url("/lists/today").toUtf8() + "\n");

    c = runIn(QStringList{"--download", folder.file("list.txt")} + options, {}, {}, program.file("ornivex"));
    EXPECT_EQ(c.code, 0) << c.err.toStdString();
    EXPECT_TRUE(c.err.contains(" -> " + folder.file("list (2).txt"))) << c.err.toStdString();
    EXPECT_EQ(folder.read("list.txt"), downloaded);
    EXPECT_EQ(folder.read("list (2).txt"), url("/lists/today").toUtf8() + "\n\n");
}

TEST_F(CommandLineRun, ControlCharactersArePrintedEscapedAndReportedAsTheyAre) {
    server.route("/odd",
                 [](const Request&, Connection& c) { c.respond("HTTP/1.1 404 \x1b[2JGone\x07", ""); });
    files.write("list.txt", (url("/odd") + "\n=1+1\x1b]0;TITLE\x07x\n").toUtf8());
    const Captured c = runIn({"--download", files.file("list.txt"), "--folder", folder.path(), "--report",
                              files.file("report.csv")});
    EXPECT_EQ(c.code, 1);
    EXPECT_FALSE(c.err.contains(QChar(0x1b)) || c.err.contains(QChar(0x07))) << c.err.toStdString();
    EXPECT_TRUE(c.err.contains("failed " + url("/odd") + ": HTTP/1.1 404 \\e[2JGone\\x07"))
        << c.err.toStdString();
    EXPECT_TRUE(c.err.contains("failed =1+1\\e]0;TITLE\\x07x: ")) << c.err.toStdString();
    const QByteArray report = files.read("report.csv");
    EXPECT_TRUE(report.contains(",HTTP/1.1 404 \x1b[2JGone\x07,")) << report.toStdString();
    EXPECT_TRUE(report.contains("\n2,'=1+1\x1b]0;TITLE\x07x,")) << report.toStdString();
}

// A downloaded line's note (an https address that sent it to http) is part of its output line.
TEST(CommandLineHostOutput, ANoteFollowsItsDownloadedLine) {
    app::CompactList list;
    list.assign("https://127.0.0.1/a.bin\n", QStringConverter::Utf8);
    std::FILE* err = std::tmpfile();
    app::CommandLineHost host(list, err, nullptr);
    engine::LineRecord r;
    r.lineNumber = 1;
    r.line = "https://127.0.0.1/a.bin";
    r.finalFile = "/saved/a.bin";
    r.outcome = engine::LineRecord::Outcome::Downloaded;
    r.note = "redirected to plain HTTP";
    host.lineFinished(r);
    EXPECT_EQ(readBack(err),
              "downloaded https://127.0.0.1/a.bin -> /saved/a.bin (redirected to plain HTTP)\n");
}

// The real program in a child process: slow lines, then a signal mid-run.
class CommandLineSignal : public CommandLineRun, public ::testing::WithParamInterface<int> {};

TEST_P(CommandLineSignal, StopsTheRunWritesTheSummaryAndTheReport) {
    std::atomic<bool> asked{false};
    server.route("/slow", [&asked](const Request&, Connection& c) {
        c.write("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\nfirst bytes");
        asked = true;
        c.sleepMs(20000);
    });
    files.write("list.txt", (url("/ok/a.txt") + "\n" + url("/slow") + "\n" + url("/ok/c.txt")).toUtf8());
    QProcess program;
    program.setWorkingDirectory(folder.path());
    program.start(QStringLiteral(ORNIVEX_EXECUTABLE),
                  {"--download", files.file("list.txt"), "--report", files.file("report.csv")});
    ASSERT_TRUE(program.waitForStarted());
    for (int i = 0; i < 600 && !asked; ++i)
        QThread::msleep(50);
    ASSERT_TRUE(asked);
    ::kill(pid_t(program.processId()), GetParam());
    ASSERT_TRUE(program.waitForFinished(20000));
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 128 + GetParam()) << err.toStdString();
    EXPECT_TRUE(err.contains("stopped " + url("/slow") + ": ")) << err.toStdString();
    EXPECT_TRUE(err.contains("1 downloaded, 0 failed, 2 stopped, ")) << err.toStdString();
    EXPECT_EQ(files.read("report.csv").count("\r\n"), 4) << "header and three rows";
    EXPECT_FALSE(folder.exists("slow")) << "nothing cut under a final name";
    EXPECT_EQ(folder.read("a.txt"), "/ok/a.txt");
}

INSTANTIATE_TEST_SUITE_P(Signals, CommandLineSignal, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return info.param == SIGINT ? "Interrupt" : "Terminate"; });

TEST_F(CommandLineRun, AClosedOutputDoesNotEndTheRun) {
    // The reader takes one line and closes its end, then leaves a mark; only then do the late lines come.
    const std::string gone = files.file("reader-gone").toStdString();
    server.route("/late/", [gone](const Request& r, Connection& c) {
        for (int i = 0; i < 3000 && !QFileInfo::exists(QString::fromStdString(gone)); ++i)
            c.sleepMs(10);
        c.respond("HTTP/1.1 200 OK", r.target);
    });
    files.write("list.txt",
                (url("/ok/a.txt") + "\n" + url("/late/b.txt") + "\n" + url("/late/c.txt")).toUtf8());
    QProcess shell;
    shell.setWorkingDirectory(folder.path());
    shell.start("bash",
                {"-c",
                 "\"$0\" --download \"$1\" 2>&1 | { head -1; exec 0<&-; : >\"$2\"; }; "
                 "exit ${PIPESTATUS[0]}",
                 QStringLiteral(ORNIVEX_EXECUTABLE), files.file("list.txt"), files.file("reader-gone")});
    ASSERT_TRUE(shell.waitForFinished(60000));
    EXPECT_EQ(shell.exitCode(), 0);
    EXPECT_EQ(shell.readAllStandardOutput().count('\n'), 1);
    EXPECT_EQ(folder.entries(), (QStringList{"a.txt", "b.txt", "c.txt"}));
}

// Allocations of the command line's own thread (its list, checks, report and summary; the lines have a
// guard of their own) fail one at a time across a small run: the process goes on, leaves no write-test
// or temporary report file, and what it prints, what it reports and what it counts agree.
// On the command line's own thread, then on every thread of the run.
class CommandLineMemory : public ::testing::TestWithParam<bool> {};

TEST_P(CommandLineMemory, AFailedAllocationEndsAtMostItsLineAndTheOutputsAgree) {
    const bool everyThread = GetParam();
    PlainServer server;
    TempDir folder, files;
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(server.port());
    files.write("list.txt", (base + "a.bin\n\n" + base + "b.bin\n" + base + "c.bin\n").toUtf8());
    const QStringList arguments = {"--download", files.file("list.txt"),  "--folder", folder.path(),
                                   "--report",   files.file("report.csv")};
    if (!FailNthAllocation(0))
        GTEST_SKIP() << "the sanitizers own the allocator";
    StopFailingCalls();
    ASSERT_EQ(runIn(arguments).code, 0); // once for what is set up once per process
    folder.clear();
    ASSERT_EQ(runIn(
                  arguments, [everyThread] { FailNthAllocation(0, everyThread); }, StopFailingCalls)
                  .code,
              0);
    const long points = AllocationsSeen();
    ASSERT_GT(points, 0);
    // Every point of a run costs a run; a stride keeps the walk to a few hundred of them.
    const long step = std::max(1L, points / 400);
    const QRegularExpression summary("^(\\d+) downloaded, (\\d+) failed",
                                     QRegularExpression::MultilineOption);
    for (long n = 1; n <= points; n += step) {
        SCOPED_TRACE(n);
        folder.clear();
        QFile::remove(files.file("report.csv"));
        const Captured c = runIn(
            arguments, [n, everyThread] { FailNthAllocation(n, everyThread); }, StopFailingCalls);

        EXPECT_FALSE(folder.exists("test-kestral-temp.txt"));
        const QStringList left = files.entries();
        EXPECT_TRUE(left == QStringList{"list.txt"} || left == (QStringList{"list.txt", "report.csv"}))
            << left.join(' ').toStdString();
        if (c.code == 2) { // ended before the run: nothing fetched
            EXPECT_TRUE(folder.entries().isEmpty());
            EXPECT_FALSE(c.err.contains("downloaded"));
            continue;
        }
        int printed[2] = {};
        for (const QString& line : c.err.split('\n'))
            printed[0] += line.startsWith("downloaded "), printed[1] += line.startsWith("failed ");
        const QRegularExpressionMatch counted = summary.match(c.err);
        ASSERT_TRUE(counted.hasMatch()) << c.err.toStdString();
        EXPECT_EQ(printed[0], counted.captured(1).toInt()) << c.err.toStdString();
        EXPECT_EQ(printed[1], counted.captured(2).toInt()) << c.err.toStdString();
        EXPECT_EQ(printed[0] + printed[1], 3) << c.err.toStdString();
        EXPECT_EQ(c.code, printed[1] || !files.exists("report.csv") ? 1 : 0) << c.err.toStdString();
        if (!files.exists("report.csv")) {
            EXPECT_TRUE(c.err.contains("ornivex: ")) << c.err.toStdString();
            continue;
        }
        int reported[2] = {};
        const QList<QByteArray> rows = files.read("report.csv").split('\n');
        for (const QByteArray& row : rows.mid(1)) {
            const QList<QByteArray> fields = row.split(',');
            if (fields.size() < 4)
                continue;
            reported[0] += fields[3] == "downloaded";
            reported[1] += fields[3] == "failed";
            if (fields[3] == "downloaded" && !fields[2].isEmpty()) {
                EXPECT_EQ(folder.read(QFileInfo(QString::fromUtf8(fields[2])).fileName()), "body");
            }
        }
        EXPECT_EQ(reported[0], printed[0]);
        EXPECT_EQ(reported[1], printed[1]);
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, CommandLineMemory, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "EveryThread" : "OwnThread"; });

} // namespace
