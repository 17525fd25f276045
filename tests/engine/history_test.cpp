// The record's history of ended lines and its queue of a run that did not end.

#include "engine/downloader.h"
#include "engine/downloadrecord.h"
#include "enginefixture.h"

#include <sqlite3.h>

using namespace ornivex;
using namespace ornivex::test;

namespace {

class History : public EngineFixture {
protected:
    History() {
        run.recordPath = records.file("downloads.sqlite");
        route("/ok.bin", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "12345"); });
    }

    QList<engine::LineRecord> runList(const QStringList& lines) {
        host.reset();
        list.setLines(lines);
        engine::TDownloader::Start(run);
        EXPECT_TRUE(host.waitFinished());
        return state.report.records();
    }

    // Runs sqlite statements on the store, as another program would.
    void exec(const QByteArray& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(run.recordPath).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    QString key() const { return engine::DownloadRecord::FolderKey(dir.path()); }

    TempDir records; // the data folder, apart from the save folder
};

// A run of the window writes one row per ended line, with what became of it; the record then serves the
// history only: the line is not skipped by it.
TEST_F(History, ARunKeepsOneRowPerEndedLine) {
    run.keepHistory = true;
    const QString ok = qs(http.url("/ok.bin")), missing = qs(http.url("/missing.bin"));
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    runList({ok, missing});
    std::vector<engine::HistoryEntry> rows = engine::DownloadRecord(run.recordPath).history();
    ASSERT_EQ(rows.size(), 2u);
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.outcome < b.outcome; });
    EXPECT_EQ(rows[0].address, ok);
    EXPECT_EQ(rows[0].outcome, "downloaded");
    EXPECT_EQ(rows[0].file, dir.file("ok.bin"));
    EXPECT_EQ(rows[0].size, 5);
    EXPECT_EQ(rows[0].folder, key());
    EXPECT_TRUE(rows[0].error.isEmpty());
    EXPECT_GE(rows[0].time, before);
    EXPECT_EQ(rows[1].address, missing);
    EXPECT_EQ(rows[1].outcome, "failed");
    EXPECT_TRUE(rows[1].file.isEmpty());
    EXPECT_EQ(rows[1].size, -1);
    EXPECT_EQ(rows[1].folder, key());
    EXPECT_TRUE(rows[1].error.contains("404")) << rows[1].error.toStdString();

    // The next run adds its rows on top, and downloads again as a run without the record does.
    runList({ok});
    rows = engine::DownloadRecord(run.recordPath).history();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].file, dir.file("ok (2).bin"));
    EXPECT_FALSE(engine::DownloadRecord(run.recordPath).file(key(), ok));
}

TEST_F(History, WithoutItARunMakesNoRecord) {
    runList({qs(http.url("/ok.bin")), qs(http.url("/missing.bin"))});
    EXPECT_FALSE(records.exists("downloads.sqlite"));
}

// A record that cannot be made is said only by a run that would skip or continue lines with it; one that
// keeps only the history fetches and speaks as a run without it.
TEST_F(History, ARecordThatCannotBeMadeIsSaidOnlyWhereItWouldChangeTheRun) {
    run.keepHistory = true;
    run.recordPath = records.file("missing-folder/downloads.sqlite");
    for (const bool skip : {false, true}) {
        options.update([&](auto& o) { o.skipUnchanged = skip; });
        const QList<engine::LineRecord> done = runList({qs(http.url("/ok.bin"))});
        ASSERT_EQ(done.size(), 1);
        EXPECT_EQ(done.front().outcome, engine::LineRecord::Outcome::Downloaded);
        EXPECT_EQ(host.notices().size(), skip ? 1 : 0) << skip;
    }
}

// Newest first, the gathered entries before the committed ones, at most as many as asked; and the table
// keeps only the newest rows.
TEST_F(History, NewestFirstAndBounded) {
    {
        engine::DownloadRecord record(run.recordPath);
        record.noteHistory({"a", {}, key(), -1, 1, "failed", "x"});
    }
    // Filled past its bound by another program; the oldest row is id 1.
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
         QByteArray::number(engine::DownloadRecord::kHistoryRows) +
         ") INSERT INTO history(address, file, folder, size, time, outcome, error) "
         "SELECT 'old' || i, '', '', NULL, i, 'downloaded', '' FROM n;");
    engine::DownloadRecord record(run.recordPath);
    record.noteHistory({"b", dir.file("b"), key(), 7, 2, "downloaded", {}});
    std::vector<engine::HistoryEntry> rows = record.history(3);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].address, "b");
    EXPECT_EQ(rows[0].size, 7);
    EXPECT_EQ(rows[1].address, "old" + QString::number(engine::DownloadRecord::kHistoryRows));
    EXPECT_EQ(rows[1].size, -1);
    record.finish();
    rows = engine::DownloadRecord(run.recordPath).history(engine::DownloadRecord::kHistoryRows + 10);
    ASSERT_EQ(rows.size(), size_t(engine::DownloadRecord::kHistoryRows));
    EXPECT_EQ(rows.front().address, "b");
    EXPECT_EQ(rows.back().address, "old2");
}

TEST_F(History, TheQueueIsReplacedWholeAndForgetsLines) {
    const std::vector<engine::QueuedLine> first{{"u3", key(), dir.file("c.part"), 10, 100, 3},
                                                {"u1", key(), {}, 0, -1, 1},
                                                {"u2", key(), {}, 0, -1, 2}};
    auto addresses = [](const std::vector<engine::QueuedLine>& lines) {
        QStringList a;
        for (const engine::QueuedLine& l : lines)
            a << l.address;
        return a;
    };
    {
        engine::DownloadRecord record(run.recordPath);
        EXPECT_TRUE(record.replaceQueue(first));
        EXPECT_EQ(addresses(record.queue()), (QStringList{"u1", "u2", "u3"}));
        record.forgetQueued(key(), "u2");
        EXPECT_EQ(addresses(record.queue()), (QStringList{"u1", "u3"}));
        record.forgetQueued("/elsewhere", "u1");
    }
    engine::DownloadRecord record(run.recordPath);
    const std::vector<engine::QueuedLine> kept = record.queue();
    ASSERT_EQ(addresses(kept), (QStringList{"u1", "u3"}));
    EXPECT_EQ(kept[1].part, dir.file("c.part"));
    EXPECT_EQ(kept[1].received, 10);
    EXPECT_EQ(kept[1].total, 100);
    EXPECT_EQ(kept[0].total, -1);
    // A forget gathered before a replacement does not touch the new queue's line.
    record.forgetQueued(key(), "u1");
    EXPECT_TRUE(record.replaceQueue({{"u1", key(), {}, 0, -1, 5}}));
    EXPECT_EQ(addresses(record.queue()), (QStringList{"u1"}));
    EXPECT_TRUE(record.replaceQueue({}));
    EXPECT_TRUE(record.queue().empty());
}

// A store made before the history and the queue gets both, and keeps what it had.
TEST_F(History, AnOlderStoreGetsTheNewTables) {
    exec(R"sql(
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
        INSERT INTO files VALUES('k', 'f.bin', 'u', 'f.bin', NULL, NULL, 3, NULL, 1);)sql");
    {
        engine::DownloadRecord record(run.recordPath);
        ASSERT_TRUE(record.usable());
        record.noteHistory({"u", {}, "k", -1, 1, "stopped", "Transfer stopped"});
        EXPECT_TRUE(record.replaceQueue({{"u", "k", {}, 0, -1, 1}}));
    }
    engine::DownloadRecord record(run.recordPath);
    EXPECT_FALSE(record.forgot());
    ASSERT_EQ(record.history().size(), 1u);
    EXPECT_EQ(record.history().front().error, "Transfer stopped");
    EXPECT_EQ(record.queue().size(), 1u);
    ASSERT_TRUE(record.file("k", "u"));
    EXPECT_EQ(record.file("k", "u")->size, 3);
}

} // namespace
