// A look at a list before its run: every line asked about its file, nothing fetched or written.

#include "engine/listcheck.h"
#include "engine/urllist.h"
#include "qtprinters.h"
#include "tempdir.h"
#include "testserver.h"

#include <QDir>
#include <gtest/gtest.h>
#include <map>

using namespace ornivex;
using namespace ornivex::test;

namespace {

// The head of a reply with no body (a HEAD's, or one whose body the test leaves out), on a connection
// the server then closes.
void head(Connection& c, const std::string& statusLine, const std::vector<std::string>& headers) {
    // The text is written raw, so Content-Length may announce a size with no body behind it, as a
    // HEAD's reply does: /file.bin says 1234 and sends nothing more. The empty line at the end
    // closes the headers.
    std::string text = statusLine + "\r\nConnection: close\r\n";
    for (const std::string& h : headers)
        text += h + "\r\n";
    c.write(text + "\r\n");
}

// One row of the table below, the address going in and what the check must say of it. A status of
// 0 stands for a line that got no HTTP reply, and a size of -1 for one whose size is not known.
struct Line {
    const char* address; // a path of the server, or a whole address
    long status;
    const char* finalPath; // of the server; "" for the line's own address
    qint64 size;
    const char* type;
    bool resumable;
    const char* serverName;
    const char* flags;
};

class ListCheck : public ::testing::Test {
protected:
    // Each route plays one kind of server. A route that expects a certain request answers 500 to
    // others, so a check that asked in the wrong way would show up as a wrong status in the table.
    ListCheck() {
        server.route("/file.bin", [](const Request& r, Connection& c) {
            // A HEAD tells everything; a GET would bring the file.
            if (r.method != "HEAD")
                return (void)c.respond("HTTP/1.1 500 Not Asked", "");
            head(c, "HTTP/1.1 200 OK",
                 {"Content-Length: 1234", "Content-Type: application/octet-stream", "Accept-Ranges: bytes"});
        });
        // HEAD is refused with 405, so the check has to ask again with a GET for bytes 0-0. The
        // body is one byte long, and the file's size, 5000, stands after the slash in
        // Content-Range.
        server.route("/nohead.iso", [](const Request& r, Connection& c) {
            if (r.method == "HEAD")
                return head(c, "HTTP/1.1 405 Method Not Allowed", {"Content-Length: 0"});
            if (r.header("Range") != "bytes=0-0")
                return (void)c.respond("HTTP/1.1 500 Not Asked", "");
            c.respond("HTTP/1.1 206 Partial Content", "x",
                      {"Content-Range: bytes 0-0/5000", "Content-Type: application/x-iso9660-image"});
        });
        server.route("/moved", [](const Request&, Connection& c) {
            head(c, "HTTP/1.1 302 Found", {"Location: /file.bin", "Content-Length: 0"});
        });
        // The same kind of reply as /page.php gives, an HTML page of 900 bytes. They differ in the
        // ending of the address: .zip promises something other than a page, so this one is flagged
        // and /page.php is not.
        server.route("/login.zip", [](const Request&, Connection& c) {
            head(c, "HTTP/1.1 200 OK", {"Content-Length: 900", "Content-Type: text/html; charset=utf-8"});
        });
        server.route("/page.php", [](const Request&, Connection& c) {
            head(c, "HTTP/1.1 200 OK", {"Content-Length: 900", "Content-Type: text/html"});
        });
        server.route("/missing.pdf", [](const Request&, Connection& c) {
            head(c, "HTTP/1.1 404 Not Found", {"Content-Length: 0"});
        });
        // There is no Content-Length, so the size stays at -1, and no Accept-Ranges, so the line
        // is not resumable. The name comes from Content-Disposition, not from the address.
        server.route("/named", [](const Request&, Connection& c) {
            head(c, "HTTP/1.1 200 OK",
                 {"Content-Type: application/pdf",
                  "Content-Disposition: attachment; filename=\"report 2024.pdf\""});
        });
    }

    // Runs the check to its end and returns its lines. When seen is given, it also gathers the
    // lines handed to the callback, so that a test can compare the two.
    std::vector<engine::CheckedLine> check(const QStringList& lines,
                                           std::vector<engine::CheckedLine>* seen = nullptr) {
        engine::UrlList list;
        list.setLines(lines);
        engine::CheckSettings settings;
        settings.options.saveFolder = dir.path();
        // The limit on requests at one host that AHostIsNeverAskedMoreThanItsLimitAtOnce measures;
        // its handler waits for the same number, so the two must change together.
        settings.options.perHost = 2;
        settings.network.connectTimeoutSec = 5;
        settings.network.stallTimeoutSec = 5;
        std::atomic<bool> stop{false};
        return engine::CheckList(list, settings, stop, [seen](const engine::CheckedLine& line) {
            if (seen)
                seen->push_back(line);
        });
    }

    TempDir dir;
    TestServer server;
};

TEST_F(ListCheck, EveryLineTellsWhatItLeadsToAndWhatIsWrongWithIt) {
    const Line kLines[] = {
        {"/file.bin", 200, "", 1234, "application/octet-stream", true, "file.bin", ""},
        // HEAD refused: the first byte tells the size by its Content-Range.
        {"/nohead.iso", 206, "", 5000, "application/x-iso9660-image", true, "nohead.iso", ""},
        {"/moved", 200, "/file.bin", 1234, "application/octet-stream", true, "file.bin", "same as line 1"},
        {"/login.zip", 200, "", 900, "text/html; charset=utf-8", false, "login.zip",
         "HTML instead of a file"},
        {"/page.php", 200, "", 900, "text/html", false, "page.php", ""},
        {"/missing.pdf", 404, "", -1, "", false, "", "dead"},
        {"http://127.0.0.1:1/refused.zip", 0, "", -1, "", false, "", "dead"},
        {"/named", 200, "", -1, "application/pdf", false, "report 2024.pdf", ""},
    };
    QStringList lines;
    for (const Line& l : kLines) {
        const QString address = qs(l.address);
        lines << (address.startsWith(u'/') ? qs(server.url(l.address)) : address);
        lines << QString(); // blank lines are no lines to check
    }
    std::vector<engine::CheckedLine> seen;
    const std::vector<engine::CheckedLine> checked = check(lines, &seen);

    // The loop below indexes kLines by the position in checked, so a wrong count has to end the
    // test here.
    ASSERT_EQ(checked.size(), std::size(kLines));
    EXPECT_EQ(seen.size(), std::size(kLines));
    for (size_t i = 0; i < checked.size(); ++i) {
        const Line& l = kLines[i];
        const engine::CheckedLine& c = checked[i];
        SCOPED_TRACE(l.address);
        const QString address = lines.at(qsizetype(2 * i));
        EXPECT_EQ(c.lineNumber, qsizetype(2 * i + 1));
        EXPECT_EQ(c.address, address);
        EXPECT_EQ(c.status, l.status);
        // An error text is expected exactly when there was no reply or the status is 400 or more:
        // the 404 and the refused connection carry one, the 206 does not.
        EXPECT_EQ(c.status == 0 || c.status >= 400, !c.error.isEmpty()) << c.error.toStdString();
        EXPECT_EQ(c.finalAddress, *l.finalPath ? qs(server.url(l.finalPath)) : address);
        EXPECT_EQ(c.size, l.size);
        EXPECT_EQ(c.contentType, qs(l.type));
        EXPECT_EQ(c.resumable, l.resumable);
        EXPECT_EQ(c.serverName, qs(l.serverName));
        EXPECT_EQ(c.flagsText(), qs(l.flags));
    }
    EXPECT_EQ(checked[2].sameAsLine, 1);

    // The whole list: the sizes of the lines that would be saved, and the one of unknown size.
    const engine::CheckSummary summary = engine::SummarizeCheck(checked, dir.path());
    EXPECT_EQ(summary.lines, 8);
    EXPECT_EQ(summary.dead, 2);
    EXPECT_EQ(summary.html, 1);
    EXPECT_EQ(summary.duplicates, 1);
    // /file.bin, /nohead.iso, /login.zip and /page.php, 8034 in all. /moved would bring /file.bin
    // a second time and is left out, the two dead lines add nothing, and /named counts under
    // unknownSize. A page flagged as HTML still adds its size.
    EXPECT_EQ(summary.totalSize, 1234 + 5000 + 900 + 900);
    EXPECT_EQ(summary.unknownSize, 1);
    EXPECT_TRUE(summary.fits);
    EXPECT_TRUE(summary.flagged());

    // Nothing was fetched whole, and nothing was written.
    for (const Request& r : server.requests())
        EXPECT_TRUE(r.method == "HEAD" || r.header("Range") == "bytes=0-0") << r.method << ' ' << r.target;
    // Hidden entries are listed too, so a temporary file with a leading dot would also fail the
    // test.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST_F(ListCheck, ALineIsFlaggedDeadWhenTheFirstByteFailsToo) {
    // The 501 to HEAD makes the check try the GET, which gets 403. The line must report that
    // second reply, its status and its status line, not the 501.
    server.route("/refused.bin", [](const Request& r, Connection& c) {
        if (r.method == "HEAD")
            return head(c, "HTTP/1.1 501 Not Implemented", {"Content-Length: 0"});
        c.respond("HTTP/1.1 403 Forbidden", "no");
    });
    const std::vector<engine::CheckedLine> checked = check({qs(server.url("/refused.bin"))});
    ASSERT_EQ(checked.size(), 1u);
    EXPECT_EQ(checked[0].status, 403);
    EXPECT_EQ(checked[0].error, "HTTP/1.1 403 Forbidden");
    EXPECT_EQ(checked[0].flagsText(), "dead");
}

TEST_F(ListCheck, AHostIsNeverAskedMoreThanItsLimitAtOnce) {
    // Counted before the reply goes out: the check holds its turn at the host until the reply came. Each
    // reply waits until the host has as many requests in flight as the limit lets it have (or no more
    // are to come), so a check that asked more at once would be seen.
    std::atomic<int> inFlight{0}, most{0}, started{0};
    // The one route serves /slow0 to /slow11, since a route also takes the longer paths that begin
    // with it.
    server.route("/slow", [&inFlight, &most, &started](const Request&, Connection& c) {
        ++started;
        const int now = ++inFlight;
        int seen = most.load();
        // Raises most to now unless another thread has stored as much already. A failed exchange
        // loads the current value into seen, so the loop ends once that value is no smaller than
        // now.
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        // The second condition lets the last requests go: when all 12 have started, one left alone
        // would otherwise wait for a partner that does not come. A closed peer ends the wait as
        // well.
        while (inFlight.load() < 2 && started.load() < 12 && !c.peerClosed())
            c.sleepMs(1);
        --inFlight;
        head(c, "HTTP/1.1 200 OK", {"Content-Length: 1"});
    });
    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines << qs(server.url("/slow" + std::to_string(i)));
    const std::vector<engine::CheckedLine> checked = check(lines);
    EXPECT_EQ(checked.size(), 12u);
    EXPECT_EQ(most.load(), 2); // the per-host limit of the check, and no fewer
}

TEST_F(ListCheck, AStopEndsTheCheckWithTheLinesAskedSoFar) {
    // Serves /hang2 too. Neither line gets a reply for a minute, so whatever ends the check
    // earlier must be the stop.
    server.route("/hang", [](const Request&, Connection& c) { c.sleepMs(60000); });
    engine::UrlList list;
    list.setLines({qs(server.url("/hang")), qs(server.url("/hang2"))});
    engine::CheckSettings settings;
    settings.options.saveFolder = dir.path();
    std::atomic<bool> stop{false};
    // Sets the stop once both requests have reached the server, so that it meets a check in the
    // middle of its work and not one that has yet to begin.
    std::thread stopper([&stop, this] {
        while (server.requestCount() < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stop = true;
    });
    const std::vector<engine::CheckedLine> checked = engine::CheckList(list, settings, stop);
    // The thread refers to stop and to the fixture, and a std::thread destroyed while still
    // joinable ends the program, so it is joined before anything is checked.
    stopper.join();
    EXPECT_TRUE(checked.empty());
}

TEST(CheckHtml, APageIsFlaggedOnlyWhereTheAddressNamesAnotherKindOfFile) {
    // The flag needs both an HTML type and an address whose ending names another kind of file. The
    // query is not part of the name, the type is compared without regard to case or parameters,
    // and the leading dot of .hidden does not begin an ending.
    struct Case {
        const char* address;
        const char* type;
        bool flagged;
    } const kCases[] = {
        {"http://a.test/f.zip", "text/html", true},
        {"http://a.test/dir/f.tar.gz?x=1", "TEXT/HTML; charset=utf-8", true},
        {"http://a.test/f.zip", "application/zip", false},
        {"http://a.test/f.html", "text/html", false},
        {"http://a.test/get.php?id=3", "text/html", false},
        {"http://a.test/download", "text/html", false},
        {"http://a.test/", "text/html", false},
        {"http://a.test/.hidden", "text/html", false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(engine::HtmlInsteadOfFile(qs(c.address), qs(c.type)), c.flagged) << c.address;
}

TEST(CheckCsv, QuotesAsTheReportDoes) {
    engine::CheckedLine line;
    line.lineNumber = 3;
    line.address = "http://a.test/a,b.zip";
    line.status = 200;
    line.finalAddress = line.address;
    line.size = 10;
    line.contentType = "text/html";
    // A cell that begins with "=" would be read by a spreadsheet as a formula, so the row must
    // carry it with an apostrophe in front. The comma in the address calls for quotes instead.
    line.serverName = "=a.zip";
    line.htmlInsteadOfFile = true;
    line.sameAsLine = 1;
    EXPECT_EQ(engine::CheckCsv({line}),
              "line number,address,HTTP status,final address,size,type,resumable,server name,flags\r\n"
              "3,\"http://a.test/a,b.zip\",200,\"http://a.test/a,b.zip\",10,text/html,no,'=a.zip,"
              "HTML instead of a file; same as line 1\r\n");
    // With no HTTP status, the error text takes the status column. The columns that only a reply
    // could fill stay empty, resumable among them, which is empty here and not "no".
    engine::CheckedLine failed;
    failed.lineNumber = 1;
    failed.address = "http://127.0.0.1:1/";
    failed.error = "Connection refused";
    failed.dead = true;
    EXPECT_EQ(engine::CheckCsvRow(failed), "1,http://127.0.0.1:1/,Connection refused,,,,,,dead\r\n");
}

} // namespace
