/*
 * Runs single lines through DownloadUrl against the local HTTP and HTTPS servers and checks what
 * they leave behind: files in the save folder, counters, reports to the host and the requests the
 * servers received. A test registers its handlers first, sets options if it needs them, and can
 * check right after the call, because DownloadUrl returns when the line is done. Counters, logs
 * and folder add up over the calls of one test, so the order of calls matters and files left by
 * one call steer the names given in the next. Two tests call RequestUrlFor and ProgressPercent
 * directly, without a transfer.
 */
#include "engine/downloadurl.h"
#include "enginefixture.h"

#include <QFile>
#include <QFileInfo>

using namespace ornivex;
using namespace ornivex::test;

namespace {

const std::string kBigBody(200000, 'b');

// Routes shared by the fetch tests; each path names the behaviour of the server.
void addRoutes(EngineFixture& f, std::function<void(const std::string&, const Handler&)> route) {
    (void)f;
    route("/ok/", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "hello"); });
    route("/big/", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", kBigBody); });
    route("/missing/",
          [](const Request&, Connection& c) { c.respond("HTTP/1.1 404 Not Found", "<h1>gone</h1>"); });
    // Half of the announced 1000 bytes, then the end of the connection, so the 500 that came
    // remain as a part.
    route("/cut/", [](const Request&, Connection& c) {
        c.write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n");
        c.write(std::string(500, 'c'));
    });
    route("/stall/", [](const Request&, Connection& c) {
        // Sends the headers and then nothing for 8 seconds, well over the fixture's stall limit of
        // 2. The client has to give up by itself, and as no byte of the body came, no part is
        // left.
        c.write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n");
        c.sleepMs(8000);
    });
    route("/gzip/", [](const Request&, Connection& c) {
        c.respond("HTTP/1.1 200 OK", gzipBytes("decoded text"), {"Content-Encoding: gzip"});
    });
    route("/badgzip/", [](const Request&, Connection& c) {
        c.respond("HTTP/1.1 200 OK", "this is not a gzip stream at all", {"Content-Encoding: gzip"});
    });
    route("/chunked/", [](const Request&, Connection& c) {
        // Two chunks of 5 and 6 bytes that make "hello world", 11 bytes. The framing must not end
        // up in the file.
        c.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n");
    });
    route("/loop/", [](const Request&, Connection& c) {
        // Names its own address for /loop/x.bin, so only the client's limit on redirects ends the
        // fetch.
        c.respond("HTTP/1.1 302 Found", "", {"Location: /loop/x.bin"});
    });
}

struct Outcome {
    const char* name;
    const char* path;
    // The folder must hold exactly this one entry afterwards, so the field also names the part
    // that a cut transfer leaves.
    const char* fileName; // what the folder holds afterwards ("" for nothing)
    const char* content;  // its content (nullptr: only its size is checked)
    // The size after decoding: the gzip row expects the 12 bytes of "decoded text", not the length
    // of the compressed body.
    qint64 size;
    bool ok;
    // Left empty where the wording is not fixed by this test. The line must then still carry some
    // message between its fixed beginning and end.
    const char* message; // the failure's message, exact ("" when only the frame is checked)
};

// Of the failures here only the cut body leaves something. The page sent with a 404 is not saved,
// and a body that cannot be decoded leaves no part either.
const Outcome kOutcomes[] = {
    {"Ok", "/ok/report.pdf", "report.pdf", "hello", 5, true, ""},
    {"NotFound", "/missing/x.bin", "", nullptr, 0, false, "HTTP/1.1 404 Not Found"},
    {"CutBody", "/cut/cut.bin", "cut.bin.part", nullptr, 500, false, ""},
    {"Stall", "/stall/stall.bin", "", nullptr, 0, false, ""},
    {"Gzip", "/gzip/g.txt", "g.txt", "decoded text", 12, true, ""},
    {"BadGzip", "/badgzip/z.txt", "", nullptr, 0, false, ""},
    {"Chunked", "/chunked/c.txt", "c.txt", "hello world", 11, true, ""},
    {"RedirectLoop", "/loop/x.bin", "", nullptr, 0, false, "Maximum (8) redirects followed"},
};

class FetchOutcome : public EngineFixture, public ::testing::WithParamInterface<std::tuple<Outcome, bool>> {};

// Runs one row over HTTP or HTTPS with the same expectations for both, and checks that folder,
// counters, start report and error log agree on how the line ended.
TEST_P(FetchOutcome, FileCountersAndLog) {
    const auto& [o, tls] = GetParam();
    // route is a protected member of the fixture, so a free function cannot call it. The lambda is
    // written inside the test, which derives from the fixture, and passes the access on.
    addRoutes(*this, [this](const std::string& p, const Handler& h) { route(p, h); });
    const std::string url = (tls ? https : http).url(o.path);

    engine::DownloadUrl(run, qs(url), false);

    const QStringList files = dir.entries();
    if (*o.fileName) {
        // Must hold before the file is read, since the checks below would otherwise look at a file
        // that is not there.
        ASSERT_EQ(files, QStringList{o.fileName});
        EXPECT_EQ(QFileInfo(dir.file(o.fileName)).size(), o.size);
        if (o.content) {
            EXPECT_EQ(dir.read(o.fileName), QByteArray(o.content));
        }
    } else {
        EXPECT_TRUE(files.isEmpty()) << files.join(", ").toStdString();
    }
    EXPECT_EQ(state.counters.Downloaded.load(), o.ok ? 1 : 0);
    EXPECT_EQ(state.counters.Errors.load(), o.ok ? 0 : 1);
    EXPECT_EQ(state.counters.Downloading.load(), 0);
    // One report for a line, with the address as given. The row with the redirect loop shows that
    // following redirects adds no further start reports.
    EXPECT_EQ(host.startReports(), QStringList{qs(url)});
    if (o.ok) {
        EXPECT_TRUE(host.errorLog().isEmpty());
    } else {
        // Ends the test if the log does not have exactly one line, because first() needs an
        // element.
        ASSERT_EQ(host.errorLog().size(), 1);
        const QString line = host.errorLog().first();
        EXPECT_TRUE(line.startsWith("Download Error: ")) << line.toStdString();
        EXPECT_TRUE(line.endsWith(" URL: " + qs(url))) << line.toStdString();
        if (*o.message)
            EXPECT_EQ(line, "Download Error: " + QString(o.message) + " URL: " + qs(url));
        else
            EXPECT_GT(line.size(), QString("Download Error:  URL: " + qs(url)).size()) << "no message";
    }
    EXPECT_TRUE(host.errorBoxes().isEmpty()); // "Display Errors" is off
}

INSTANTIATE_TEST_SUITE_P(Outcomes, FetchOutcome,
                         ::testing::Combine(::testing::ValuesIn(kOutcomes), ::testing::Bool()),
                         [](const auto& info) {
                             // Gives names such as CutBodyHttps. The eight rows and two schemes
                             // make sixteen tests, and the scheme in the name keeps them apart.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Https" : "Http");
                         });

using Fetch = EngineFixture;

TEST_F(Fetch, RedirectLoopReportsEveryRedirectReceived) {
    addRoutes(*this, [this](const std::string& p, const Handler& h) { route(p, h); });
    engine::DownloadUrl(run, qs(http.url("/loop/x.bin")), false);
    // Eight are followed; the ninth is received, reported and not followed.
    EXPECT_EQ(host.redirects().size(), 9);
    // The reply gives only the path "/loop/x.bin", while the host is told the complete address.
    EXPECT_EQ(host.redirects().first(), qs(http.url("/loop/x.bin")));
}

TEST_F(Fetch, FollowsAtMostEightRedirects) {
    // /chain/N redirects to /chain/N-1; /chain/0 is the file.
    route("/chain/", [](const Request& r, Connection& c) {
        // "/chain/" has 7 characters, so the rest of "/chain/8" is "8", the number of redirects
        // still to come.
        const int n = std::stoi(r.target.substr(7));
        if (n == 0)
            c.respond("HTTP/1.1 200 OK", "end");
        else
            c.respond("HTTP/1.1 301 Moved Permanently", "", {"Location: /chain/" + std::to_string(n - 1)});
    });
    // From 8 down to 0 takes exactly eight redirects, the most that are followed. Together with
    // the chain of 9 below it fixes the limit from both sides.
    engine::DownloadUrl(run, qs(https.url("/chain/8")), false);
    EXPECT_EQ(state.counters.Downloaded.load(), 1);
    EXPECT_EQ(host.redirects().size(), 8);
    EXPECT_EQ(host.redirects().last(), qs(https.url("/chain/0")));
    // The name comes from the address in the line, /chain/8, and not from /chain/0, which
    // delivered the content.
    EXPECT_EQ(dir.read("8"), "end");

    engine::DownloadUrl(run, qs(https.url("/chain/9")), false);
    EXPECT_EQ(state.counters.Errors.load(), 1);
    // The list goes on from the first call: 8 reports from there and 9 from this one. The ninth
    // redirect is reported although it is not followed.
    EXPECT_EQ(host.redirects().size(), 8 + 9);
    EXPECT_FALSE(dir.exists("9"));
}

TEST_F(Fetch, SendsAcceptHeadersAndUserAgentOnlyWhenSet) {
    route("/h/", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "x"); });
    engine::DownloadUrl(run, qs(http.url("/h/1")), false);
    options.update([](auto& o) { o.userAgent = "Agent/1.0 (test)"; });
    engine::DownloadUrl(run, qs(https.url("/h/2")), false);

    // One call went to each server, so the first request of each is the one to look at.
    const Request plain = http.requests().at(0);
    const Request agent = https.requests().at(0);
    // With no agent set the header has to be missing altogether, not sent with an empty value.
    EXPECT_FALSE(plain.hasHeader("User-Agent"));
    EXPECT_EQ(agent.header("User-Agent"), "Agent/1.0 (test)");
    for (const Request& r : {plain, agent}) {
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.version, "HTTP/1.1");
        EXPECT_EQ(r.header("Accept"), "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
        // Promises only encodings that the client can decode, so a reply in another one is the
        // server's mistake and may be refused.
        EXPECT_EQ(r.header("Accept-Encoding"), "deflate, gzip, identity");
    }
}

TEST_F(Fetch, CookieOfARedirectGoesToTheNextHopButNotToTheNextCall) {
    route("/login", [](const Request&, Connection& c) {
        c.respond("HTTP/1.1 302 Found", "", {"Set-Cookie: session=abc; Path=/", "Location: /file.bin"});
    });
    route("/file.bin", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "data"); });
    engine::DownloadUrl(run, qs(http.url("/login")), false);
    engine::DownloadUrl(run, qs(http.url("/file.bin")), false);
    const auto requests = http.requests();
    // The three are /login, then /file.bin by way of the redirect, then /file.bin from the second
    // call. The cookie may appear in the second only.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].header("Cookie"), "session=abc");
    // Cookies live as long as one call. Otherwise lines of a list would influence one another
    // through the order in which they run.
    EXPECT_FALSE(requests[2].hasHeader("Cookie"));
}

TEST_F(Fetch, BadInputFailsWithALineAndLeavesNothing) {
    route("/", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "x"); });
    const QString lines[] = {
        "file:///etc/passwd",
        "ftp://127.0.0.1/file.txt",
        "javascript:alert(1)",
        "http://a..invalid/file.txt", // fails to resolve without asking any name server
        "http://127.0.0.1:1/refused.txt",
        qs(http.url("/redirect-to-file")),
    };
    // The ban on file addresses must also hold for the target of a redirect, where the address
    // comes from the server and not from the list. This reply leads to the same address as the
    // first line of the table.
    route("/redirect-to-file", [](const Request&, Connection& c) {
        c.respond("HTTP/1.1 302 Found", "", {"Location: file:///etc/passwd"});
    });
    for (const QString& line : lines)
        engine::DownloadUrl(run, line, false);
    // Every line counts as one error and writes one log line, whatever stage it failed at: scheme,
    // name lookup, connection or redirect.
    EXPECT_EQ(state.counters.Errors.load(), std::size(lines));
    EXPECT_EQ(host.errorLog().size(), qsizetype(std::size(lines)));
    // Neither an empty file nor a part may remain, as none of these lines received any content to
    // save.
    EXPECT_TRUE(dir.entries().isEmpty()) << dir.entries().join(",").toStdString();
}

TEST_F(Fetch, GarbageAndOverlongLines) {
    route("/", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "x"); });
    // The space after \x01 matters: a hexadecimal escape takes in all hexadecimal digits that
    // follow, and the next letter is an "a".
    engine::DownloadUrl(run, "%%% not an address \x01 at all", false);
    EXPECT_EQ(state.counters.Errors.load(), 1);

    // The address is requested in full and succeeds. Only the name of the file is shortened, from
    // 2000 characters to 100.
    const QString longLine = qs(http.url("/")) + QString(2000, 'a');
    engine::DownloadUrl(run, longLine, false);
    EXPECT_EQ(state.counters.Downloaded.load(), 1);
    EXPECT_EQ(dir.entries(), QStringList{QString(100, 'a')});
}

TEST_F(Fetch, UntrustedOrForeignCertificatesFail) {
    const TestCa& ca = TestCa::instance();
    TestServer selfSigned(ca.selfSignedCert, ca.selfSignedKey);
    TestServer otherHost(ca.otherHostCert, ca.otherHostKey);
    // One certificate is signed by itself and not by the trusted test CA, the other belongs to a
    // different host. Either fault has to be enough to fail the line.
    for (TestServer* s : {&selfSigned, &otherHost}) {
        s->route("/", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "secret"); });
        engine::DownloadUrl(run, qs(s->url("/f.bin")), false);
    }
    EXPECT_EQ(state.counters.Errors.load(), 2);
    // The refusal must come during the handshake: neither server got to see a request, so no path,
    // cookie or agent was sent to it.
    EXPECT_EQ(selfSigned.requestCount() + otherHost.requestCount(), 0);
    EXPECT_TRUE(dir.entries().isEmpty());
    // Also over "localhost", the other name the good certificate holds.
    route("/", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "fine"); });
    // The counterpart to the refusals above: with a trusted certificate and a matching name the
    // fetch goes through, so those failures come from the certificates and not from TLS as such.
    engine::DownloadUrl(run, "https://localhost:" + QString::number(https.port()) + "/f.bin", false);
    EXPECT_EQ(dir.read("f.bin"), "fine");
}

TEST_F(Fetch, UnwritableFolderFailsEveryLineWithTheFileSystemMessage) {
    route("/", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "x"); });
    dir.write("plainfile", "I am a file");
    // An ordinary file given as the folder makes any attempt to create something below it fail
    // with ENOTDIR. Unlike a folder without write permission, this also fails for a privileged
    // user.
    options.update([&](auto& o) { o.saveFolder = dir.file("plainfile"); });
    engine::DownloadUrl(run, qs(http.url("/a.bin")), false);
    engine::DownloadUrl(run, qs(http.url("/b.bin")), false);
    // The second line fails on its own account, so the first failure neither ends the work nor
    // silences later messages.
    ASSERT_EQ(host.errorLog().size(), 2);
    EXPECT_TRUE(host.errorLog().first().contains("Not a directory")) << host.errorLog().first().toStdString();
    EXPECT_EQ(dir.entries(), QStringList{"plainfile"});
}

TEST_F(Fetch, OverwriteKeepsTheOldFileUntilATransferCompletes) {
    addRoutes(*this, [this](const std::string& p, const Handler& h) { route(p, h); });
    options.update([](auto& o) { o.overwrite = true; });
    dir.write("keep.bin", "OLD");

    // Two kinds of failure, one refused before any body and one cut in the middle. The second
    // leaves a keep.bin.part, which the LEFTOVER written below replaces.
    engine::DownloadUrl(run, qs(http.url("/missing/keep.bin")), false);
    engine::DownloadUrl(run, qs(http.url("/cut/keep.bin")), false);
    EXPECT_EQ(dir.read("keep.bin"), "OLD");

    // A leftover ".part" is left alone, and the failed transfer still must not cost the old file.
    dir.write("keep.bin.part", "LEFTOVER");
    // The stalled transfer must avoid the taken part name and, having received nothing, must also
    // remove the part it used.
    engine::DownloadUrl(run, qs(http.url("/stall/keep.bin")), false);
    EXPECT_EQ(dir.read("keep.bin"), "OLD");
    EXPECT_EQ(dir.read("keep.bin.part"), "LEFTOVER");

    // Only this complete body may replace the old file. It was collected under another part name,
    // because keep.bin.part is still taken.
    engine::DownloadUrl(run, qs(http.url("/big/keep.bin")), false);
    EXPECT_EQ(dir.read("keep.bin"), QByteArray::fromStdString(kBigBody));
    EXPECT_EQ(dir.read("keep.bin.part"), "LEFTOVER");
    // Shows that no further numbered part is left over from the stalled or the successful
    // transfer.
    EXPECT_EQ(dir.entries(), (QStringList{"keep.bin", "keep.bin.part"}));
}

TEST_F(Fetch, NumbersTakenNamesWhenNotOverwriting) {
    route("/", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "new"); });
    // With report.pdf and report (2).pdf both there, the next free number is 3. Counting starts at
    // 2, since the name without a number is the first.
    dir.write("report.pdf", "1");
    dir.write("report (2).pdf", "2");
    dir.write("archive.tar.gz", "a");
    dir.write("get", "g");
    QDir(dir.path()).mkdir("folder.txt"); // a folder takes its name too: no file can replace it
    for (const char* p : {"/report.pdf", "/archive.tar.gz", "/get", "/folder.txt"})
        engine::DownloadUrl(run, qs(http.url(p)), false);
    EXPECT_EQ(dir.read("report (3).pdf"), "new");
    // The number goes before the last suffix only, so archive.tar.gz becomes archive.tar (2).gz. A
    // name without a suffix, like get, has it at the end.
    EXPECT_EQ(dir.read("archive.tar (2).gz"), "new");
    EXPECT_EQ(dir.read("get (2)"), "new");
    EXPECT_EQ(dir.read("report.pdf"), "1");
    EXPECT_EQ(dir.read("folder (2).txt"), "new");
    // Overwrite replaces the file, never the folder.
    options.update([](auto& o) { o.overwrite = true; });
    // Changes the content so that a replacement can be seen. As folder.txt is still a folder, the
    // transfer moves on to this numbered name, and with overwriting on it replaces the file there
    // instead of going on to (3).
    dir.write("folder (2).txt", "old");
    engine::DownloadUrl(run, qs(http.url("/folder.txt")), false);
    EXPECT_EQ(dir.read("folder (2).txt"), "new");
    EXPECT_TRUE(QFileInfo(dir.file("folder.txt")).isDir());
    // Four from the loop and one from the overwriting call.
    EXPECT_EQ(state.counters.Downloaded.load(), 5);
    EXPECT_EQ(state.counters.Errors.load(), 0);
    // The listing does not include the folder folder.txt, which is why that is checked separately
    // above.
    EXPECT_EQ(dir.entries(), (QStringList{"archive.tar (2).gz", "archive.tar.gz", "folder (2).txt", "get",
                                          "get (2)", "report (2).pdf", "report (3).pdf", "report.pdf"}));
}

TEST_F(Fetch, NamelessOrHiddenNamesGetAUsableName) {
    route("/", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "body"); });
    engine::DownloadUrl(run, qs(http.url("/..")), false);
    engine::DownloadUrl(run, qs(http.url("/?x=1")), false);
    engine::DownloadUrl(run, qs(http.url("/")) + QString::fromUtf8("日本.txt"), false);
    engine::DownloadUrl(run, qs(http.url("/.profile")), false);
    // Four lines must give four different visible files. The name in Japanese characters keeps its
    // suffix behind an underscore, and .profile gets one in front, as a leading dot would hide the
    // file.
    EXPECT_EQ(dir.entries(), (QStringList{"_.profile", "_.txt", "download",
                                          "http-127.0.0.1-" + QString::number(http.port())}));
}

TEST_F(Fetch, RequestUrlRewrites) {
    // Pairs of a line and the address requested for it. The switch from dl=0 to dl=1 ignores case
    // and is added when there is no query, but a query that starts with something else stays as it
    // is. The service must be the host: its name inside another site's query changes nothing.
    // Spaces become %20, while an existing %20 is not encoded again.
    const std::pair<QString, QString> cases[] = {
        {"https://www.dropbox.com/s/abc/file.zip?dl=0", "https://www.dropbox.com/s/abc/file.zip?dl=1"},
        {"https://www.DropBox.com/s/abc/File.ZIP?DL=0", "https://www.DropBox.com/s/abc/File.ZIP?dl=1"},
        {"https://www.dropbox.com/s/abc/file.zip", "https://www.dropbox.com/s/abc/file.zip?dl=1"},
        {"https://www.dropbox.com/s/abc/file.zip?x=1&dl=0",
         "https://www.dropbox.com/s/abc/file.zip?x=1&dl=0"},
        {"http://example.org/?ref=dropbox.com", "http://example.org/?ref=dropbox.com"},
        {"http://example.org/my file name.zip", "http://example.org/my%20file%20name.zip"},
        {"http://example.org/a%20b?c=d e", "http://example.org/a%20b?c=d%20e"},
    };
    // Only the rewriting is called, so the test never contacts the hosts named in the table.
    for (const auto& [line, url] : cases)
        EXPECT_EQ(engine::RequestUrlFor(line), url) << line.toStdString();
}

TEST_F(Fetch, SpacesAreRequestedEncodedButKeptInTheName) {
    route("/", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "x"); });
    engine::DownloadUrl(run, qs(http.url("/my file.zip")), false);
    // A space separates the parts of an HTTP request line, so it cannot be sent as it is. The
    // saved name keeps it, because that is what the line showed.
    EXPECT_EQ(http.requests().at(0).target, "/my%20file.zip");
    EXPECT_EQ(dir.entries(), QStringList{"my file.zip"});
}

TEST_F(Fetch, ErrorBoxOnlyWithDisplayErrors) {
    route("/", [](const Request&, Connection& c) { c.respond("HTTP/1.1 500 Internal Server Error", ""); });
    engine::DownloadUrl(run, qs(http.url("/a")), false);
    // Options are changed between two calls on the same run, and the new value has to apply to the
    // next line.
    options.update([](auto& o) { o.displayErrors = true; });
    engine::DownloadUrl(run, qs(http.url("/b")), false);
    EXPECT_EQ(host.errorLog().size(), 2);
    // Both failures are in the log but only the second opened a box, with the same text as its log
    // line.
    EXPECT_EQ(host.errorBoxes(),
              QStringList{"Download Error: HTTP/1.1 500 Internal Server Error URL: " + qs(http.url("/b"))});
}

TEST_F(Fetch, NothingHappensForBlankLinesOrAfterAStop) {
    route("/", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "x"); });
    // A blank line is passed over without counting as an error. The same goes for a line that
    // starts after a stop, unlike one that is stopped during its transfer.
    engine::DownloadUrl(run, "", false);
    state.StopRequested = true;
    engine::DownloadUrl(run, qs(http.url("/a")), false);
    // Nothing may have reached the server, so the stop flag has to be looked at before a
    // connection is used.
    EXPECT_EQ(http.requestCount(), 0);
    EXPECT_TRUE(host.startReports().isEmpty());
    EXPECT_EQ(state.counters.Downloaded + state.counters.Errors + state.counters.Downloading, 0);
}

TEST_F(Fetch, ProgressReportsEachNewPercentageOfAnAnnouncedLength) {
    // Sends 40000 bytes in four pieces, each worth 25 percent, with pauses between them so that
    // the client can see the progress in steps.
    route("/slow", [](const Request&, Connection& c) {
        c.write("HTTP/1.1 200 OK\r\nContent-Length: 40000\r\nConnection: close\r\n\r\n");
        for (int i = 0; i < 4; ++i) {
            c.write(std::string(10000, 'p'));
            c.sleepMs(30);
        }
    });
    engine::DownloadUrl(run, qs(http.url("/slow")), false);
    const QStringList progress = host.progress();
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), "100");
    // removeDuplicates returns how many entries it removed, so 0 means that no percentage was
    // reported twice. It changes the list it is called on, hence the copy.
    EXPECT_EQ(QStringList(progress).removeDuplicates(), 0);

    // No report at all in a multi-threaded run, none for a chunked body.
    options.update([](auto& o) { o.multiThreaded = true; });
    engine::DownloadUrl(run, qs(http.url("/slow")), true);
    options.update([](auto& o) { o.multiThreaded = false; });
    route("/chunked", [](const Request&, Connection& c) {
        c.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: "
                "close\r\n\r\n5\r\nhello\r\n0\r\n\r\n");
    });
    engine::DownloadUrl(run, qs(http.url("/chunked")), false);
    // The list is compared with the copy taken after the first call, so equality proves that
    // neither the multi-threaded call nor the chunked one added a report.
    EXPECT_EQ(host.progress(), progress);
}

TEST(ProgressPercent, Rules) {
    using engine::ProgressPercent;
    // 50 of 200 is 25 percent. 199 of 200 would be 99.5 and is cut to 99, so 100 is not shown
    // before the last byte is there.
    EXPECT_EQ(ProgressPercent(50, 200, ""), 25);
    EXPECT_EQ(ProgressPercent(199, 200, ""), 99);
    EXPECT_EQ(ProgressPercent(5'000'000'000LL, 10'000'000'000LL, ""), 50); // beyond 32 bits
    // A total of 0 or -1 means that no usable length is known. There is no value then, which also
    // avoids a division by zero.
    EXPECT_EQ(ProgressPercent(10, 0, ""), std::nullopt);
    EXPECT_EQ(ProgressPercent(10, -1, ""), std::nullopt);
    // Chunked transfer gives no percentage even though a total is passed here.
    EXPECT_EQ(ProgressPercent(10, 100, "Chunked"), std::nullopt);
}

} // namespace

namespace {

TEST_F(Fetch, TrustOfOneCaFileNeverCarriesOverToAnother) {
    // TLS sessions are cached between fetches; one verified under the test CA must not let a fetch
    // that trusts only another certificate through.
    route("/", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "x"); });
    engine::DownloadUrl(run, qs(https.url("/first.bin")), true);
    // The test means something only if this fetch succeeded, because a session can be cached only
    // after a completed handshake. So a failure here ends it.
    ASSERT_EQ(state.counters.Downloaded.load(), 1);

    // Now trusts a file with a valid certificate that did not sign the one of this server, so a
    // full check has to fail. Only a session carried over from the first fetch could let the
    // request through.
    run.network.caFile = QString::fromStdString(TestCa::instance().selfSignedCert);
    engine::DownloadUrl(run, qs(https.url("/second.bin")), true);
    EXPECT_EQ(state.counters.Errors.load(), 1);
    EXPECT_FALSE(dir.exists("second.bin"));
    // Still the one request of the first fetch: the second was refused before it sent anything.
    EXPECT_EQ(https.requestCount(), 1);
}

} // namespace
