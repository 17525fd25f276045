// Large files fetched as several ranges at once: whole under their final name, or over one connection
// when the pieces do not agree, and continued piece by piece after a cut.

#include "engine/downloader.h"
#include "engine/downloadrecord.h"
#include "engine/piecerange.h"
#include "enginefixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <random>

using namespace ornivex;
using namespace ornivex::test;
using Outcome = engine::LineRecord::Outcome;

namespace {

constexpr qint64 MiB = 1024 * 1024;

std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& ch : s)
        ch = char(gen());
    return s;
}

// How the server answers the requests for a range after the first (which is always answered as asked:
// it is what the pieces must agree with).
enum class RangeReply {
    Honour,       // 206 from where asked, to the end
    OtherVersion, // 206 with another ETag
    OtherLength,  // 206 of a file of another total length
    Whole,        // 200 and the whole file: ranges are announced but not served
    Refuse,       // 416
    NotAnnounced, // no Accept-Ranges, and every request answered with the whole file
    Unannounced,  // no Accept-Ranges, yet ranges are served
    RefuseAll,    // 416 to every range, the first request's too
};

// One file that a server holds, with a strong ETag, and what it served.
// The test changes it between runs while a handler of the last run may still be writing its reply to a
// client that left: what a request reads is taken under the lock.
struct SplitFile {
    std::atomic<RangeReply> ranges{RangeReply::Honour};
    // A request for a range from this byte sends 256 KiB of it and ends the connection.
    std::atomic<qint64> cutRangeAt{-1};
    std::mutex mutex;
    std::shared_ptr<const std::string> served = std::make_shared<const std::string>();
    std::vector<std::string> asked; // the Range header of each request ("" for none)

    void setBody(std::string bytes) {
        std::lock_guard lock(mutex);
        served = std::make_shared<const std::string>(std::move(bytes));
    }
    std::string body() {
        std::lock_guard lock(mutex);
        return *served;
    }
    std::vector<std::string> askedRanges() {
        std::lock_guard lock(mutex);
        return asked;
    }
    void clearAsked() {
        std::lock_guard lock(mutex);
        asked.clear();
    }
    // While held, every request for a range after the file's start waits before its answer, counted in
    // `waiting`.
    std::atomic<bool> held{false};
    int waiting = 0;
    std::condition_variable arrived;

    void waitFor(int requests) {
        std::unique_lock lock(mutex);
        arrived.wait(lock, [&] { return waiting >= requests; });
    }

    void serve(const Request& r, Connection& c) {
        const std::string range = r.header("Range");
        size_t index = 0;
        std::shared_ptr<const std::string> file;
        {
            std::lock_guard lock(mutex);
            asked.push_back(range);
            index = asked.size();
            file = served;
        }
        const std::string& body = *file;
        const qint64 from = range.empty() ? 0 : std::stoll(range.substr(range.find('=') + 1));
        if (held.load() && from > 0) {
            {
                std::lock_guard lock(mutex);
                ++waiting;
            }
            arrived.notify_all();
            while (held.load())
                c.sleepMs(5);
        }
        std::vector<std::string> headers = {"ETag: \"v1\""};
        const RangeReply mode = ranges.load();
        if (mode != RangeReply::NotAnnounced && mode != RangeReply::Unannounced)
            headers.push_back("Accept-Ranges: bytes");
        const bool faithful = index == 1 && mode != RangeReply::NotAnnounced && mode != RangeReply::RefuseAll;
        const RangeReply how = faithful ? RangeReply::Honour : mode;
        const qint64 total = qint64(body.size());
        if (range.empty() || how == RangeReply::Whole || how == RangeReply::NotAnnounced) {
            c.respond("HTTP/1.1 200 OK", body, headers);
            return;
        }
        if (how == RangeReply::Refuse || how == RangeReply::RefuseAll) {
            c.respond("HTTP/1.1 416 Range Not Satisfiable", "",
                      {"Content-Range: bytes */" + std::to_string(total)});
            return;
        }
        const qint64 told = how == RangeReply::OtherLength ? total + 1 : total;
        if (how == RangeReply::OtherVersion)
            headers[0] = "ETag: \"v2\"";
        headers.push_back("Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(total - 1) +
                          "/" + std::to_string(told));
        const std::string part = body.substr(size_t(from));
        if (from == cutRangeAt.load()) {
            std::string head =
                "HTTP/1.1 206 Partial Content\r\nContent-Length: " + std::to_string(part.size()) + "\r\n";
            for (const std::string& h : headers)
                head += h + "\r\n";
            c.write(head + "\r\n" + part.substr(0, 256 * 1024));
            c.endAbruptly(true);
            return;
        }
        c.respond("HTTP/1.1 206 Partial Content", part, headers);
    }
    size_t rangeRequests() {
        std::lock_guard lock(mutex);
        return size_t(
            std::count_if(asked.begin(), asked.end(), [](const std::string& a) { return !a.empty(); }));
    }
};

class Pieces : public EngineFixture {
protected:
    Pieces() {
        route("/big.bin", [this](const Request& r, Connection& c) { file.serve(r, c); });
        options.update([](auto& o) {
            o.pieces = 4;
            o.perHost = 8;
        });
    }

    // fragment: put after the line's address ("#sha256=...").
    engine::LineRecord runOnce(bool secure = false, const QString& fragment = {}) {
        host.reset();
        state.counters.reset(0);
        list.setLines({qs((secure ? https : http).url("/big.bin")) + fragment});
        engine::TDownloader::Start(run);
        EXPECT_TRUE(host.waitFinished());
        const auto records = state.report.records();
        return records.empty() ? engine::LineRecord() : records.back();
    }

    SplitFile file;
};

// Over https the pieces are also checked against the line's own checksum, read from the file once they
// are all in; a wrong one leaves nothing.
TEST_F(Pieces, ALargeFileComesInPiecesWholeUnderItsName) {
    file.setBody(randomBytes(size_t(5 * MiB + 12345), 1));
    const QString sha256 =
        QCryptographicHash::hash(QByteArray::fromStdString(file.body()), QCryptographicHash::Sha256).toHex();
    for (const bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "https" : "http");
        dir.clear();
        file.clearAsked();
        const engine::LineRecord r = runOnce(secure, secure ? "#sha256=" + sha256 : QString());
        EXPECT_EQ(r.outcome, Outcome::Downloaded) << r.error.toStdString();
        EXPECT_EQ(r.note, secure ? "in 4 pieces; verified (sha256)" : "in 4 pieces");
        EXPECT_EQ(dir.entries(), QStringList{"big.bin"});
        EXPECT_EQ(dir.read("big.bin"), QByteArray::fromStdString(file.body()));
        // The first request told what the file is; every piece was asked for by its range after it.
        EXPECT_GE(file.rangeRequests(), 3u);
        EXPECT_EQ(state.counters.Downloaded.load(), 1);
    }
    dir.clear();
    QString wrong = sha256;
    wrong[0] = wrong[0] == u'0' ? u'1' : u'0';
    const engine::LineRecord r = runOnce(true, "#sha256=" + wrong);
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_EQ(r.error, "checksum mismatch: expected " + wrong + ", got " + sha256);
    EXPECT_EQ(dir.entries(), QStringList());
}

// However many pieces are in flight, the line is one row on the board, with the bytes of all of them.
TEST_F(Pieces, TheBoardShowsOneRowPerFileWithItsPiecesInFlight) {
    file.setBody(randomBytes(size_t(4 * MiB), 5));
    host.reset();
    list.setLines({qs(http.url("/big.bin"))});
    file.held = true;
    engine::TDownloader::Start(run);
    // The first request tells what the file is; then the pieces are asked for, and those asked for by
    // their range (all but the first, which starts at the file's start) wait.
    file.waitFor(3);
    const std::vector<engine::TransferView> views = state.board.snapshot();
    file.held = false;
    ASSERT_TRUE(host.waitFinished());
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].name, "big.bin");
    EXPECT_GE(views[0].pieces, 3);
    EXPECT_EQ(views[0].size, 4 * MiB);
    EXPECT_EQ(dir.read("big.bin"), QByteArray::fromStdString(file.body()));
}

// Pieces that cannot be trusted to make one file end the pieces: the file comes whole over one
// connection instead, and never from pieces of two versions.
TEST_F(Pieces, PiecesThatDisagreeFallBackToOneConnection) {
    const struct {
        const char* name;
        RangeReply ranges;
        bool split; // whether pieces were tried at all
    } cases[] = {
        {"another version", RangeReply::OtherVersion, true},
        {"another length", RangeReply::OtherLength, true},
        {"the whole file to a range", RangeReply::Whole, true},
        {"416 to a range", RangeReply::Refuse, true},
        {"ranges neither announced nor served", RangeReply::NotAnnounced, false},
    };
    file.setBody(randomBytes(size_t(4 * MiB + 7), 2));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.clear();
        file.clearAsked();
        file.ranges = c.ranges;
        const engine::LineRecord r = runOnce();
        EXPECT_EQ(r.outcome, Outcome::Downloaded) << r.error.toStdString();
        EXPECT_EQ(dir.entries(), QStringList{"big.bin"});
        EXPECT_EQ(dir.read("big.bin"), QByteArray::fromStdString(file.body()));
        EXPECT_EQ(r.note, c.split ? "over one connection: its pieces disagreed" : "");
        if (!c.split) {
            EXPECT_EQ(file.askedRanges(), std::vector<std::string>{"bytes=0-"});
        }
    }
}

// A file too small for its pieces is one request, whole as a range from its start; with pieces off the
// request is as it always was. A server that serves ranges without saying so is found out by the 206 to
// the first request, and the file comes in pieces.
TEST_F(Pieces, OneRequestUnlessTheFileIsLargeAndTheServerTakesRanges) {
    const struct {
        const char* name;
        int pieces;
        qint64 size;
        RangeReply ranges;
        std::string firstRange;
        const char* note;
    } cases[] = {
        {"pieces off", 1, 5 * MiB, RangeReply::Honour, "", ""},
        {"too small for its pieces", 4, 4 * MiB - 1, RangeReply::Honour, "bytes=0-", ""},
        {"ranges served, not announced", 4, 4 * MiB, RangeReply::Unannounced, "bytes=0-", "in 4 pieces"},
        {"416 to the whole as a range", 4, 4 * MiB, RangeReply::RefuseAll, "bytes=0-", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        file.setBody(randomBytes(size_t(c.size), 3));
        file.ranges = c.ranges;
        dir.clear();
        file.clearAsked();
        options.update([&](auto& o) { o.pieces = c.pieces; });
        const engine::LineRecord r = runOnce();
        EXPECT_EQ(r.outcome, Outcome::Downloaded) << r.error.toStdString();
        EXPECT_EQ(r.note, c.note);
        EXPECT_EQ(dir.read("big.bin"), QByteArray::fromStdString(file.body()));
        const std::vector<std::string> asked = file.askedRanges();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front(), c.firstRange);
        if (c.ranges == RangeReply::RefuseAll) {
            EXPECT_EQ(asked, (std::vector<std::string>{"bytes=0-", ""}));
        } else if (*c.note == 0) {
            EXPECT_EQ(asked.size(), 1u);
        }
    }
}

// A piece whose connection is cut fails the line and leaves a ".part" whose record knows which ranges
// are missing; the next run asks only for those and gets the whole file.
TEST_F(Pieces, ACutPieceIsContinuedWithTheOthersNextRun) {
    TempDir records;
    run.recordPath = records.file("downloads.sqlite");
    options.update([](auto& o) { o.resume = true; });
    const qint64 size = 8 * MiB;
    file.setBody(randomBytes(size_t(size), 4));
    file.cutRangeAt = 2 * MiB; // the second of four pieces
    const engine::LineRecord first = runOnce();
    EXPECT_EQ(first.outcome, Outcome::Failed);
    EXPECT_EQ(dir.entries(), QStringList{"big.bin.part"});
    std::vector<engine::PieceRange> missing;
    {
        engine::DownloadRecord record(run.recordPath);
        const std::optional<engine::PartEntry> part =
            record.part(engine::DownloadRecord::FolderKey(dir.path()), qs(http.url("/big.bin")));
        ASSERT_TRUE(part);
        ASSERT_FALSE(part->pieces.empty());
        // The cut piece goes on where its bytes stopped; what every piece still lacks is at most the file.
        missing = part->pieces;
        qint64 bytes = 0;
        for (const engine::PieceRange& p : missing)
            bytes += p.to - p.from;
        EXPECT_LT(bytes, size);
    }

    file.cutRangeAt = -1;
    file.clearAsked();
    const engine::LineRecord second = runOnce();
    EXPECT_EQ(second.outcome, Outcome::Resumed) << second.error.toStdString();
    EXPECT_EQ(dir.entries(), QStringList{"big.bin"});
    EXPECT_EQ(dir.read("big.bin"), QByteArray::fromStdString(file.body()));
    EXPECT_GT(second.resumedFrom, 0);
    // Each missing range was asked for from where it begins, and nothing from the file's start.
    const std::vector<std::string> asked = file.askedRanges();
    for (const engine::PieceRange& p : missing)
        EXPECT_NE(std::find(asked.begin(), asked.end(), "bytes=" + std::to_string(p.from) + "-"), asked.end())
            << p.from;
    for (const std::string& range : asked)
        EXPECT_NE(range, "") << "a request for the whole file";
}

// A stop keeps the ".part" of pieces for a later Resume: the record knows the ranges still missing and,
// for the window after a restart, the bytes the pieces received (not the .part's size, which has gaps).
TEST_F(Pieces, AStoppedFileOfPiecesIsKeptAndGoesOnWhereItsPiecesStopped) {
    TempDir records;
    run.recordPath = records.file("downloads.sqlite");
    run.keepHistory = true;
    const qint64 size = 4 * MiB;
    file.setBody(randomBytes(size_t(size), 6));
    host.reset();
    list.setLines({qs(http.url("/big.bin"))});
    file.held = true;
    engine::TDownloader::Start(run);
    file.waitFor(3);
    state.StopRequested = true;
    ASSERT_TRUE(host.waitFinished());
    file.held = false;
    ASSERT_EQ(state.report.records().size(), 1u);
    EXPECT_EQ(state.report.records().front().outcome, Outcome::Stopped);
    EXPECT_EQ(dir.entries(), QStringList{"big.bin.part"});
    {
        engine::DownloadRecord record(run.recordPath);
        const std::optional<engine::PartEntry> part =
            record.part(engine::DownloadRecord::FolderKey(dir.path()), qs(http.url("/big.bin")));
        ASSERT_TRUE(part);
        ASSERT_FALSE(part->pieces.empty());
        qint64 missing = 0;
        for (const engine::PieceRange& p : part->pieces)
            missing += p.to - p.from;
        const std::vector<engine::QueuedLine> queue = record.queue();
        ASSERT_EQ(queue.size(), 1u);
        EXPECT_EQ(queue[0].received, size - missing);
        EXPECT_EQ(queue[0].total, size);
    }

    state.StopRequested = false;
    run.continueParts = true;
    const engine::LineRecord r = runOnce();
    EXPECT_EQ(r.outcome, Outcome::Resumed) << r.error.toStdString();
    EXPECT_EQ(dir.entries(), QStringList{"big.bin"});
    EXPECT_EQ(dir.read("big.bin"), QByteArray::fromStdString(file.body()));
}

TEST(PieceRanges, AreKeptAsTextAndReadBackOnlyWhenSound) {
    const std::vector<engine::PieceRange> ranges = engine::SplitEvenly(10, 3);
    EXPECT_EQ(ranges, (std::vector<engine::PieceRange>{{0, 3}, {3, 6}, {6, 10}}));
    EXPECT_EQ(engine::PiecesText(ranges), "0-3,3-6,6-10");
    EXPECT_EQ(engine::ParsePieces("0-3,3-6,6-10", 10), ranges);
    for (const char* bad : {"0-3,2-6", "3-3", "0-11", "a-3", "0-3,", "-3", "5-2"})
        EXPECT_TRUE(engine::ParsePieces(bad, 10).empty()) << bad;
}

} // namespace
