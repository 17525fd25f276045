// Files named as their server names them: the name from the reply's headers or its final address, always
// through the naming rules, chosen at the end under the same guarantees as a line's own name.

#include "engine/downloader.h"
#include "engine/nameclaims.h"
#include "engine/servername.h"
#include "enginefixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace ornivex;
using namespace ornivex::test;
using engine::ServerOutputName;

namespace {

// A Content-Disposition value and the final address, the name they give, and the name with Keep
// Non-ASCII Letters (null: the same). An empty name means the line's own name is used.
struct ServerNameCase {
    const char* disposition;
    const char* address;
    const char* name;
    const char* unicodeName = nullptr;
};

const ServerNameCase kServerNames[] = {
    {"attachment; filename=\"report-2024.pdf\"", "http://127.0.0.1/get?id=5", "report-2024.pdf"},
    {"attachment; filename=report.pdf", "http://127.0.0.1/get", "report.pdf"},
    {"attachment;filename=\"a\\\"b;c.txt\"", "http://127.0.0.1/get", "a-b-c.txt"},
    {"attachment; filename*=UTF-8''r%C3%A9sum%C3%A9.pdf", "http://127.0.0.1/get", "r-sum-.pdf", "résumé.pdf"},
    {"attachment; filename*=utf-8'ja'%E6%97%A5%E6%9C%AC.txt", "http://127.0.0.1/get", "_.txt", "日本.txt"},
    {"attachment; filename*=iso-8859-1''caf%E9.txt", "http://127.0.0.1/get", "caf-.txt", "café.txt"},
    // filename* wins over filename, in either order; a charset no one must know, or bytes that are not
    // the UTF-8 they claim, fall back to filename, else to the address.
    {"attachment; filename=\"old.pdf\"; filename*=UTF-8''new.pdf", "http://127.0.0.1/get", "new.pdf"},
    {"attachment; filename*=UTF-8''new.pdf; filename=\"old.pdf\"", "http://127.0.0.1/get", "new.pdf"},
    {"attachment; filename*=KOI8-R''%C1%C2.txt; filename=\"plain.txt\"", "http://127.0.0.1/get", "plain.txt"},
    {"attachment; filename*=UTF-8''%FF%FE.txt; filename=\"plain.txt\"", "http://127.0.0.1/get", "plain.txt"},
    {"attachment; filename*=KOI8-R''%C1%C2.txt", "http://127.0.0.1/files/data.bin", "data.bin"},
    // Hostile names stay inside the folder, visible, and short.
    {"attachment; filename=\"../x\"", "http://127.0.0.1/get", "_..-x"},
    {"attachment; filename=\"..\\\\..\\\\x\"", "http://127.0.0.1/get", "_..-..-x"},
    {"attachment; filename=\".hidden\"", "http://127.0.0.1/get", "_.hidden"},
    // A name of nothing but spaces and dots names no file: the address's name is next, else the line's.
    {"attachment; filename=\"..\"", "http://127.0.0.1/get", "get"},
    {"attachment; filename=\"   \"", "http://127.0.0.1/files/data.bin", "data.bin"},
    {"attachment; filename=\" . . \"", "http://127.0.0.1/get", "get"},
    {"attachment; filename=\"...\"", "http://127.0.0.1/dir/", ""},
    {"attachment; filename*=UTF-8''%20%20; filename=\"plain.txt\"", "http://127.0.0.1/get", "plain.txt"},
    {"attachment; filename=\"  report.pdf \"", "http://127.0.0.1/get", "report.pdf"},
    {"attachment; filename*=UTF-8''a%00b%0Ac.txt", "http://127.0.0.1/get", "a-b-c.txt"},
    {"attachment; filename*=UTF-8''..%2F..%2Fetc%2Fpasswd", "http://127.0.0.1/get", "_..-..-etc-passwd"},
    {"attachment; filename=\"a/b\"", "http://127.0.0.1/get", "a-b"},
    {"attachment; filename=\"/etc/passwd\"", "http://127.0.0.1/get", "etc-passwd"},
    {"attachment; filename=\"evil\xE2\x80\xAEtxt.exe\"", "http://127.0.0.1/get", "evil-txt.exe"},
    // Without a name in the header: the last segment of the final address, decoded; an encoded "/" is a
    // part of the segment, never a step into another folder.
    {"", "http://127.0.0.1/files/my%20report.pdf?x=1#top", "my report.pdf"},
    {"inline", "http://127.0.0.1/files/a%2Fb.bin", "a-b.bin"},
    {"attachment", "http://127.0.0.1/files/%2E%2E", ""},
    {"attachment; filename=\"\"", "http://127.0.0.1/files/caf%C3%A9.txt", "caf-.txt", "café.txt"},
    {"", "http://127.0.0.1/dir/", ""},
    {"", "http://127.0.0.1", ""},
};

class ServerNameTable : public ::testing::TestWithParam<ServerNameCase> {};

TEST_P(ServerNameTable, NameFromHeaderOrAddress) {
    const ServerNameCase& c = GetParam();
    const QByteArray disposition(c.disposition);
    const QString address = QString::fromUtf8(c.address);
    EXPECT_EQ(ServerOutputName(disposition, address, false), QString::fromUtf8(c.name));
    EXPECT_EQ(ServerOutputName(disposition, address, true),
              QString::fromUtf8(c.unicodeName ? c.unicodeName : c.name));
}

INSTANTIATE_TEST_SUITE_P(Replies, ServerNameTable, ::testing::ValuesIn(kServerNames));

TEST(ServerName, ALongNameIsCutToTheNamingLimit) {
    const QByteArray disposition = "attachment; filename=\"" + QByteArray(300, 'a') + ".pdf\"";
    EXPECT_EQ(ServerOutputName(disposition, "http://127.0.0.1/get", false), QString(100, 'a'));
    const QByteArray cjk =
        "attachment; filename*=UTF-8''" + QString(300, QChar(0x65E5)).toUtf8().toPercentEncoding();
    const QString name = ServerOutputName(cjk, "http://127.0.0.1/get", true);
    EXPECT_EQ(name, QString(name.size(), QChar(0x65E5)));
    EXPECT_LE((name + " (99999).99999.part").toUtf8().size(), 255);
}

// With overwrite, a server's name may replace a file on disk but never the ".part" another transfer of the
// run is writing.
TEST(ServerName, ANameAnotherTransferHoldsIsNeverTaken) {
    TempDir dir;
    engine::NameClaims claims;
    engine::NameClaims::Reservation first = claims.reserve(dir.file("x"), true);
    ASSERT_EQ(first.transferPath(), dir.file("x.part"));
    engine::NameClaims::Reservation second = claims.reserve(dir.file("y"), true);
    claims.retarget(second, dir.file("x.part"));
    EXPECT_EQ(second.finalPath(), dir.file("x (2).part"));
    engine::NameClaims::Reservation third = claims.reserve(dir.file("z"), false);
    claims.retarget(third, dir.file("y.part"));
    EXPECT_EQ(third.finalPath(), dir.file("y (2).part"));
}

// What a server sends for a path of the test: its Content-Disposition (or a redirect), and the file
// the line is saved as with server names on and off.
struct Reply {
    const char* path;
    const char* headers;
    const char* serverName;
    const char* listName;
};

const Reply kReplies[] = {
    {"/get?id=5", "Content-Disposition: attachment; filename=\"report-2024.pdf\"\r\n", "report-2024.pdf",
     "get"},
    {"/u?x", "Content-Disposition: attachment; filename=unquoted.txt\r\n", "unquoted.txt", "u"},
    {"/r5987",
     "Content-Disposition: attachment; filename=\"fallback.bin\"; filename*=UTF-8''%E2%82%ACx.bin\r\n",
     "x.bin", "r5987"},
    {"/evil", "Content-Disposition: attachment; filename=\"../evil.sh\"\r\n", "_..-evil.sh", "evil"},
    {"/hidden", "Content-Disposition: attachment; filename=\".bashrc\"\r\n", "_.bashrc", "hidden"},
    {"/moved", "Location: /files/real%20name.bin?token=1\r\n", "real name.bin", "moved"},
    {"/plain.txt", "", "plain.txt", "plain.txt"},
};

class ServerNames : public EngineFixture, public ::testing::WithParamInterface<Reply> {
protected:
    ServerNames() {
        route("/", [](const Request& r, Connection& c) {
            for (const Reply& reply : kReplies) {
                if (r.target != reply.path)
                    continue;
                const std::string headers = reply.headers;
                const bool redirect = headers.rfind("Location:", 0) == 0;
                c.write(std::string(redirect ? "HTTP/1.1 302 Found\r\n" : "HTTP/1.1 200 OK\r\n") + headers +
                        "Content-Length: " + std::to_string(r.target.size()) +
                        "\r\nConnection: close\r\n\r\n" + r.target);
                return;
            }
            c.respond("HTTP/1.1 200 OK", r.target); // the end of a redirect
        });
    }

    engine::LineRecord runLines(const QStringList& lines) {
        host.reset();
        list.setLines(lines);
        engine::TDownloader::Start(run);
        EXPECT_TRUE(host.waitFinished());
        const auto records = state.report.records();
        return records.isEmpty() ? engine::LineRecord() : records.front();
    }
};

TEST_P(ServerNames, SavedUnderTheServersNameOnlyWhenAsked) {
    const Reply& reply = GetParam();
    const QString line = qs(http.url(reply.path));
    engine::LineRecord r = runLines({line});
    EXPECT_EQ(dir.entries(), QStringList{QString::fromUtf8(reply.listName)}) << "off: today's name";
    EXPECT_EQ(r.finalFile, dir.file(QString::fromUtf8(reply.listName)));

    QFile::remove(dir.file(QString::fromUtf8(reply.listName)));
    options.update([](auto& o) { o.serverNames = true; });
    r = runLines({line});
    const QString name = QString::fromUtf8(reply.serverName);
    EXPECT_EQ(dir.entries(), QStringList{name});
    EXPECT_EQ(r.outcome, engine::LineRecord::Outcome::Downloaded);
    EXPECT_EQ(r.finalFile, dir.file(name));
    EXPECT_FALSE(dir.read(name).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Replies, ServerNames, ::testing::ValuesIn(kReplies));

// Lines of one multi-threaded run whose server gives them all one name: each body gets a file of its own.
TEST_F(ServerNames, CollidingServerNamesGetDistinctFiles) {
    route("/same/", [](const Request& r, Connection& c) {
        c.sleepMs(50); // so that the transfers overlap
        c.respond("HTTP/1.1 200 OK", r.target, {"Content-Disposition: attachment; filename=\"same.bin\""});
    });
    options.update([](auto& o) {
        o.serverNames = true;
        o.multiThreaded = true;
    });
    QStringList lines;
    for (int i = 1; i <= 6; ++i)
        lines << qs(http.url("/same/" + std::to_string(i)));
    runLines(lines);
    const QStringList files = dir.entries();
    EXPECT_EQ(files, (QStringList{"same (2).bin", "same (3).bin", "same (4).bin", "same (5).bin",
                                  "same (6).bin", "same.bin"}));
    QStringList bodies;
    for (const QString& f : files)
        bodies << QString::fromUtf8(dir.read(f));
    bodies.sort();
    QStringList expected;
    for (int i = 1; i <= 6; ++i)
        expected << QStringLiteral("/same/%1").arg(i);
    EXPECT_EQ(bodies, expected);
    for (const engine::LineRecord& r : state.report.records())
        EXPECT_TRUE(files.contains(r.finalFile.mid(dir.path().size() + 1))) << r.finalFile.toStdString();
}

// Skip Unchanged Files with server names: the record holds the file actually saved, and the next run
// finds it there and leaves it alone.
TEST_F(ServerNames, ASecondRunFindsTheFileTheServerNamed) {
    TempDir records;
    run.recordPath = records.file("downloads.sqlite");
    std::atomic<int> notModified{0};
    route("/doc", [&](const Request& r, Connection& c) {
        if (r.header("If-None-Match") == "\"v1\"") {
            ++notModified;
            c.write("HTTP/1.1 304 Not Modified\r\nETag: \"v1\"\r\nConnection: close\r\n\r\n");
            return;
        }
        c.respond("HTTP/1.1 200 OK", "version 1",
                  {"ETag: \"v1\"", "Content-Disposition: attachment; filename=\"manual.pdf\""});
    });
    options.update([](auto& o) {
        o.serverNames = true;
        o.skipUnchanged = true;
    });
    const QString line = qs(http.url("/doc"));
    EXPECT_EQ(runLines({line}).finalFile, dir.file("manual.pdf"));
    const engine::LineRecord second = runLines({line});
    EXPECT_EQ(second.outcome, engine::LineRecord::Outcome::Unchanged);
    EXPECT_EQ(second.finalFile, dir.file("manual.pdf"));
    EXPECT_EQ(notModified.load(), 1);
    EXPECT_EQ(dir.entries(), QStringList{"manual.pdf"});

    // Named after the line again, the file saved under the server's name is not taken for the line's.
    options.update([](auto& o) { o.serverNames = false; });
    EXPECT_EQ(runLines({line}).finalFile, dir.file("doc"));
    EXPECT_EQ(notModified.load(), 1);
    EXPECT_EQ(dir.entries(), (QStringList{"doc", "manual.pdf"}));
}

// What a server's name may take in a folder that holds the list being run (given through a link to the
// folder), a file of the user's, a folder, and the place of a report that is written only at the end.
// Without a record of downloads no file is known to be this address's, so Overwrite replaces none.
struct Taking {
    const char* disposition;
    const char* saved; // where the body must be; every other entry stays as it was
};

const Taking kTakings[] = {
    {"attachment; filename=\"fresh.txt\"", "fresh.txt"},
    {"attachment; filename=\"list.txt\"", "list (2).txt"},
    {"attachment; filename=\"run.csv\"", "run (2).csv"},
    {"attachment; filename=\"other.txt\"", "other (2).txt"},
    {"attachment; filename=\"folder.bin\"", "folder (2).bin"},
    {"attachment; filename=\"   \"", "get"},
    {"attachment; filename=\" . . \"", "get"},
    {"attachment; filename=\"...\"", "get"},
    {"attachment; filename*=UTF-8''%20", "get"},
};

void PrintTo(const Taking& t, std::ostream* os) {
    *os << t.disposition;
}

class ServerNameTakes : public EngineFixture,
                        public ::testing::WithParamInterface<std::tuple<Taking, bool>> {};

TEST_P(ServerNameTakes, OnlyAFreeName) {
    const auto& [taking, overwrite] = GetParam();
    const std::string disposition = std::string("Content-Disposition: ") + taking.disposition;
    route("/get",
          [&](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "BODY", {disposition}); });
    TempDir links;
    ASSERT_TRUE(QFile::link(dir.path(), links.file("save")));
    dir.write("list.txt", "LIST");
    dir.write("other.txt", "OTHER");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.bin"));
    run.protectedPaths = {links.file("save") + "/list.txt", dir.path() + "/./run.csv"};
    options.update([overwrite](auto& o) {
        o.serverNames = true;
        o.overwrite = overwrite;
    });
    list.setLines({qs(http.url("/get"))});
    engine::TDownloader::Start(run);
    ASSERT_TRUE(host.waitFinished());

    const QString saved = QString::fromUtf8(taking.saved);
    EXPECT_EQ(state.counters.Downloaded.load(), 1) << host.errorLog().join('\n').toStdString();
    ASSERT_EQ(state.report.records().size(), 1);
    EXPECT_EQ(state.report.records().front().finalFile, dir.file(saved));
    QStringList expected{"list.txt", "other.txt", saved};
    expected.sort();
    EXPECT_EQ(dir.entries(), expected);
    EXPECT_EQ(dir.read(saved), "BODY");
    EXPECT_EQ(dir.read("list.txt"), "LIST");
    EXPECT_EQ(dir.read("other.txt"), "OTHER");
    EXPECT_TRUE(QFileInfo(dir.file("folder.bin")).isDir());
}

INSTANTIATE_TEST_SUITE_P(Dispositions, ServerNameTakes,
                         ::testing::Combine(::testing::ValuesIn(kTakings), ::testing::Bool()));

// Under Overwrite a server's name replaces the file that the record says this address saved, and nothing
// else: not a file that another line of the run saved, nor any file when no record is kept.
TEST_F(ServerNames, OverwriteReplacesOnlyWhatThisAddressSavedBefore) {
    TempDir records;
    run.recordPath = records.file("downloads.sqlite");
    std::atomic<int> served{0};
    route("/v/", [&](const Request& r, Connection& c) {
        c.respond("HTTP/1.1 200 OK", r.target + " " + std::to_string(++served),
                  {"Content-Disposition: attachment; filename=\"same.bin\""});
    });
    options.update([](auto& o) {
        o.serverNames = true;
        o.overwrite = true;
        o.skipUnchanged = true;
    });
    const QString a = qs(http.url("/v/a"));
    const QString b = qs(http.url("/v/b"));
    runLines({a});
    EXPECT_EQ(dir.read("same.bin"), "/v/a 1");

    runLines({a, b});
    EXPECT_EQ(dir.read("same.bin"), "/v/a 2");
    EXPECT_EQ(dir.read("same (2).bin"), "/v/b 3");

    options.update([](auto& o) { o.skipUnchanged = false; });
    runLines({a});
    EXPECT_EQ(dir.read("same (3).bin"), "/v/a 4");
    EXPECT_EQ(dir.entries(), (QStringList{"same (2).bin", "same (3).bin", "same.bin"}));
}

} // namespace
