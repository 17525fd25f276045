// A whole run in which one open, write or rename of the save folder fails, or one host-name lookup, for
// every such call in turn.

#include "engine/downloader.h"
#include "enginefixture.h"
#include "lookupfaults.h"
#include "syscallfaults.h"

#include <QFileInfo>
#include <QUrl>
#include <netdb.h>

using namespace ornivex;
using namespace ornivex::test;

namespace {

// One row of the table drives a whole test instance: error is the errno handed to the failing
// call, and message must appear in the one Error Log line that results.
struct Case {
    const char* name;
    FailingCall call;
    int error;
    const char* message; // the system's text for the error
};

const Case kCases[] = {
    {"Open", FailingCall::Open, EACCES, "Permission denied"},
    {"Write", FailingCall::Write, ENOSPC, "No space left on device"},
    {"Rename", FailingCall::Rename, EXDEV, "Invalid cross-device link"},
    {"Reserve", FailingCall::Reserve, ENOSPC, "No space left on device"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case;
// without it a failure would print the struct as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class OneFailingCall : public EngineFixture, public ::testing::WithParamInterface<Case> {
protected:
    // The server sends this and the test compares with it. The name in front tells the files
    // apart: for "a.bin" it is 6 + 600000 = 600006 bytes, against 9 for "OLD a.bin".
    static std::string body(const QString& name) { return name.toStdString() + std::string(600000, '.'); }

    // Three lines over old files, "Overwrite" on, the n-th call failing (none for 0); returns the
    // Error Log.
    QStringList runOnce(const Case& c, int n) {
        // Written before the fault is armed, so that these writes can't be the ones that fail.
        for (const char* name : {"a.bin", "b.bin", "c.bin"})
            dir.write(name, QByteArray("OLD ") + name);
        host.reset();
        FailNthCall(c.call, n, c.error, dir.path().toStdString() + "/");
        engine::TDownloader::Start(run);
        EXPECT_TRUE(host.waitFinished());
        return host.errorLog();
    }
};

// A clean run first counts the calls of this kind, then one run per call makes the first, the
// second and so on fail. The count is measured, so the test follows the engine when it opens or
// writes more often.
TEST_P(OneFailingCall, FailsOnlyItsLineAndKeepsEveryFileWhole) {
    const Case& c = GetParam();
    route("/", [](const Request& r, Connection& conn) {
        conn.respond("HTTP/1.1 200 OK", body(QString::fromStdString(r.target.substr(1))));
    });
    list.setLines({qs(http.url("/a.bin")), qs(http.url("/b.bin")), qs(http.url("/c.bin"))});
    options.update([](auto& o) { o.overwrite = true; });

    // The clean run has to succeed, or its count would not cover the calls of a full run.
    ASSERT_TRUE(runOnce(c, 0).isEmpty());
    const int calls = CallsSeen(c.call);
    // With a count of 0 the loop below would check nothing and the test would still pass.
    ASSERT_GT(calls, 0);

    for (int n = 1; n <= calls; ++n) {
        SCOPED_TRACE(n);
        // The sums below are for one round of three lines, so the totals of the round before must
        // go.
        state.counters.reset(0);
        const QStringList log = runOnce(c, n);
        // Disarmed before the checks, which read the save folder themselves.
        StopFailingCalls();

        EXPECT_EQ(state.counters.Downloading.load(), 0);
        EXPECT_EQ(state.counters.Downloaded.load() + state.counters.Errors.load(), 3);
        EXPECT_EQ(state.counters.Errors.load(), 1);
        // An assertion that ends the test, since first() on an empty list is undefined.
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log.first().contains(c.message)) << log.first().toStdString();
        for (const QString name : {"a.bin", "b.bin", "c.bin"}) {
            const QByteArray now = dir.read(name);
            EXPECT_TRUE(now == "OLD " + name.toUtf8() || now.toStdString() == body(name))
                << name.toStdString() << " is neither the old file nor the new one";
        }
        for (const QString& name : dir.entries())
            EXPECT_GT(QFileInfo(dir.file(name)).size(), 0) << name.toStdString();
        // The report counts the bytes in the file each line left, not the bytes that arrived.
        for (const engine::LineRecord& r : state.report.records()) {
            // A line without a final file may have left a partial one, "a.bin.part" for "/a.bin".
            // If that is missing too, QFileInfo gives size 0, and the record must then say 0
            // bytes.
            const QString file =
                r.finalFile.isEmpty() ? dir.file(QUrl(r.line).fileName() + ".part") : r.finalFile;
            EXPECT_EQ(r.bytes, QFileInfo(file).size()) << r.line.toStdString();
        }
        // The next round must not find a ".part" file of this one.
        dir.clear();
    }
}

using AllocationFault = EngineFixture;

TEST_F(AllocationFault, FailsOnlyTheLineOfTheWriteBuffer) {
    route("/", [](const Request& r, Connection& c) { c.respond("HTTP/1.1 200 OK", r.target); });
    list.setLines({qs(http.url("/first.bin")), qs(http.url("/second.bin"))});
    // Armed after the server and the list are set up, right before the start, so that their
    // allocations don't use up the fault.
    if (!FailNextLargeAllocation(200 * 1024))
        GTEST_SKIP() << "the sanitizers own the allocator";
    engine::TDownloader::Start(run); // a new thread: its write buffer is allocated by its first line
    ASSERT_TRUE(host.waitFinished());
    EXPECT_EQ(state.counters.Downloading.load(), 0);
    EXPECT_EQ(state.counters.Errors.load(), 1);
    EXPECT_EQ(state.counters.Downloaded.load(), 1);
    EXPECT_EQ(host.errorLog(),
              QStringList{"Download Error: Out of memory URL: " + qs(http.url("/first.bin"))});
    EXPECT_EQ(dir.entries(), QStringList{"second.bin"});
}

using LookupFault = EngineFixture;

TEST_F(LookupFault, FailsOnlyTheLineWhoseLookupFailed) {
    route("/", [](const Request& r, Connection& c) { c.respond("HTTP/1.1 200 OK", r.target); });
    // Each line gets a host of its own, such as "a.loopback.test", so three lines need three
    // lookups.
    const std::string origin = ".loopback.test:" + std::to_string(http.port());
    list.setLines({qs("http://a" + origin + "/a.bin"), qs("http://b" + origin + "/b.bin"),
                   qs("http://c" + origin + "/c.bin")});
    options.update([](auto& o) {
        o.overwrite = true;
        o.multiThreaded = true;
    });
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        for (const char* name : {"a.bin", "b.bin", "c.bin"})
            dir.write(name, QByteArray("OLD ") + name);
        state.counters.reset(0);
        host.reset();
        FailNthLoopbackLookup(n, EAI_AGAIN);
        engine::TDownloader::Start(run);
        ASSERT_TRUE(host.waitFinished());
        // One lookup per host: the failed one is not tried again. Read before the call below sets
        // the fault anew.
        EXPECT_EQ(LoopbackLookupsSeen(), 3);
        FailNthLoopbackLookup(0, 0);

        EXPECT_EQ(state.counters.Downloading.load(), 0);
        EXPECT_EQ(state.counters.Downloaded.load(), 2);
        EXPECT_EQ(state.counters.Errors.load(), 1);
        const QStringList log = host.errorLog();
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log.first().contains("Could not resolve host")) << log.first().toStdString();
        // The failed line keeps its old file; the others hold their new bodies.
        int old = 0;
        for (const QString name : {"a.bin", "b.bin", "c.bin"}) {
            const QByteArray now = dir.read(name);
            // With several threads the order of the lookups is open, so the test counts the old
            // files instead of naming the line that fails.
            old += now.startsWith("OLD ");
            EXPECT_TRUE(now == "OLD " + name.toUtf8() || now == "/" + name.toUtf8()) << name.toStdString();
        }
        EXPECT_EQ(old, 1);
        // Three entries mean that the failed line left no extra file beside its old one.
        EXPECT_EQ(dir.entries().size(), 3);
    }
}

using FreeSpace = EngineFixture;

// A body that says its size and does not fit fails before its first byte is written; one that says
// nothing is written as far as the disk lets it (here all the way).
TEST_F(FreeSpace, ABodyTooLargeForTheDiskFailsAtOnceAndLeavesNothing) {
    route("/sized",
          [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", std::string(600000, 's')); });
    // Written by hand to leave out Content-Length: the body ends where the connection closes.
    route("/unsized", [](const Request&, Connection& c) {
        c.write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(600000, 'u'));
    });
    list.setLines({qs(http.url("/sized.bin")), qs(http.url("/unsized.bin"))});
    FakeFreeSpace(1024 * 1024, dir.path().toStdString() + "/");
    engine::TDownloader::Start(run);
    ASSERT_TRUE(host.waitFinished());
    StopFailingCalls();

    EXPECT_EQ(state.counters.Errors.load(), 1);
    EXPECT_EQ(state.counters.Downloaded.load(), 1);
    // 600000 bytes are 585.9 KiB, shown as 586. That is less than the 1 MiB free and is still
    // refused, so the check asks for more room than the body alone.
    EXPECT_EQ(host.errorLog(),
              QStringList{"Download Error: not enough space: needs 586 KiB, 1.00 MiB free URL: " +
                          qs(http.url("/sized.bin"))});
    EXPECT_EQ(dir.entries(), QStringList{"unsized.bin"});
}

// The row's name becomes the end of the test's name, as in "/Open", so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Calls, OneFailingCall, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
