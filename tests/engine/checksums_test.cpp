// Files verified against published checksums: the lines of a checksums file, a line's own digest, and
// what a run makes of a body that matches or does not.

#include "engine/checksums.h"
#include "engine/downloader.h"
#include "engine/downloadurl.h"
#include "engine/outputname.h"
#include "enginefixture.h"

#include <QCryptographicHash>

using namespace ornivex;
using namespace ornivex::test;
using engine::DigestKind;
using Outcome = engine::LineRecord::Outcome;

namespace {

// The four samples have 32, 40, 64 and 128 hex digits. A line without a tag says nothing else
// about its kind, so the length decides it.
const QString kMd5 = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
const QString kSha1 = QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709");
const QString kSha256 = QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
const QString kSha512 =
    QStringLiteral("cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0"
                   "ff8318d2877eec2f63b931bd47417a81a538327af927da3e");

TEST(ChecksumLines, EachFormatGivesTheNameAndDigest) {
    struct Case {
        QString line;
        QString name; // empty: nothing found
        DigestKind kind = DigestKind::Sha256;
        QString hex;
    };
    const QString upper = kSha256.toUpper();
    // After the hex come two characters, either two blanks or a blank and "*". Capital hex is
    // accepted and comes out in small letters, and of a path the last part is kept. A backslash
    // before the hex marks an escaped name, in which two backslashes stand for one. In the tag
    // form the name runs to the last ") = ", so "x) = y" is a whole name.
    const Case cases[] = {
        {kSha256 + "  file.iso", "file.iso", DigestKind::Sha256, kSha256},
        {kSha256 + " *file.iso", "file.iso", DigestKind::Sha256, kSha256},
        {upper + "  file.iso", "file.iso", DigestKind::Sha256, kSha256},
        {kMd5 + "  a.bin", "a.bin", DigestKind::Md5, kMd5},
        {kSha1 + "  a.bin", "a.bin", DigestKind::Sha1, kSha1},
        {kSha512 + "  a.bin", "a.bin", DigestKind::Sha512, kSha512},
        {kSha256 + "  my file (1).iso", "my file (1).iso", DigestKind::Sha256, kSha256},
        {kSha256 + "  ./dist/file.iso", "file.iso", DigestKind::Sha256, kSha256},
        {kSha256 + "  file.iso\r", "file.iso", DigestKind::Sha256, kSha256},
        {"\\" + kSha256 + "  back\\\\slash", "back\\slash", DigestKind::Sha256, kSha256},
        {"SHA256 (file.iso) = " + kSha256, "file.iso", DigestKind::Sha256, kSha256},
        {"MD5 (a b.txt) = " + kMd5, "a b.txt", DigestKind::Md5, kMd5},
        {"SHA512 (x) = y) = " + kSha512, "x) = y", DigestKind::Sha512, kSha512},
        // Nothing: blank, comment, garbage, a hex of no known length or not hex, one blank only, no name,
        // a tag whose hex is not of its kind, a name that ends in a folder.
        {"", {}, {}, {}},
        {"# " + kSha256 + "  file.iso", {}, {}, {}},
        {"not a checksum line", {}, {}, {}},
        {kSha256.left(60) + "  file.iso", {}, {}, {}},
        {kSha256.left(63) + "g  file.iso", {}, {}, {}},
        {kSha256 + " file.iso", {}, {}, {}},
        {kSha256 + "  ", {}, {}, {}},
        {"SHA256 (file.iso) = " + kMd5, {}, {}, {}},
        {kSha256 + "  dist/", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const std::optional<engine::ChecksumEntry> entry = engine::ParseChecksumLine(c.line);
        // An empty name marks a line that must give nothing. The loop moves on at once, because
        // there is no entry to look into.
        if (c.name.isEmpty()) {
            EXPECT_FALSE(entry);
            continue;
        }
        // Has to stop the test when it fails, as the lines below dereference the entry.
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->name, c.name);
        EXPECT_EQ(entry->digest.kind, c.kind);
        EXPECT_EQ(entry->digest.hex, c.hex.toLatin1());
    }
}

TEST(ChecksumLines, AFileOfLinesFindsEachNameAndTheFirstLineOfANameWins) {
    const engine::ChecksumList list = engine::ParseChecksums(
        ("# made by hand\r\n" + kSha256 + "  a.iso\r\n\r\n" + kMd5 + " *b.txt\r\n" + kSha1 + "  a.iso\r\n")
            .toUtf8());
    // The comment and the blank line add nothing, and the second a.iso is dropped, which leaves
    // two names from five lines.
    EXPECT_EQ(list.size(), 2);
    ASSERT_TRUE(list.find("a.iso"));
    EXPECT_EQ(list.find("a.iso")->kind, DigestKind::Sha256);
    EXPECT_TRUE(list.find("b.txt"));
    EXPECT_FALSE(list.find("c.txt"));
    // The set holds the kinds of the entries that were kept. SHA-1 is missing from it because its
    // one line lost to the earlier a.iso.
    EXPECT_EQ(list.kinds(),
              engine::BodyDigests::Bit(DigestKind::Sha256) | engine::BodyDigests::Bit(DigestKind::Md5));
}

// A digest in the line's fragment is the line's own: neither requested nor named after.
TEST(ChecksumLines, ALinesOwnDigestIsSplitOff) {
    struct Case {
        QString line;
        QString rest;
        bool digest;
        bool malformed;
    };
    // A known digest name before "=" is matched without regard to case, and the fragment is cut
    // off. If the hex does not fit the kind, as with "abc" or an MD5 after "sha256=", the fragment
    // is still cut off but reported as malformed. Other fragments, even "a=b", stay part of the
    // line.
    const Case cases[] = {
        {"http://h/f.iso#sha256=" + kSha256, "http://h/f.iso", true, false},
        {"http://h/f.iso?x=1#SHA512=" + kSha512.toUpper(), "http://h/f.iso?x=1", true, false},
        {"http://h/f.iso#md5=" + kMd5, "http://h/f.iso", true, false},
        {"http://h/f.iso#sha1=" + kSha1, "http://h/f.iso", true, false},
        {"http://h/f.iso#sha256=abc", "http://h/f.iso", false, true},
        {"http://h/f.iso#sha256=" + kMd5, "http://h/f.iso", false, true},
        {"http://h/page#section", "http://h/page#section", false, false},
        {"http://h/page#a=b", "http://h/page#a=b", false, false},
        {"http://h/f.iso", "http://h/f.iso", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const engine::LineDigest split = engine::SplitLineDigest(c.line);
        EXPECT_EQ(split.line, c.rest);
        EXPECT_EQ(split.digest.has_value(), c.digest);
        EXPECT_EQ(!split.malformed.isEmpty(), c.malformed);
        // These functions get the full line and must drop the digest themselves, so the result has
        // to equal that of the shortened line. For a line with an ordinary fragment both sides are
        // the same text.
        EXPECT_EQ(engine::RequestUrlFor(c.line), engine::RequestUrlFor(c.rest));
        for (const bool full : {false, true})
            EXPECT_EQ(engine::MakeOutputName(c.line, full, true), engine::MakeOutputName(c.rest, full, true));
    }
}

TEST(Digests, AFileIsHashedWholeAndChecked) {
    TempDir dir;
    dir.write("f", "abc");
    for (const DigestKind kind : engine::kDigestKinds) {
        QString error;
        const QByteArray got = engine::HashFile(dir.file("f"), kind, error);
        // Names the matching Qt algorithm, so that the engine's result is compared with a hash
        // worked out apart from it.
        const auto algorithm = kind == DigestKind::Md5      ? QCryptographicHash::Md5
                               : kind == DigestKind::Sha1   ? QCryptographicHash::Sha1
                               : kind == DigestKind::Sha256 ? QCryptographicHash::Sha256
                                                            : QCryptographicHash::Sha512;
        EXPECT_EQ(got, QCryptographicHash::hash("abc", algorithm)) << engine::DigestName(kind);
        const engine::ExpectedDigest expected{kind, got.toHex()};
        // A match gives an empty result; the text of the error comes back just for a mismatch.
        EXPECT_FALSE(engine::CheckDigest(expected, got));
        // The digest passed in has the right length but other bytes, so the comparison itself
        // fails. The message shows both sides in hex, the expected one first.
        EXPECT_EQ(engine::CheckDigest(expected, QByteArray(got.size(), '\0')),
                  "checksum mismatch: expected " + got.toHex() + ", got " +
                      QByteArray(got.size(), '\0').toHex());
    }
    QString error;
    // A failed read gives an empty array along with an error text. No real digest is empty, so a
    // caller can tell the two apart.
    EXPECT_TRUE(engine::HashFile(dir.file("none"), DigestKind::Sha256, error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

QString sha256Of(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Runs one line at a time against the test server, whose answer is built from the requested path.
// The tests can therefore work out the right digest of a body before anything is downloaded.
class Verify : public EngineFixture {
protected:
    Verify() {
        route("/",
              [](const Request& r, Connection& c) { c.respond("HTTP/1.1 200 OK", "body of " + r.target); });
    }
    // Must build the same text as the route in the constructor; if the two drift apart, every
    // digest computed from it is wrong.
    static QByteArray bodyOf(const QString& path) { return "body of " + path.toUtf8(); }

    // Resets the host, runs a list of this one line to its end and returns its record. If the run
    // leaves no record, an empty one is returned, so the caller's checks fail instead of reading
    // the front of an empty list.
    engine::LineRecord runLine(const QString& line) {
        host.reset();
        list.setLines({line});
        engine::TDownloader::Start(run);
        EXPECT_TRUE(host.waitFinished());
        const auto records = state.report.records();
        return records.isEmpty() ? engine::LineRecord() : records.front();
    }
    // Puts the text into a checksums file and points the options at it. The setting stays for
    // later runs until it is changed, so call this before runLine and clear it when a case needs
    // no file.
    void useSums(const QByteArray& text) {
        sums.write("SHA256SUMS", text);
        options.update([this](auto& o) { o.checksumsFile = sums.file("SHA256SUMS"); });
    }

    // A folder apart from the one downloads go to, because the tests compare the full list of
    // entries there and a checksums file would show up in it.
    TempDir sums;
};

// What a run makes of a body by the checksum it is given, from the checksums file or the line.
TEST_F(Verify, AMatchIsVerifiedAndAMismatchFailsLeavingNothing) {
    // Has the length and digits of a SHA-256, so it is taken as a real checksum and fails in the
    // comparison, not in the parsing.
    const QByteArray wrong = QByteArray(64, 'a');
    struct Case {
        const char* name;
        QByteArray sums;  // the checksums file; empty: none
        QString fragment; // the line's own
        bool ok;
        QString verified;
        QByteArray expected; // in the error of a mismatch
    };
    const QByteArray good = sha256Of(bodyOf("/f.iso")).toUtf8();
    const QByteArray md5 = QCryptographicHash::hash(bodyOf("/f.iso"), QCryptographicHash::Md5).toHex();
    // A name that the file does not list is downloaded without a check and without a note. The
    // last two cases set the file and the line against each other both ways: the line's digest
    // decides, whether it is the right one or the wrong one.
    const Case cases[] = {
        {"sums file, match", good + "  f.iso\n", {}, true, "sha256", {}},
        {"sums file, a folder in the name, binary mode", good + " *dist/f.iso\n", {}, true, "sha256", {}},
        {"sums file, md5", md5 + "  f.iso\n", {}, true, "md5", {}},
        {"sums file, tag form", "SHA256 (f.iso) = " + good + "\n", {}, true, "sha256", {}},
        {"sums file, mismatch", wrong + "  f.iso\n", {}, false, {}, wrong},
        {"sums file without the name", good + "  other.iso\n", {}, true, {}, {}},
        {"line's own, match", {}, "#sha256=" + good, true, "sha256", {}},
        {"line's own, mismatch", {}, "#sha256=" + wrong, false, {}, wrong},
        {"line's own wins over the sums file", wrong + "  f.iso\n", "#sha256=" + good, true, "sha256", {}},
        {"line's own mismatch wins over the sums file",
         good + "  f.iso\n",
         "#sha256=" + wrong,
         false,
         {},
         wrong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.clear();
        http.resetStats();
        // Without this a case that has no file of its own would still be checked against the
        // previous case's.
        options.update([](auto& o) { o.checksumsFile.clear(); });
        if (!c.sums.isEmpty())
            useSums(c.sums);
        const engine::LineRecord r = runLine(qs(http.url("/f.iso")) + c.fragment);
        // Holds for the mismatches too: a body with the wrong digest is not requested a second
        // time. It must stop the test on failure, since the next line reads the first request.
        ASSERT_EQ(http.requests().size(), 1u);
        EXPECT_EQ(http.requests().front().target, "/f.iso"); // the fragment is never sent
        if (c.ok) {
            EXPECT_EQ(r.outcome, Outcome::Downloaded) << r.error.toStdString();
            EXPECT_EQ(dir.entries(), QStringList{"f.iso"});
            EXPECT_EQ(r.verified, c.verified);
            EXPECT_EQ(r.note, c.verified.isEmpty() ? QString() : "verified (" + c.verified + ")");
            continue;
        }
        EXPECT_EQ(r.outcome, Outcome::Failed);
        // The digest received can be given as SHA-256 in each mismatch, because both "wrong" and
        // the name in the fragment call for that kind.
        EXPECT_EQ(r.error, "checksum mismatch: expected " + c.expected + ", got " + good);
        EXPECT_EQ(r.attempts, 1);
        EXPECT_TRUE(r.finalFile.isEmpty());
        EXPECT_EQ(dir.entries(), QStringList{}); // neither the final name nor a ".part"
        // Stays at 1 although earlier cases in this loop failed as well, so the counters have to
        // start over between runs.
        EXPECT_EQ(state.counters.Errors.load(), 1);
        EXPECT_EQ(state.counters.Downloaded.load(), 0);
    }
}

// A checksums file that went away after it was chosen fails the lines that it would have checked; a line
// with its own digest is still checked by it.
TEST_F(Verify, AChecksumsFileThatCannotBeReadFailsTheLinesItWouldCheck) {
    // Nothing was written under this name, so the path is set but reading it fails. The line must
    // then fail as well and not be saved unchecked.
    options.update([this](auto& o) { o.checksumsFile = sums.file("gone"); });
    const engine::LineRecord r = runLine(qs(http.url("/f.iso")));
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_TRUE(r.error.startsWith("cannot read checksums file ")) << r.error.toStdString();
    EXPECT_EQ(host.errorLog().size(), 2); // the file once, the line once
    EXPECT_EQ(dir.entries(), QStringList{});
    // The options still point at the missing file; the digest in the line is enough for the run to
    // succeed.
    const engine::LineRecord own = runLine(qs(http.url("/f.iso")) + "#sha256=" + sha256Of(bodyOf("/f.iso")));
    EXPECT_EQ(own.outcome, Outcome::Downloaded) << own.error.toStdString();
    EXPECT_EQ(own.verified, "sha256");
}

TEST_F(Verify, ALineWhoseDigestIsNotOneFailsWithoutAskingTheServer) {
    const engine::LineRecord r = runLine(qs(http.url("/f.iso")) + "#sha256=xyz");
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_EQ(r.error, "not a checksum: #sha256=xyz");
    // The bad digest is found before a connection is used, so a typing error does not cost a
    // download that could not be verified anyway.
    EXPECT_EQ(http.requestCount(), 0);
}

} // namespace
