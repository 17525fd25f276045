// Replies that cannot be saved whole, faults of the system, and lines that share one file name.

#include "engine/downloader.h"
#include "engine/downloadurl.h"
#include "engine/transferfile.h"
#include "enginefixture.h"
#include "lookupfaults.h"
#include "syscallfaults.h"

#include <QElapsedTimer>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

using namespace ornivex;
using namespace ornivex::test;

namespace {

// Combine pairs every row with both servers, so a row meant for one of them still produces a test
// for the other, and the test body skips it.
enum class Scheme { Both, Http, Https };

// One scripted reply to GET /f/x.bin and what must come of it. The folder holds an older x.bin and
// "Overwrite" is on: a failure must leave it as it was, a success replaces it.
struct Fault {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters and
    // digits.
    const char* name;
    Scheme scheme;
    // Registered under "/", so it also answers the addresses a redirect leads to. A row that
    // redirects must look at the request's target, or it would redirect for ever.
    Handler reply;
    bool ok;
    std::string content; // the new x.bin of a success
    // 0 is not the same as -1: 0 would demand an empty x.bin.part, -1 demands that there is no
    // such file.
    qint64 partBytes;    // the size of the x.bin.part a failure leaves, -1 for none
    // Compared without regard to case. An empty text matches any line, and then only the frame of
    // the line and the presence of some message are checked.
    const char* message; // a part of the failure's message
};

// Compresses plain in one call. The sign of the window size chooses the framing: 15 gives a zlib
// header and checksum around the data, -15 the bare deflate stream. Servers send both under the
// name "deflate", so the table has a row for each.
std::string deflateBytes(std::string_view plain, bool raw) {
    z_stream zs{};
    deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, raw ? -15 : 15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound depends on the parameters given to deflateInit2, so it has to come after it.
    // With that much room a single deflate call with Z_FINISH completes the stream, and no loop is
    // needed.
    std::string out(deflateBound(&zs, plain.size()) + 32, '\0');
    // zlib declares its input pointer without const but only reads through it, so casting the
    // const away does not let plain be changed.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    zs.avail_in = uInt(plain.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    // Cuts the buffer from its upper bound down to the bytes really produced. Without this, zero
    // bytes would follow the stream in the reply.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Sends the bytes exactly as given, with nothing added or corrected, which is what lets a row hold
// a malformed reply. The text is captured by value because the handler outlives this call.
Handler raw(std::string bytes) {
    return [bytes](const Request&, Connection& c) {
        c.write(bytes);
    };
}

// Puts the encoding's name on the body without encoding anything. The caller supplies a body that
// fits the name, or on purpose one that does not, as with "br" and "whatever".
Handler encoded(std::string encoding, std::string body) {
    return [encoding, body](const Request&, Connection& c) {
        c.respond("HTTP/1.1 200 OK", body, {"Content-Encoding: " + encoding});
    };
}

// Redirects the first request to location, answers any other with the path it asked for.
Handler redirectTo(std::vector<std::string> locations, std::string status = "302 Found") {
    // Each entry of locations becomes a Location header of its own: two entries send two headers,
    // an empty list sends none, and an empty string sends a blank one.
    return [locations, status](const Request& r, Connection& c) {
        if (r.target != "/f/x.bin")
            return (void)c.respond("HTTP/1.1 200 OK", r.target);
        // The body sent for any other address is its own path, so the saved content tells where
        // the redirect led: "../g/y.bin" seen from /f/x.bin must end as "/g/y.bin".
        std::vector<std::string> headers;
        for (std::string l : locations) {
            // The table is built before any server has a port, so HOST stands in for the address
            // and is replaced by the Host header of the request. "//HOST/g/z.bin" then names the
            // same server and leaves the scheme to the client.
            if (const auto at = l.find("HOST"); at != std::string::npos)
                l.replace(at, 4, r.header("Host"));
            headers.push_back("Location: " + l);
        }
        c.respond("HTTP/1.1 " + status, "", headers);
    };
}

// These two strings must stay above the table: objects of one source file are initialised in the
// order of their definition, and kFaults reads them while it is being built.
const std::string kText(300000, 't');
// A gzip stream ends with 8 bytes that hold a checksum and the length. The row that cuts them off
// still decodes all 300000 bytes, so its part is full size, and yet the transfer must fail because
// the end was never seen.
const std::string kGzip = gzipBytes(kText);

// The pattern behind partBytes: a failure found before any content was saved, such as bad headers
// or a corrupt encoding, leaves no part, while one that strikes after content has arrived keeps
// what came, for example 500 of 1000 bytes. Rows with ok set have -1, since a finished file leaves
// no part either.
const Fault kFaults[] = {
    {"LowerCaseStatusLine", Scheme::Both,
     raw("http/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello"), true, "hello", -1, ""},
    {"PartialContentForAWholeFile", Scheme::Both,
     raw("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-4/10\r\nContent-Length: 5\r\n\r\nhello"),
     false, "", -1, "HTTP/1.1 206 Partial Content: the server sent a part of the file"},
    {"ConflictingContentLengths", Scheme::Both,
     raw("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 7\r\nConnection: close\r\n\r\nhello"),
     false, "", -1, "conflicting Content-Length"},
    {"ChunkedAndContentLength", Scheme::Both,
     raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\nConnection: close\r\n\r\n"
         "5\r\nhello\r\n0\r\n\r\n"),
     false, "", -1, "both Content-Length and chunked"},
    {"BodyWithoutLengthClosedCleanly", Scheme::Both,
     raw("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nuntil the end"), true, "until the end", -1, ""},
    {"TlsCutWithoutCloseMessage", Scheme::Https,
     [](const Request&, Connection& c) {
         // Without a length, the end of the connection is the only mark of the body's end. Over
         // TLS that end counts only if the close message came first. Otherwise the body may have
         // been cut, so the 1000 bytes stay a part. Plain HTTP has no such message, hence
         // Scheme::Https.
         c.write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(1000, 'c'));
         c.endAbruptly(false);
     },
     false, "", 1000, "without its close message"},
    {"GzipWithoutItsEnd", Scheme::Both, encoded("gzip", kGzip.substr(0, kGzip.size() - 8)), false, "", 300000,
     "Incomplete gzip body"},
    {"CorruptGzip", Scheme::Both, encoded("gzip", "this is not a gzip stream"), false, "", -1,
     "Corrupt gzip body"},
    {"TwoGzipMembers", Scheme::Both, encoded("gzip", gzipBytes("hello ") + gzipBytes("world")), true,
     "hello world", -1, ""},
    {"ZlibDeflate", Scheme::Http, encoded("deflate", deflateBytes("zlib framed", false)), true, "zlib framed",
     -1, ""},
    {"RawDeflate", Scheme::Http, encoded("deflate", deflateBytes("raw data", true)), true, "raw data", -1,
     ""},
    {"ChunkedGzipWithTrailers", Scheme::Both,
     [](const Request&, Connection& c) {
         // "trailed" has 7 bytes, but the trailer after the last chunk claims a Content-Length of
         // 3. The row expects the whole word, so a length that arrives in a trailer must neither
         // shorten the body nor count as a conflict with the chunked framing.
         const std::string gz = gzipBytes("trailed");
         char size[16];
         // Chunk sizes are written in hexadecimal, hence %zx. A decimal number would announce the
         // wrong size for a chunk of 10 bytes or more.
         std::snprintf(size, sizeof size, "%zx", gz.size());
         c.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Encoding: gzip\r\n\r\n" +
                 std::string(size) + "\r\n" + gz + "\r\n0\r\nContent-Length: 3\r\nX-Check: 1\r\n\r\n");
     },
     true, "trailed", -1, ""},
    {"EncodingNotAskedFor", Scheme::Http, encoded("br", "whatever"), false, "", -1,
     "Unsupported Content-Encoding: br"},
    {"HeadersWithoutTheirEnd", Scheme::Both, raw("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"), false,
     "", -1, ""},
    {"EmptyReply", Scheme::Both, raw(""), false, "", -1, "Empty reply"},
    {"HugeChunkSize", Scheme::Both,
     raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFF4\r\nabc"), false, "", -1, ""},
    {"ResetMidBody", Scheme::Both,
     [](const Request&, Connection& c) {
         c.write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(500, 'r'));
         // Gives the client time to read the 500 bytes before the connection breaks. A reset can
         // discard data the receiver has not read yet, and the row expects exactly 500 bytes in
         // the part.
         c.sleepMs(300);
         c.endAbruptly(true);
     },
     false, "", 500, ""},
    {"HugeHeader", Scheme::Http,
     raw("HTTP/1.1 200 OK\r\nX-Big: " + std::string(300000, 'h') + "\r\nContent-Length: 1\r\n\r\nx"), false,
     "", -1, "A header of the reply is too long"},
    {"HugeStatusLineAfterARedirect", Scheme::Both,
     [](const Request& r, Connection& c) {
         // The first reply is a normal redirect and only the second has the overlong status line,
         // so the limit on header size has to hold for later replies too, not just for the first.
         if (r.target == "/f/x.bin")
             c.respond("HTTP/1.1 302 Found", "", {"Location: /g/y.bin"});
         else
             c.write("HTTP/1.1 200 " + std::string(200000, 'o') + "\r\nContent-Length: 1\r\n\r\nx");
     },
     false, "", -1, "A header of the reply is too long"},
    {"NoContent", Scheme::Both, raw("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n"), true, "", -1,
     ""},
    {"NotModified", Scheme::Both, raw("HTTP/1.1 304 Not Modified\r\nConnection: close\r\n\r\n"), false, "",
     -1,
     "HTTP/1.1 304 Not Modified: the server answered 'not modified' to a request that asked for no "
     "condition"},
    {"NotModifiedWithLocation", Scheme::Both, redirectTo({"/g/y.bin"}, "304 Not Modified"), false, "", -1,
     "HTTP/1.1 304 Not Modified: the server answered 'not modified' to a request that asked for no "
     "condition"},
    {"ServerErrorPage", Scheme::Both,
     [](const Request&, Connection& c) { c.respond("HTTP/1.1 500 Internal Server Error", "<h1>oops</h1>"); },
     false, "", -1, "HTTP/1.1 500 Internal Server Error"},
    {"RedirectToParent", Scheme::Both, redirectTo({"../g/y.bin"}), true, "/g/y.bin", -1, ""},
    {"RedirectWithoutScheme", Scheme::Both, redirectTo({"//HOST/g/z.bin"}), true, "/g/z.bin", -1, ""},
    {"TwoLocations", Scheme::Both, redirectTo({"/g/one", "/g/two"}), false, "", -1,
     "HTTP/1.1 302 Found: the redirect names two different new addresses"},
    {"OneLocationTwice", Scheme::Both, redirectTo({"/g/one", "/g/one"}), true, "/g/one", -1, ""},
    {"BlankLocation", Scheme::Both, redirectTo({""}), false, "", -1,
     "HTTP/1.1 302 Found: the redirect names no new address"},
    {"NoLocation", Scheme::Both, redirectTo({}), false, "", -1,
     "HTTP/1.1 302 Found: the redirect names no new address"},
};

// GoogleTest finds this by argument lookup, so it has to live in the namespace of Fault. Without
// it a failing case would be printed as a dump of the struct's bytes.
void PrintTo(const Fault& f, std::ostream* os) {
    *os << f.name;
}

// kept: the line's transfer runs on the run's loops, over connections it keeps.
class ReplyFault : public EngineFixture,
                   public ::testing::WithParamInterface<std::tuple<Fault, bool, bool>> {};

// Puts an old x.bin in the folder, runs one line against the scripted reply, then compares
// counters, folder and error log with the row. A success and a failure go through the same checks
// up to the log, where a success must have written nothing.
TEST_P(ReplyFault, EndsAsAFailureOfItsLineOrAWholeFile) {
    const auto& [f, tls, kept] = GetParam();
    if ((f.scheme == Scheme::Http && tls) || (f.scheme == Scheme::Https && !tls))
        GTEST_SKIP() << "not a fault of this scheme";
    route("/", f.reply);
    // Without this a success would be saved under a numbered name beside the old x.bin, and the
    // checks below look only at x.bin.
    options.update([](auto& o) { o.overwrite = true; });
    dir.write("x.bin", "OLD");
    const QString url = qs((tls ? https : http).url("/f/x.bin"));

    // With both pointers left null the line gets a fetch of its own. Setting them moves it to the
    // run's loops. The outcome expected from a row is the same either way.
    if (kept) {
        state.connections = std::make_shared<engine::ConnectionPool>();
        state.scheduler = std::make_shared<engine::Scheduler>(2);
    }
    engine::DownloadUrl(run, url, false);
    state.scheduler.reset();
    state.connections.reset();

    // The line must have left the count of running downloads whichever way it ended.
    EXPECT_EQ(state.counters.Downloading.load(), 0);
    EXPECT_EQ(state.counters.Downloaded.load(), f.ok ? 1 : 0);
    EXPECT_EQ(state.counters.Errors.load(), f.ok ? 0 : 1);
    // The complete content of the folder in sorted order, so a stray temporary file or a second
    // copy fails the test as well.
    QStringList expected{"x.bin"};
    if (f.partBytes >= 0)
        expected << "x.bin.part";
    EXPECT_EQ(dir.entries(), expected);
    EXPECT_EQ(dir.read("x.bin"), f.ok ? QByteArray::fromStdString(f.content) : QByteArray("OLD"));
    if (f.partBytes >= 0) {
        EXPECT_EQ(QFileInfo(dir.file("x.bin.part")).size(), f.partBytes);
    }
    if (f.ok) {
        EXPECT_TRUE(host.errorLog().isEmpty()) << host.errorLog().join('\n').toStdString();
        return;
    }
    // An assertion that ends the test, because first() on an empty list is not allowed.
    ASSERT_EQ(host.errorLog().size(), 1);
    const QString line = host.errorLog().first();
    // The line names the address that was asked for, even when the failure came from the target of
    // a redirect.
    EXPECT_TRUE(line.startsWith("Download Error: ") && line.endsWith(" URL: " + url)) << line.toStdString();
    // The text compared against is the frame with an empty message between its two spaces. Being
    // longer proves that there is a message, which matters for the rows whose own message is
    // empty.
    EXPECT_GT(line.size(), QString("Download Error:  URL: " + url).size()) << "no message";
    EXPECT_TRUE(line.contains(QString::fromUtf8(f.message), Qt::CaseInsensitive)) << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Replies, ReplyFault,
                         ::testing::Combine(::testing::ValuesIn(kFaults), ::testing::Bool(),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             // Builds names such as EmptyReplyHttpsKept. GoogleTest requires them
                             // to be unique, so each of the three parameters has to show in the
                             // name.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Https" : "Http") +
                                    (std::get<2>(info.param) ? "Kept" : "");
                         });

using Faults = EngineFixture;

// Ten lines whose output names are all "download", served slowly so that they overlap.
class SharedName : public EngineFixture, public ::testing::WithParamInterface<bool> {};

// Each body starts with the digit of its line and goes on with 1999 dots, so a file tells which
// line wrote it, and two lines writing into one file would show as a digit in the wrong place or a
// wrong size.
TEST_P(SharedName, EveryLineEndsInAWholeFileOfItsOwn) {
    const bool overwrite = GetParam();
    route("/n/", [](const Request& r, Connection& c) {
        c.write("HTTP/1.1 200 OK\r\nContent-Length: 2000\r\nConnection: close\r\n\r\n");
        // In "/n/7/download" the character at index 3 is the "7".
        const std::string body = r.target.substr(3, 1) + std::string(1999, '.');
        // Four pieces of 500 bytes with a pause of 20 ms after each keep a transfer open for about
        // 80 ms, long enough for the ten to overlap.
        for (size_t i = 0; i < body.size(); i += 500) {
            c.write(body.substr(i, 500));
            c.sleepMs(20);
        }
    });
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << qs(http.url("/n/" + std::to_string(i) + "/download"));
    list.setLines(lines);
    run.maxParallel = 10;
    options.update([overwrite](auto& o) {
        o.multiThreaded = true;
        o.overwrite = overwrite;
    });

    // A clash between threads depends on timing and may not show in a single run, so the run is
    // repeated.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Files left from the round before would take names and change the numbering and the
        // count.
        dir.clear();
        host.reset();
        engine::TDownloader::Start(run);
        ASSERT_TRUE(host.waitFinished());
        // Nothing here sets the counters back between rounds, so finding 10 each time also relies
        // on Start beginning from zero.
        EXPECT_EQ(state.counters.Downloaded.load(), 10);
        EXPECT_EQ(state.counters.Errors.load(), 0);
        EXPECT_TRUE(host.errorLog().isEmpty());
        const QStringList files = dir.entries();
        // With overwriting on, the ten replace one another under one name and a single whole file
        // remains. With it off, each gets a name of its own.
        EXPECT_EQ(files.size(), overwrite ? 1 : 10) << files.join(", ").toStdString();
        QSet<char> firsts;
        for (const QString& name : files) {
            const QByteArray body = dir.read(name);
            EXPECT_EQ(body.size(), 2000) << name.toStdString();
            EXPECT_EQ(body.mid(1), QByteArray(1999, '.')) << "a mix of bodies in " << name.toStdString();
            firsts.insert(body.at(0));
        }
        // As many different first bytes as files means that no line's body was saved twice, and so
        // none was lost when there are ten files.
        EXPECT_EQ(firsts.size(), files.size()) << "two files with one body";
    }
}

INSTANTIATE_TEST_SUITE_P(Overwrite, SharedName, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

TEST_F(Faults, LeftoverPartIsNeverWrittenIntoAndACutBodyNeverGetsTheFinalName) {
    route("/cut/", [](const Request&, Connection& c) {
        // Announces 1000000 bytes but sends 300000 before the handler returns, so the client can
        // tell that the body is incomplete.
        c.write("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\nConnection: close\r\n\r\n");
        c.write(std::string(300000, 'c'));
    });
    route("/ok/", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "whole"); });
    dir.write("f.bin.part", "LEFTOVER");

    engine::DownloadUrl(run, qs(http.url("/cut/f.bin")), false);
    EXPECT_FALSE(dir.exists("f.bin"));
    // The name f.bin.part was taken by the leftover, so the transfer used the next one and its
    // 300000 bytes stayed there.
    EXPECT_EQ(QFileInfo(dir.file("f.bin.2.part")).size(), 300000);

    engine::DownloadUrl(run, qs(http.url("/ok/f.bin")), false);
    EXPECT_EQ(dir.read("f.bin"), "whole");
    EXPECT_EQ(dir.read("f.bin.part"), "LEFTOVER");
    // The second transfer had to pass over both existing parts, and its own is gone because it
    // became f.bin.
    EXPECT_EQ(dir.entries(), (QStringList{"f.bin", "f.bin.2.part", "f.bin.part"}));
}

TEST_F(Faults, APlantedLinkIsNotFollowed) {
    route("/", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "body"); });
    // Lies outside the save folder, so a change in here can only come from following one of the
    // links.
    TempDir outside;
    outside.write("victim", "SAFE");
    ASSERT_TRUE(QFile::link(outside.file("victim"), dir.file("f.bin.part")));
    // The first two names a transfer would try are both links. A dangling one is the harder case:
    // a plain check for existence reports it as absent, and opening it for creation would then
    // create the target outside the folder.
    ASSERT_TRUE(QFile::link(outside.file("nothing-yet"), dir.file("f.bin.2.part"))); // dangling

    engine::DownloadUrl(run, qs(http.url("/f.bin")), false);
    EXPECT_EQ(outside.read("victim"), "SAFE");
    EXPECT_FALSE(outside.exists("nothing-yet"));
    EXPECT_EQ(dir.read("f.bin"), "body");
}

// A file with another name (a hard link, maybe outside the folder) is never reused: writing into it would
// change that other file too.
TEST_F(Faults, AFileWithAnotherNameIsNeverReused) {
    TempDir outside;
    dir.write("f.bin.part", "KEEP");
    // Gives the file a second name, which raises its link count to 2. Hard links work only within
    // one file system, so both temporary folders have to be on the same one.
    ASSERT_EQ(::link(QFile::encodeName(dir.file("f.bin.part")).constData(),
                     QFile::encodeName(outside.file("other")).constData()),
              0);
    engine::TransferFile file;
    EXPECT_FALSE(file.reuse(dir.file("f.bin.part")));
    // EMLINK is how reuse tells this refusal from a failed open. The empty path below shows that
    // the object has not taken hold of the file.
    EXPECT_EQ(file.systemError(), EMLINK);
    EXPECT_TRUE(file.path().isEmpty());
    EXPECT_EQ(outside.read("other"), "KEEP");
}

TEST_F(Faults, AFinalMoveThatFailsIsAFailureAndKeepsThePart) {
    route("/", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "body"); });
    // Run once without and once with overwriting, as the failing move must have the same result in
    // both modes.
    for (const bool overwrite : {false, true}) {
        options.update([overwrite](auto& o) { o.overwrite = overwrite; });
        FailNthCall(FailingCall::Rename, 1, EACCES, dir.path().toStdString() + "/");
        engine::DownloadUrl(run, qs(http.url("/f.bin")), false);
        // Ends the injected failure before the next round sets up its own, and before the checks
        // and the clean-up of the folder.
        StopFailingCalls();
    }
    EXPECT_EQ(state.counters.Errors.load(), 2);
    EXPECT_EQ(state.counters.Downloaded.load(), 0);
    ASSERT_EQ(host.errorLog().size(), 2);
    // The message has to name the file that holds the finished body. The first round leaves
    // f.bin.part, so the second finds that name taken and its body stays as f.bin.2.part.
    EXPECT_TRUE(host.errorLog().at(0).contains("the file stays as f.bin.part"))
        << host.errorLog().at(0).toStdString();
    EXPECT_TRUE(host.errorLog().at(1).contains("the file stays as f.bin.2.part"))
        << host.errorLog().at(1).toStdString();
    EXPECT_EQ(dir.read("f.bin.part"), "body");
    EXPECT_EQ(dir.read("f.bin.2.part"), "body");
}

// A host that fails while taking a report: the line fails, the run goes on.
class ThrowingHost : public RecordingHost {
public:
    // Called in the middle of a transfer, when a redirect has been received, so the exception
    // starts deep inside the line's work.
    void redirectReport(const QString&) override { throw std::bad_alloc(); }
};

TEST_F(Faults, AnExceptionInsideALineEndsOnlyThatLine) {
    ThrowingHost throwing;
    // Shares the state, options and list of the fixture but reports to the throwing host, so the
    // log has to be read from that host and not from the fixture's.
    engine::RunContext throwingRun{state, options, list, throwing, network()};
    route("/moved",
          [](const Request&, Connection& c) { c.respond("HTTP/1.1 302 Found", "", {"Location: /x"}); });
    route("/x", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "x"); });
    route("/fine.bin", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "fine"); });
    list.setLines({qs(http.url("/moved")), qs(http.url("/fine.bin"))});

    engine::TDownloader::Start(throwingRun);
    ASSERT_TRUE(throwing.waitFinished());
    // The count of running downloads must come down even when a line is left by an exception.
    EXPECT_EQ(state.counters.Downloading.load(), 0);
    EXPECT_EQ(state.counters.Errors.load(), 1);
    EXPECT_EQ(state.counters.Downloaded.load(), 1);
    ASSERT_EQ(throwing.errorLog().size(), 1);
    EXPECT_TRUE(throwing.errorLog().first().startsWith("Download Error: Out of memory URL: "));
    EXPECT_EQ(dir.entries(), QStringList{"fine.bin"});
}

TEST_F(Faults, AFileSizeLimitFailsTheLineInsteadOfEndingTheProgram) {
    route("/", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", std::string(600000, 'l')); });
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Once the signal is
    // ignored, the write fails with EFBIG instead, and its text "File too large" reaches the log.
    engine::IgnoreFileSizeSignal(); // as the program does at start-up
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Only the soft limit is changed. The hard limit stays as it was, so the old value can be set
    // again afterwards.
    rlimit small = old;
    small.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    engine::DownloadUrl(run, qs(http.url("/big.bin")), false);
    // The limit holds for the whole process, so it is lifted before the checks. Left in place, it
    // would also hit the tests that follow.
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_EQ(state.counters.Errors.load(), 1);
    ASSERT_EQ(host.errorLog().size(), 1);
    EXPECT_TRUE(host.errorLog().first().contains("File too large")) << host.errorLog().first().toStdString();
    EXPECT_FALSE(dir.exists("big.bin"));
}

TEST_F(Faults, RunningOutOfFileHandlesSaysSo) {
    route("/", [](const Request& r, Connection& c) { c.respond("HTTP/1.1 200 OK", r.target); });
    engine::DownloadUrl(run, qs(http.url("/first.bin")), false); // what a fetch keeps per thread is made
    ASSERT_EQ(dir.read("first.bin"), "/first.bin");
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    const int next = ::dup(0); // the lowest free handle: the transfer file gets it, the socket none
    ::close(next);
    rlimit tight = old;
    // The limit is one above the highest handle allowed. If next is 12, a limit of 13 still lets
    // handle 12 be opened, while a request for another fails with EMFILE.
    tight.rlim_cur = rlim_t(next + 1);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    engine::DownloadUrl(run, qs(http.url("/second.bin")), false);
    // Restored before any check can end the test early, because later tests in this process need
    // their handles.
    setrlimit(RLIMIT_NOFILE, &old);

    ASSERT_EQ(host.errorLog().size(), 1);
    EXPECT_TRUE(host.errorLog().first().contains("Too many open files"))
        << host.errorLog().first().toStdString();
    // The transfer file opened for second.bin must have been removed again, since no content
    // arrived.
    EXPECT_EQ(dir.entries(), QStringList{"first.bin"});
}

TEST_F(Faults, ARedirectToPlainHttpIsFollowedAndNoted) {
    const std::string plain = http.url("/plain.bin");
    // Registered on one server only, unlike with route(), so a body of "plain" proves that the
    // plain server delivered it.
    https.route("/secure.bin", [plain](const Request&, Connection& c) {
        c.respond("HTTP/1.1 301 Moved Permanently", "", {"Location: " + plain});
    });
    http.route("/plain.bin", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "plain"); });
    https.route("/stays.bin", [](const Request&, Connection& c) {
        c.respond("HTTP/1.1 302 Found", "", {"Location: /secure-too.bin"});
    });
    https.route("/secure-too.bin",
                [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "tls"); });
    list.setLines({qs(https.url("/secure.bin")), qs(https.url("/stays.bin"))});
    engine::TDownloader::Start(run);
    ASSERT_TRUE(host.waitFinished());

    // The file is named after the line that was asked for, not after plain.bin, the target of the
    // redirect.
    EXPECT_EQ(dir.read("secure.bin"), "plain");
    EXPECT_EQ(dir.read("stays.bin"), "tls");
    const auto records = state.report.records();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].note, "redirected to plain HTTP");
    // A redirect that stays on HTTPS gets no note, so the note marks the change of scheme and not
    // redirects in general.
    EXPECT_EQ(records[1].note, "");
}

// Each line on a fetch of its own, or on the run's loops with kept connections.
class Driven : public EngineFixture, public ::testing::WithParamInterface<bool> {
protected:
    // With the parameter false both pointers stay null, which is what gives each line a fetch of
    // its own.
    void SetUp() override {
        if (!GetParam())
            return;
        state.connections = std::make_shared<engine::ConnectionPool>();
        state.scheduler = std::make_shared<engine::Scheduler>(2);
    }
};

INSTANTIATE_TEST_SUITE_P(Lines, Driven, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Kept" : "OwnConnection"; });

TEST_P(Driven, StopEndsASlowLookupAtOnce) {
    SetSlowLookupMs(60000);
    // The stop comes once the lookup is under way.
    std::thread stopper([this, begun = SlowLookupsBegun()] {
        // The number of lookups is captured before the download starts, so a change can only come
        // from this download. The wait is bounded: after 6000 rounds of 5 ms, about 30 seconds,
        // the stop is set anyway and the test cannot hang.
        for (int i = 0; i < 6000 && SlowLookupsBegun() == begun; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        state.StopRequested = true;
    });
    QElapsedTimer clock;
    clock.start();
    engine::DownloadUrl(run, "http://never.slow.test/file.bin", false);
    const qint64 elapsed = clock.elapsed();
    // The thread uses the fixture through this, so it must have ended before the test does.
    stopper.join();
    // The delay is not part of the fixture, so it has to be switched off for the tests that
    // follow.
    SetSlowLookupMs(0);

    // The lookup alone would take 60 seconds, so ending within half of that shows that the stop
    // cut it short, with ample room for a slow machine.
    EXPECT_LT(elapsed, 30000) << "the stop waited for the lookup";
    EXPECT_EQ(state.counters.Errors.load(), 1);
    EXPECT_EQ(host.errorLog(),
              QStringList{"Download Error: Transfer stopped URL: http://never.slow.test/file.bin"});
    EXPECT_TRUE(dir.entries().isEmpty());
}

TEST_P(Driven, AStallIsMeasuredFromTheLastByte) {
    // Bytes keep coming for longer than the stall limit, then stop: only the silence counts.
    route("/", [](const Request&, Connection& c) {
        c.write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n");
        // The six bytes are spread over 2.5 seconds, longer than the fixture's stall limit of 2
        // seconds, though no single gap is longer than 500 ms.
        for (int i = 0; i < 6; ++i) {
            c.write("s");
            c.sleepMs(500);
        }
        c.sleepMs(20000);
    });
    QElapsedTimer clock;
    clock.start();
    engine::DownloadUrl(run, qs(http.url("/slow.bin")), false);
    const qint64 elapsed = clock.elapsed();

    // The sixth byte leaves after five pauses, at 2500 ms, and 2000 ms of silence have to follow:
    // 4500 ms in all. A limit counted from the start of the transfer would have ended it at about
    // 2000 ms.
    EXPECT_GT(elapsed, 4500) << "a slow but living transfer was cut";
    // The stall rule ended it, not the server's hanging up 20 s later.
    EXPECT_EQ(host.errorLog(), QStringList{"Download Error: No data received for 2 seconds URL: " +
                                           qs(http.url("/slow.bin"))});
    EXPECT_EQ(dir.read("slow.bin.part"), "ssssss");
}

} // namespace
