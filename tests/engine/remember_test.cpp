// Runs that remember: unchanged files are kept, cut transfers are continued, and the record of
// downloads is only ever a help.

#include "engine/downloader.h"
#include "engine/downloadrecord.h"
#include "enginefixture.h"
#include "syscallfaults.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

using namespace ornivex;
using namespace ornivex::test;
using Outcome = engine::LineRecord::Outcome;
using Change = engine::LineRecord::Change;

namespace {

std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& ch : s)
        ch = char(gen());
    return s;
}

// One file on the server, with the validators it sends and how it answers a request for a range.
struct Resource {
    // Unnamed: the range is served whatever If-Range says, and its reply names no version. OtherTotal: a
    // 206 of a file of another length, with the right validators.
    enum class Ranges { Honour, Ignore, Wrong, Refuse, WrongVersion, Unnamed, OtherTotal };

    std::mutex mutex;
    std::string body;
    std::string etag;
    std::string lastModified;
    Ranges ranges = Ranges::Honour;
    // The next reply sends only this many bytes of its body, then the connection ends; with stall, once
    // the client has left.
    std::atomic<int> cutAt{-1};
    std::atomic<bool> stall{false};
    std::atomic<qint64> served{0};
    std::atomic<int> notModified{0};
    std::vector<std::string> rangesAsked;

    void set(std::string newBody, std::string newEtag, std::string newLastModified = {}) {
        std::lock_guard lock(mutex);
        body = std::move(newBody);
        etag = std::move(newEtag);
        lastModified = std::move(newLastModified);
    }

    std::string validatorHeaders() const {
        std::string h;
        if (!etag.empty())
            h += "ETag: " + etag + "\r\n";
        if (!lastModified.empty())
            h += "Last-Modified: " + lastModified + "\r\n";
        return h;
    }

    void serve(const Request& r, Connection& c) {
        std::unique_lock lock(mutex);
        const std::string inm = r.header("If-None-Match"), ims = r.header("If-Modified-Since");
        if ((!inm.empty() && inm == etag) || (inm.empty() && !ims.empty() && ims == lastModified)) {
            ++notModified;
            c.write("HTTP/1.1 304 Not Modified\r\n" + validatorHeaders() + "Connection: close\r\n\r\n");
            return;
        }
        const std::string range = r.header("Range"), ifRange = r.header("If-Range");
        const bool sameVersion = ifRange.empty() || ifRange == etag || ifRange == lastModified;
        if (!range.empty())
            rangesAsked.push_back(range);
        std::string headers, payload;
        if (!range.empty() && (sameVersion || ranges == Ranges::Unnamed) && ranges != Ranges::Ignore) {
            const size_t from = std::stoul(range.substr(6));
            if (ranges == Ranges::Refuse || from >= body.size()) {
                c.write(
                    "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                return;
            }
            const size_t first = ranges == Ranges::Wrong ? from - 1 : from;
            const size_t total = ranges == Ranges::OtherTotal ? first + 1000 : body.size();
            payload = body.substr(first, total - first);
            headers = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(first) + "-" +
                      std::to_string(total - 1) + "/" + std::to_string(total) + "\r\n" +
                      (ranges == Ranges::WrongVersion ? "ETag: \"other\"\r\n"
                       : ranges == Ranges::Unnamed    ? ""
                                                      : validatorHeaders());
        } else {
            payload = body;
            headers = "HTTP/1.1 200 OK\r\n" + validatorHeaders();
        }
        headers += "Content-Length: " + std::to_string(payload.size()) + "\r\nConnection: close\r\n\r\n";
        const int at = cutAt.exchange(-1);
        const bool wait = stall.exchange(false);
        lock.unlock();
        if (at < 0) {
            served += qint64(payload.size());
            c.write(headers + payload);
            return;
        }
        served += at;
        c.write(headers + payload.substr(0, size_t(at)));
        while (wait && !c.peerClosed())
            c.sleepMs(10);
        c.endAbruptly(false);
    }
};

class Remember : public EngineFixture {
protected:
    Remember() {
        run.recordPath = records.file("downloads.sqlite");
        route("/f.bin", [this](const Request& r, Connection& c) { resource.serve(r, c); });
    }

    void use(bool skip, bool resume) {
        options.update([&](auto& o) {
            o.skipUnchanged = skip;
            o.resume = resume;
        });
    }

    // One whole run of the list, as the window starts it.
    QList<engine::LineRecord> runList(const QStringList& lines) {
        host.reset();
        list.setLines(lines);
        engine::TDownloader::Start(run);
        EXPECT_TRUE(host.waitFinished());
        return state.report.records();
    }
    engine::LineRecord runOnce() {
        const auto records = runList({url()});
        return records.isEmpty() ? engine::LineRecord() : records.front();
    }
    QString url() const { return qs(http.url("/f.bin")); }

    // Waits until the run's transfer has taken in that much of the file (a continued one counting from
    // where it went on): a stop from then on keeps all of it in the ".part".
    bool waitReceived(qint64 bytes) {
        for (int i = 0; i < 6000; ++i) {
            for (const engine::TransferView& view : state.board.snapshot())
                if (!view.ended && view.received >= bytes)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Waits until the record names the URL's ".part", as committed.
    bool waitPartRecorded() {
        engine::DownloadRecord record(run.recordPath);
        for (int i = 0; i < 6000; ++i) {
            if (record.part(engine::DownloadRecord::FolderKey(dir.path()), url()))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    TempDir records; // the data folder, apart from the save folder
    Resource resource;
};

// The second run of one line, by what the server answers and how the saved file stands.
TEST_F(Remember, ASecondRunKeepsWhatDidNotChange) {
    struct Case {
        const char* name;
        std::string etag, lastModified; // what the first reply sends
        std::string newBody, newEtag;   // what the second reply serves ("" body: the same)
        bool overwrite;
        Outcome outcome;
        Change change;
        QStringList entries;
        bool conditional; // whether the second request asked about the saved file
    };
    const std::string v1 = randomBytes(5000, 1), v2 = randomBytes(6000, 2);
    const Case cases[] = {
        {"etag, unchanged",
         "\"a\"",
         "",
         "",
         "\"a\"",
         false,
         Outcome::Unchanged,
         Change::Unchanged,
         {"f.bin"},
         true},
        {"date, unchanged",
         "",
         "Mon, 07 Dec 2026 10:00:00 GMT",
         "",
         "",
         false,
         Outcome::Unchanged,
         Change::Unchanged,
         {"f.bin"},
         true},
        {"etag, changed: a numbered copy",
         "\"a\"",
         "",
         v2,
         "\"b\"",
         false,
         Outcome::Downloaded,
         Change::Changed,
         {"f (2).bin", "f.bin"},
         true},
        {"etag, changed, overwrite",
         "\"a\"",
         "",
         v2,
         "\"b\"",
         true,
         Outcome::Downloaded,
         Change::Changed,
         {"f.bin"},
         true},
        {"no validators, same body",
         "",
         "",
         "",
         "",
         false,
         Outcome::Unchanged,
         Change::Unchanged,
         {"f.bin"},
         false},
        {"no validators, other body",
         "",
         "",
         v2,
         "",
         false,
         Outcome::Downloaded,
         Change::Changed,
         {"f (2).bin", "f.bin"},
         false},
    };
    use(true, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.clear();
        QFile::remove(run.recordPath);
        options.update([&](auto& o) { o.overwrite = c.overwrite; });
        resource.set(v1, c.etag, c.lastModified);
        EXPECT_EQ(runOnce().change, Change::New);
        const QDateTime firstWrite = QFileInfo(dir.file("f.bin")).lastModified();

        resource.set(c.newBody.empty() ? v1 : c.newBody, c.newEtag.empty() ? c.etag : c.newEtag,
                     c.lastModified);
        http.resetStats();
        const engine::LineRecord second = runOnce();
        EXPECT_EQ(second.outcome, c.outcome);
        EXPECT_EQ(second.change, c.change);
        EXPECT_EQ(dir.entries(), c.entries);
        const auto asked = http.requests();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].hasHeader("If-None-Match") || asked[0].hasHeader("If-Modified-Since"),
                  c.conditional);
        if (c.outcome == Outcome::Unchanged) {
            EXPECT_EQ(dir.read("f.bin"), QByteArray::fromStdString(v1));
            EXPECT_EQ(QFileInfo(dir.file("f.bin")).lastModified(), firstWrite)
                << "the saved file was written";
            EXPECT_EQ(state.counters.Unchanged.load(), 1);
            EXPECT_EQ(state.counters.Downloaded.load(), 0);
        } else {
            EXPECT_EQ(dir.read(c.overwrite ? "f.bin" : "f (2).bin"), QByteArray::fromStdString(c.newBody));
            EXPECT_EQ(state.counters.Downloaded.load(), 1);
        }
    }
}

// The saved file is asked about only while it is as it was saved.
TEST_F(Remember, AFileRemovedOrChangedIsFetchedInFull) {
    use(true, false);
    const std::string v1 = randomBytes(3000, 3);
    resource.set(v1, "\"a\"");
    runOnce();
    for (const char* change : {"removed", "resized"}) {
        SCOPED_TRACE(change);
        if (QByteArray(change) == "removed")
            QFile::remove(dir.file("f.bin"));
        else
            dir.write("f.bin", "edited by the user");
        http.resetStats();
        const engine::LineRecord r = runOnce();
        ASSERT_EQ(http.requests().size(), 1u);
        EXPECT_FALSE(http.requests()[0].hasHeader("If-None-Match"));
        EXPECT_EQ(r.outcome, Outcome::Downloaded);
        EXPECT_EQ(r.change, Change::Unchanged) << "the server's version did not change";
    }
    EXPECT_EQ(dir.read("f.bin"), "edited by the user");
    EXPECT_EQ(dir.read("f (2).bin"), QByteArray::fromStdString(v1));
}

// A record that is missing, damaged, or removed or damaged while a run uses it costs only a full fetch.
TEST_F(Remember, ALostOrDamagedRecordNeverFailsARun) {
    use(true, true);
    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines << qs(http.url("/d/" + std::to_string(i) + ".bin"));
    resource.set(randomBytes(2000, 4), "\"a\"");
    // Many lines at once on kept connections: the record is shared by every transfer of the run.
    options.update([](auto& o) {
        o.overwrite = true;
        o.multiThreaded = true;
        o.keepConnections = true;
    });
    std::atomic<int> requests{0};
    enum class Harm { Garbage, Remove };
    for (const Harm harm : {Harm::Garbage, Harm::Remove}) {
        SCOPED_TRACE(harm == Harm::Garbage ? "damaged mid-run" : "removed mid-run");
        route("/d/", [&](const Request& r, Connection& c) {
            if (++requests == 6) {
                if (harm == Harm::Garbage) {
                    QFile f(run.recordPath);
                    if (f.open(QIODevice::ReadWrite))
                        f.write(QByteArray(8192, 'x'));
                } else {
                    QFile::remove(run.recordPath);
                }
            }
            resource.serve(r, c);
        });
        requests = 0;
        for (const auto& r : runList(lines))
            EXPECT_TRUE(engine::Succeeded(r.outcome)) << r.error.toStdString();
        EXPECT_EQ(state.counters.Errors.load(), 0);
        // The next run starts a new record and the one after it knows every file again.
        for (const auto& r : runList(lines))
            EXPECT_TRUE(engine::Succeeded(r.outcome)) << r.error.toStdString();
        for (const auto& r : runList(lines))
            EXPECT_EQ(r.outcome, Outcome::Unchanged);
    }
    // A store that is not one at all at the start of a run is set aside.
    QFile::remove(run.recordPath + "-wal");
    records.write("downloads.sqlite", "not a store");
    for (const auto& r : runList(lines))
        EXPECT_EQ(r.outcome, Outcome::Downloaded);
    EXPECT_TRUE(records.exists("downloads.sqlite.damaged"));
    for (const auto& r : runList(lines))
        EXPECT_EQ(r.outcome, Outcome::Unchanged);
}

// A record that cannot be used is said once, in the Error Log, and fails no line. With "Skip Unchanged
// Files" the files already there are then asked about by their own dates: a 304 keeps them, a 200 is saved
// as ever. A damaged record is set aside, and the new one learns the files that were kept.
TEST_F(Remember, ARecordThatCannotBeUsedIsSaidOnceAndFilesAreAskedByTheirDates) {
    enum class Harm { Damaged, ReadOnly, FolderNotWritable, Locked };
    const struct {
        const char* name;
        Harm harm;
        bool changed; // the files changed on the server
        const char* says;
    } cases[] = {
        {"damaged", Harm::Damaged, false, ") was damaged (file is not a database) and is set aside as "},
        {"damaged, the files changed", Harm::Damaged, true, ") was damaged"},
        {"read-only", Harm::ReadOnly, false, ") cannot be used: attempt to write a readonly database"},
        {"in a folder that cannot be written", Harm::FolderNotWritable, false,
         ") cannot be used: the file cannot be made in its folder"},
        {"locked by another program", Harm::Locked, false, ") cannot be used: database is locked"},
    };
    std::atomic<bool> changed{false};
    std::mutex mutex;
    std::vector<std::string> since; // If-Modified-Since of each request
    route("/t/", [&](const Request& r, Connection& c) {
        {
            std::lock_guard lock(mutex);
            since.push_back(r.header("If-Modified-Since"));
        }
        const std::string etag = "\"" + std::string(changed ? "2" : "1") + "\"";
        const std::string inm = r.header("If-None-Match");
        if (inm == etag || (inm.empty() && r.hasHeader("If-Modified-Since") && !changed))
            return (void)c.write("HTTP/1.1 304 Not Modified\r\nConnection: close\r\n\r\n");
        c.respond("HTTP/1.1 200 OK", (changed ? "new " : "") + r.target, {"ETag: " + etag});
    });
    const auto dateOf = [this](const char* name) {
        return QLocale::c()
            .toString(QFileInfo(dir.file(name)).lastModified().toUTC(), "ddd, dd MMM yyyy hh:mm:ss 'GMT'")
            .toStdString();
    };
    use(true, false);
    const QStringList lines{qs(http.url("/t/a.bin")), qs(http.url("/t/b.bin"))};
    const QString store = run.recordPath;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.clear();
        records.clear();
        changed = false;
        for (const auto& r : runList(lines))
            EXPECT_EQ(r.outcome, Outcome::Downloaded);

        sqlite3* other = nullptr;
        switch (c.harm) {
        case Harm::Damaged:
            records.write("downloads.sqlite", QByteArray(8192, 'x'));
            break;
        case Harm::ReadOnly: // what the C library answers a write-protected file
            FailNthCall(FailingCall::Open, 1, EACCES, records.path().toStdString());
            break;
        case Harm::FolderNotWritable:
            records.clear();
            FailNthCall(FailingCall::Open, 1, EACCES, records.path().toStdString());
            break;
        case Harm::Locked: // another program in the middle of a write
            ASSERT_EQ(sqlite3_open(QFile::encodeName(store).constData(), &other), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
            break;
        }
        changed = c.changed;
        since.clear();
        const auto second = runList(lines);
        StopFailingCalls();
        if (other) {
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        }
        EXPECT_TRUE(host.errorLog().isEmpty()) << host.errorLog().join('\n').toStdString();
        ASSERT_EQ(host.notices().size(), 1) << host.notices().join('\n').toStdString();
        const QString said = host.notices().first();
        EXPECT_TRUE(said.startsWith("The record of downloads (" + store + ")")) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.says))) << said.toStdString();
        EXPECT_TRUE(host.errorBoxes().isEmpty());
        EXPECT_EQ(state.counters.Errors.load(), 0);
        for (const auto& r : second)
            EXPECT_EQ(r.outcome, c.changed ? Outcome::Downloaded : Outcome::Unchanged)
                << r.error.toStdString();
        EXPECT_EQ(since, (std::vector<std::string>{dateOf("a.bin"), dateOf("b.bin")}));
        const QStringList entries = c.changed ? QStringList{"a (2).bin", "a.bin", "b (2).bin", "b.bin"}
                                              : QStringList{"a.bin", "b.bin"};
        EXPECT_EQ(dir.entries(), entries);
        if (c.harm == Harm::FolderNotWritable)
            continue; // no record has ever known the files
        // The next run has its record again, which knows every file.
        for (const auto& r : runList(lines))
            EXPECT_EQ(r.outcome, Outcome::Unchanged) << r.error.toStdString();
        EXPECT_TRUE(host.errorLog().isEmpty()) << host.errorLog().join('\n').toStdString();
        EXPECT_TRUE(host.notices().isEmpty()) << host.notices().join('\n').toStdString();
    }
}

// A cut transfer leaves a ".part" that the next run continues, by what the server answers the range.
TEST_F(Remember, ACutTransferIsContinuedOrStartedOver) {
    struct Case {
        const char* name;
        Resource::Ranges ranges;
        bool changed; // the file changed on the server between the runs
        Outcome outcome;
    };
    const Case cases[] = {
        {"206 from where the part ends", Resource::Ranges::Honour, false, Outcome::Resumed},
        {"200: ranges not served", Resource::Ranges::Ignore, false, Outcome::Downloaded},
        {"If-Range: another version", Resource::Ranges::Honour, true, Outcome::Downloaded},
        {"206 from elsewhere", Resource::Ranges::Wrong, false, Outcome::Downloaded},
        {"206 of another version", Resource::Ranges::WrongVersion, false, Outcome::Downloaded},
        {"416", Resource::Ranges::Refuse, false, Outcome::Downloaded},
        {"206 that names no version, of a changed file", Resource::Ranges::Unnamed, true,
         Outcome::Downloaded},
        {"206 of a file of another length", Resource::Ranges::OtherTotal, false, Outcome::Downloaded},
    };
    use(false, true);
    const std::string v1 = randomBytes(200000, 5), v2 = randomBytes(150000, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.clear();
        QFile::remove(run.recordPath);
        resource.set(v1, "\"v1\"", "Mon, 07 Dec 2026 10:00:00 GMT");
        resource.ranges = c.ranges;
        resource.cutAt = 120000;
        EXPECT_EQ(runOnce().outcome, Outcome::Failed);
        EXPECT_EQ(dir.entries(), QStringList{"f.bin.part"});

        if (c.changed)
            resource.set(v2, "\"v2\"", "Tue, 08 Dec 2026 10:00:00 GMT");
        resource.served = 0;
        const engine::LineRecord r = runOnce();
        EXPECT_EQ(r.outcome, c.outcome) << r.error.toStdString();
        EXPECT_EQ(dir.entries(), QStringList{"f.bin"});
        const std::string& now = c.changed ? v2 : v1;
        EXPECT_EQ(dir.read("f.bin"), QByteArray::fromStdString(now));
        if (c.outcome == Outcome::Resumed) {
            EXPECT_EQ(resource.served.load(), qint64(now.size()) - 120000);
            EXPECT_EQ(r.bytes, qint64(now.size()) - 120000);
            EXPECT_EQ(r.resumedFrom, 120000);
        }
    }
}

// A ".part" that changed after its run left it is never continued nor written into: the file is fetched
// whole into a new ".part", and the changed one stays as it is.
TEST_F(Remember, APartChangedBetweenRunsIsLeftAsItIs) {
    enum class Change { Appended, EditedInPlace, LinkedOutside };
    const struct {
        const char* name;
        Change change;
    } cases[] = {
        {"5,000 bytes appended", Change::Appended},
        {"100 bytes edited in place, later", Change::EditedInPlace},
        {"another name outside the folder (a hard link)", Change::LinkedOutside},
    };
    use(false, true);
    const std::string body = randomBytes(200000, 12);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.clear();
        QFile::remove(run.recordPath);
        resource.set(body, "\"a\"");
        resource.cutAt = 120000;
        EXPECT_EQ(runOnce().outcome, Outcome::Failed);
        ASSERT_EQ(dir.entries(), QStringList{"f.bin.part"});

        TempDir outside;
        const QString part = dir.file("f.bin.part");
        if (c.change == Change::Appended) {
            QFile f(part);
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write(QByteArray(5000, 'A'));
        } else if (c.change == Change::EditedInPlace) {
            const QDateTime left = QFileInfo(part).lastModified();
            QFile f(part);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.seek(50000);
            f.write(QByteArray(100, 'E'));
            f.setFileTime(left.addSecs(60), QFileDevice::FileModificationTime);
        } else {
            ASSERT_EQ(::link(QFile::encodeName(part).constData(),
                             QFile::encodeName(outside.file("elsewhere")).constData()),
                      0);
        }
        const QByteArray changed = dir.read("f.bin.part");
        resource.rangesAsked.clear();
        const engine::LineRecord r = runOnce();
        EXPECT_EQ(r.outcome, Outcome::Downloaded) << r.error.toStdString();
        EXPECT_TRUE(resource.rangesAsked.empty());
        EXPECT_EQ(dir.read("f.bin"), QByteArray::fromStdString(body));
        EXPECT_EQ(dir.entries(), (QStringList{"f.bin", "f.bin.part"}));
        EXPECT_EQ(dir.read("f.bin.part"), changed);
        if (c.change == Change::LinkedOutside) {
            EXPECT_EQ(outside.read("elsewhere"), changed);
        }
    }
}

// A store of an earlier version, whose ".part" entries know neither the file's length nor how the ".part"
// was left, still opens and works: what it does not know counts as unknown.
TEST_F(Remember, AnOlderRecordStillContinuesItsPart) {
    use(false, true);
    const std::string body = randomBytes(200000, 13);
    resource.set(body, "\"a\"");
    dir.write("f.bin.part", QByteArray::fromStdString(body.substr(0, 120000)));
    sqlite3* old = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(run.recordPath).constData(), &old), SQLITE_OK);
    const QByteArray made = R"sql(
        CREATE TABLE files(
            folder TEXT NOT NULL, file TEXT NOT NULL, url TEXT NOT NULL, target TEXT NOT NULL,
            etag BLOB, last_modified BLOB, size INTEGER NOT NULL, hash BLOB, time INTEGER NOT NULL,
            PRIMARY KEY(folder, file)) WITHOUT ROWID;
        CREATE INDEX files_by_url ON files(folder, url, time);
        CREATE TABLE parts(
            folder TEXT NOT NULL, part TEXT NOT NULL, url TEXT NOT NULL,
            etag BLOB, last_modified BLOB, as_sent INTEGER NOT NULL,
            PRIMARY KEY(folder, part)) WITHOUT ROWID;
        CREATE UNIQUE INDEX parts_by_url ON parts(folder, url);
        PRAGMA user_version=1;
        INSERT INTO parts VALUES(')sql" +
                            engine::DownloadRecord::FolderKey(dir.path()).toUtf8() + "', 'f.bin.part', '" +
                            url().toUtf8() + "', CAST('\"a\"' AS BLOB), NULL, 1);";
    ASSERT_EQ(sqlite3_exec(old, made.constData(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(old);
    sqlite3_close(old);

    const engine::LineRecord r = runOnce();
    EXPECT_EQ(r.outcome, Outcome::Resumed) << r.error.toStdString();
    EXPECT_EQ(r.resumedFrom, 120000);
    EXPECT_EQ(dir.read("f.bin"), QByteArray::fromStdString(body));
    EXPECT_TRUE(host.errorLog().isEmpty()) << host.errorLog().join('\n').toStdString();
    // And it keeps what a cut transfer leaves now.
    resource.cutAt = 50000;
    QFile::remove(dir.file("f.bin"));
    EXPECT_EQ(runOnce().outcome, Outcome::Failed);
    EXPECT_EQ(runOnce().outcome, Outcome::Resumed);
    EXPECT_EQ(dir.read("f.bin"), QByteArray::fromStdString(body));
}

// "Retry Failed Downloads" goes on from where the cut attempt stopped.
TEST_F(Remember, ARetryContinuesTheCutAttempt) {
    use(false, true);
    run.network.retryBaseMs = 50;
    options.update([](auto& o) { o.retryFailed = true; });
    const std::string body = randomBytes(300000, 7);
    resource.set(body, "\"a\"");
    resource.cutAt = 100000;
    const engine::LineRecord r = runOnce();
    EXPECT_EQ(r.outcome, Outcome::Resumed) << r.error.toStdString();
    EXPECT_EQ(r.attempts, 2);
    EXPECT_EQ(resource.served.load(), qint64(body.size()));
    EXPECT_EQ(dir.entries(), QStringList{"f.bin"});
    EXPECT_EQ(dir.read("f.bin"), QByteArray::fromStdString(body));
}

// A continued body is verified over the whole file, the part's bytes first: a digest of what this run
// fetched alone fails, and what failed is neither kept nor continued.
TEST_F(Remember, AContinuedBodyIsVerifiedOverTheWholeFile) {
    use(false, true);
    const std::string body = randomBytes(200000, 12);
    const auto sha256 = [](const std::string& bytes) {
        return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex();
    };
    struct Case {
        const char* name;
        QByteArray digest;
        Outcome outcome;
    };
    const Case cases[] = {
        {"the whole file's", sha256(body), Outcome::Resumed},
        {"the continued bytes' alone", sha256(body.substr(120000)), Outcome::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.clear();
        QFile::remove(run.recordPath);
        options.update([](auto& o) { o.checksumsFile.clear(); });
        resource.set(body, "\"v1\"");
        resource.cutAt = 120000;
        EXPECT_EQ(runOnce().outcome, Outcome::Failed);
        ASSERT_EQ(dir.entries(), QStringList{"f.bin.part"});

        records.write("SUMS", c.digest + "  f.bin\n");
        options.update([this](auto& o) { o.checksumsFile = records.file("SUMS"); });
        resource.served = 0;
        const engine::LineRecord r = runOnce();
        EXPECT_EQ(r.outcome, c.outcome) << r.error.toStdString();
        EXPECT_EQ(resource.served.load(), qint64(body.size()) - 120000);
        if (c.outcome == Outcome::Resumed) {
            EXPECT_EQ(r.verified, "sha256");
            EXPECT_EQ(dir.read("f.bin"), QByteArray::fromStdString(body));
            continue;
        }
        EXPECT_EQ(r.error, "checksum mismatch: expected " + c.digest + ", got " + sha256(body));
        EXPECT_EQ(dir.entries(), QStringList{});
        options.update([](auto& o) { o.checksumsFile.clear(); });
        resource.served = 0;
        EXPECT_EQ(runOnce().outcome, Outcome::Downloaded);
        EXPECT_EQ(resource.served.load(), qint64(body.size()));
    }
}

// STOP in the middle of a transfer, twice, and the third run still makes the file whole, byte for byte.
TEST_F(Remember, StoppedTwiceThenWhole) {
    use(false, true);
    const std::string body = randomBytes(400000, 8);
    resource.set(body, "\"a\"");
    qint64 cut = 0;
    for (const int at : {100000, 150000}) {
        resource.cutAt = at;
        resource.stall = true;
        host.reset();
        list.setLines({url()});
        engine::TDownloader::Start(run);
        cut += at;
        EXPECT_TRUE(waitReceived(cut));
        state.StopRequested = true;
        ASSERT_TRUE(host.waitFinished());
        state.StopRequested = false;
        EXPECT_EQ(dir.entries(), QStringList{"f.bin.part"});
    }
    const engine::LineRecord r = runOnce();
    EXPECT_EQ(r.outcome, Outcome::Resumed);
    EXPECT_EQ(r.resumedFrom, 250000);
    EXPECT_EQ(resource.rangesAsked, (std::vector<std::string>{"bytes=100000-", "bytes=250000-"}));
    EXPECT_EQ(dir.read("f.bin"), QByteArray::fromStdString(body));
}

// Another run (as another process of the program would) that finds the ".part" a transfer is still
// writing leaves it alone.
TEST_F(Remember, APartBeingWrittenIsNotContinuedByAnotherRun) {
    use(false, true);
    const std::string body = randomBytes(300000, 11);
    resource.set(body, "\"a\"");
    resource.cutAt = 100000;
    resource.stall = true;
    list.setLines({url()});
    engine::TDownloader::Start(run);
    EXPECT_TRUE(waitReceived(100000));
    EXPECT_TRUE(waitPartRecorded());

    engine::RunState otherState;
    RecordingHost otherHost;
    engine::UrlList otherList;
    otherList.setLines({url()});
    engine::RunContext other{otherState, options, otherList, otherHost, network()};
    other.recordPath = run.recordPath;
    engine::TDownloader::Start(other);
    ASSERT_TRUE(otherHost.waitFinished());
    const auto records = otherState.report.records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].outcome, Outcome::Downloaded) << records[0].error.toStdString();
    EXPECT_EQ(dir.read("f.bin"), QByteArray::fromStdString(body));

    state.StopRequested = true;
    ASSERT_TRUE(host.waitFinished());
    EXPECT_EQ(dir.entries(), (QStringList{"f.bin", "f.bin.part"}));
    EXPECT_EQ(dir.read("f.bin.part"), QByteArray::fromStdString(body.substr(0, 100000)));
}

// A ".part" that the record does not name is not ours: it stays as it is, and with either option on
// repeated failing runs reuse the one ".part" they leave.
TEST_F(Remember, OnlyTheRecordedPartIsTouchedAndPartsDoNotPileUp) {
    dir.write("f.bin.part", "someone else's");
    const std::string body = randomBytes(50000, 9);
    for (const bool resume : {false, true}) {
        SCOPED_TRACE(resume ? "resume" : "skip unchanged");
        use(!resume, resume);
        QFile::remove(run.recordPath);
        resource.set(body, "");
        for (int i = 0; i < 4; ++i) {
            resource.cutAt = 20000;
            EXPECT_EQ(runOnce().outcome, Outcome::Failed);
        }
        EXPECT_EQ(dir.entries(), (QStringList{"f.bin.2.part", "f.bin.part"}));
        EXPECT_EQ(dir.read("f.bin.part"), "someone else's");
        EXPECT_EQ(runOnce().outcome, Outcome::Downloaded) << "no validators: started over";
        EXPECT_EQ(dir.read("f.bin"), QByteArray::fromStdString(body));
        EXPECT_EQ(dir.entries(), (QStringList{"f.bin", "f.bin.part"}));
        QFile::remove(dir.file("f.bin"));
    }
}

// With both options off nothing is kept, and a ".part" of an earlier run is never reused.
TEST_F(Remember, WithBothOptionsOffNothingIsKept) {
    resource.set(randomBytes(40000, 10), "\"a\"");
    resource.cutAt = 10000;
    EXPECT_EQ(runOnce().outcome, Outcome::Failed);
    EXPECT_EQ(runOnce().outcome, Outcome::Downloaded);
    EXPECT_EQ(runOnce().change, Change::Unknown);
    EXPECT_EQ(dir.entries(), (QStringList{"f (2).bin", "f.bin", "f.bin.part"}));
    EXPECT_FALSE(records.exists("downloads.sqlite"));
    EXPECT_TRUE(resource.rangesAsked.empty());
}

} // namespace
