// The judge of a reply's headers and the words of a failed transfer, without a connection.

#include "engine/fetcherrors.h"
#include "engine/replyjudge.h"
#include "qtprinters.h"
#include "replytext.h"

#include <cerrno>
#include <cstring>
#include <curl/curl.h>
#include <gtest/gtest.h>

using namespace ornivex;
using namespace ornivex::engine;
using Kind = ReplyVerdict::Kind;

namespace {

// Gives the kinds as words, so that a failed comparison prints "Redirect" and not a bare number. A
// new kind needs its own case here: two kinds that both came out as "?" would compare equal in the
// judge test and hide a wrong verdict.
const char* kindName(Kind k) {
    switch (k) {
    case Kind::Interim:
        return "Interim";
    case Kind::NotModified:
        return "NotModified";
    case Kind::Redirect:
        return "Redirect";
    case Kind::HttpFailure:
        return "HttpFailure";
    case Kind::Body:
        return "Body";
    case Kind::Rejected:
        return "Rejected";
    }
    return "?";
}

// The version a resumed request holds by default: a strong ETag, whose quotes are part of the
// value, and a date. It must stay above kCases, because resume() copies it while that table is
// being filled, and objects of one source file are initialised in the order they are written.
const Validators kV1{"\"v1\"", "Sat, 01 Jan 2028 00:00:00 GMT"};

// With this flag a 304 is NotModified; the same 304 to a plain request is rejected.
ReplyAsked conditional() {
    ReplyAsked a;
    a.conditional = true;
    return a;
}

// With decoding off, a gzip body of 10 bytes is expected as sent and with no coding reported,
// where a plain request gets asSent false and the coding "gzip". The total stays unknown in both.
ReplyAsked keptAsSent() {
    ReplyAsked a;
    a.decodeContent = false;
    return a;
}

// A reply from address whose Location resolves to next.
ReplyAsked hop(const char* address, const char* next) {
    // The next address is handed over already resolved, so a row may send a relative Location and
    // still give the judge a full address to compare schemes with. Pass an empty next for a reply
    // that is no redirect.
    ReplyAsked a;
    a.address = QString::fromLatin1(address);
    a.nextHop = QString::fromLatin1(next);
    return a;
}

// Asks for the rest of version of from byte 5 of a file of total bytes (-1: not known).
ReplyAsked resume(qint64 total = 10, const Validators& of = kV1) {
    ReplyAsked a;
    a.resumeFrom = 5;
    a.resumeOf = of;
    a.resumeTotal = total;
    return a;
}

// Asks for the first byte alone, to learn about the file.
ReplyAsked firstByte() {
    // Unlike resume(), this request holds no version to compare, so a reply of bytes 0-0 is taken
    // without any validator.
    ReplyAsked a;
    a.firstByte = true;
    return a;
}

// Sets two flags together: the range that covers the whole file, and bodies kept as sent. A 206
// fits when it runs from 0 to total - 1, as 0-9999/10000 does; with an unknown total the end can't
// be checked, so that reply is rejected.
ReplyAsked wholeAsRange() {
    ReplyAsked a;
    a.wholeAsRange = true;
    a.decodeContent = false;
    return a;
}

// What the verdict must hold. The defaults stand for "nothing special", and the test compares them
// as well, so a row that names only its kind still demands offset 0, unknown lengths and no flags.
// The order of the fields matters: the rejected rows fill kind, text and rangeRefused by position,
// and named fields must follow the order of declaration. Swapping two of the bools would still
// compile and quietly change what those rows mean.
struct Expect {
    Kind kind;
    const char* rejected = ""; // the whole text
    // Expected for a 416 to a resume or to the whole asked as a range, and for a 206 to either
    // that does not fit. A wrong part in answer to the first-byte request does not set it, nor
    // does a resumed reply whose length headers contradict each other.
    bool rangeRefused = false;
    // Set only when the step goes from https to http, whatever the case of the schemes. The kind
    // stays Redirect: the judge reports the step and does not refuse it.
    bool toPlainHttp = false;
    // Where the body starts in the file: 5 for an accepted rest, 0 for a whole body.
    qint64 offset = 0;
    // Length of the whole file, -1 when not known. For a 206 it comes from Content-Range, so
    // 0-0/5000 gives 5000 although one byte is sent.
    qint64 total = -1;
    // The Content-Length of this reply, -1 without one. It parts from total in two cases: a rest
    // of 5-9/10 has length 5 and total 10, and a gzip body of length 10 has no known total.
    qint64 bodyLength = -1;
    // False when the body is to be decoded. An "Identity" coding changes nothing in the bytes, so
    // it leaves this true.
    bool asSent = true;
    // The coding as the header spells it, capitals included.
    const char* coding = "";
    // True after "Accept-Ranges: Bytes" in any case, and after an accepted 206 even without that
    // header. A value of "none" or no header at all on a 200 leaves it false.
    bool ranges = false;
};

struct JudgeCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores, or GoogleTest refuses to run the suite.
    const char* name;
    const char* reply; // status line and header lines
    // An empty {} is the plain request: the whole file, no condition, and compressed bodies
    // decoded.
    ReplyAsked asked;
    Expect expect;
};

// The text for a resumed request only; it speaks of a version because validators are compared
// there. The first-byte and whole-as-range requests expect a shorter text without those words.
const char kPartAsked[] = "HTTP/1.1 206 Partial Content: the server sent another part or version of the file "
                          "than the one asked for";

// Most resume rows spoil one thing in the good reply "5-9/10, length 5, same ETag". 5-8/10 stops
// before the last byte, 9; 5-11/12 reaches its own end but the total is no longer 10; a length of
// 4 disagrees with 9 - 5 + 1 = 5. A version needs an equal strong ETag, or an equal weak one
// together with the same date, and a date that differs spoils even an equal strong ETag.
// Contradicting length headers get their own text even when the range itself is right.
const JudgeCase kCases[] = {
    {"Continue", "HTTP/1.1 100 Continue", {}, {Kind::Interim}},
    // 304: the answer to a condition, or a failure; never a redirect, whatever it names.
    {"NotModifiedToACondition",
     "HTTP/1.1 304 Not Modified\nLocation: /elsewhere",
     conditional(),
     {Kind::NotModified}},
    {"NotModifiedWithoutACondition",
     "HTTP/1.1 304 Not Modified",
     {},
     {Kind::Rejected,
      "HTTP/1.1 304 Not Modified: the server answered 'not modified' to a request that asked for no "
      "condition"}},
    // Redirects.
    {"Redirect",
     "HTTP/1.1 302 Found\nLocation: /next",
     hop("https://a.test/f", "https://a.test/next"),
     {Kind::Redirect}},
    {"RedirectNamingOneAddressTwice",
     "HTTP/1.1 301 Moved\nLocation: /next\nLocation: /next",
     hop("http://a.test/f", "http://a.test/next"),
     {Kind::Redirect}},
    {"RedirectWithTwoLocations",
     "HTTP/1.1 302 Found\nLocation: /one\nLocation: /two",
     hop("http://a.test/f", "http://a.test/one"),
     {Kind::Rejected,
      "HTTP/1.1 302 Found: the redirect names two different new addresses (Location headers)"}},
    {"RedirectWithEmptyLocation", "HTTP/1.1 302 Found\nLocation: ", {}, {Kind::HttpFailure}},
    {"RedirectWithoutLocation", "HTTP/1.1 307 Temporary Redirect", {}, {Kind::HttpFailure}},
    {"RedirectFromHttpsToHttp",
     "HTTP/1.1 302 Found\nLocation: http://b.test/",
     hop("https://a.test/f", "http://b.test/"),
     {.kind = Kind::Redirect, .toPlainHttp = true}},
    {"RedirectFromHttpsToHttpInCapitals",
     "HTTP/1.1 302 Found\nLocation: HTTP://b.test/",
     hop("HTTPS://a.test/f", "HTTP://b.test/"),
     {.kind = Kind::Redirect, .toPlainHttp = true}},
    {"RedirectFromHttpToHttps",
     "HTTP/1.1 302 Found\nLocation: https://b.test/",
     hop("http://a.test/f", "https://b.test/"),
     {Kind::Redirect}},
    // Other failures; only a 416 to a request for the rest refuses the range.
    {"NotFound", "HTTP/1.1 404 Not Found\nContent-Length: 9", {}, {Kind::HttpFailure}},
    {"ServerError", "HTTP/1.1 503 Service Unavailable\nRetry-After: 5", resume(), {Kind::HttpFailure}},
    {"RangeNotSatisfiableOnResume",
     "HTTP/1.1 416 Range Not Satisfiable",
     resume(),
     {.kind = Kind::HttpFailure, .rangeRefused = true}},
    {"RangeNotSatisfiableUnasked", "HTTP/1.1 416 Range Not Satisfiable", {}, {Kind::HttpFailure}},
    // A whole body.
    {"Whole",
     "HTTP/1.1 200 OK\nContent-Length: 10\nETag: \"v1\"",
     {},
     {.kind = Kind::Body, .total = 10, .bodyLength = 10}},
    {"WholeOfLengthZero",
     "HTTP/1.1 200 OK\nContent-Length: 0",
     {},
     {.kind = Kind::Body, .total = 0, .bodyLength = 0}},
    {"WholeChunked", "HTTP/1.1 200 OK\nTransfer-Encoding: chunked", {}, {Kind::Body}},
    {"WholeUntilTheConnectionEnds", "HTTP/1.1 200 OK\nConnection: close", {}, {Kind::Body}},
    {"SameContentLengthTwice",
     "HTTP/1.1 200 OK\nContent-Length: 10\nContent-Length: 10",
     {},
     {.kind = Kind::Body, .total = 10, .bodyLength = 10}},
    {"WholeAnsweringAResume",
     "HTTP/1.1 200 OK\nContent-Length: 12\nETag: \"v2\"",
     resume(),
     {.kind = Kind::Body, .total = 12, .bodyLength = 12}},
    // A compressed body's length is not the file's; decoded unless the request keeps bodies as sent.
    {"WholeGzip",
     "HTTP/1.1 200 OK\nContent-Length: 10\nContent-Encoding: gzip",
     {},
     {.kind = Kind::Body, .bodyLength = 10, .asSent = false, .coding = "gzip"}},
    {"WholeGzipKeptAsSent",
     "HTTP/1.1 200 OK\nContent-Length: 10\nContent-Encoding: gzip",
     keptAsSent(),
     {.kind = Kind::Body, .bodyLength = 10}},
    {"WholeIdentity",
     "HTTP/1.1 200 OK\nContent-Length: 10\nContent-Encoding: Identity",
     {},
     {.kind = Kind::Body, .total = 10, .bodyLength = 10, .coding = "Identity"}},
    {"WholeThatTakesRanges",
     "HTTP/1.1 200 OK\nContent-Length: 10\nAccept-Ranges: Bytes",
     {},
     {.kind = Kind::Body, .total = 10, .bodyLength = 10, .ranges = true}},
    // The first byte alone, asked to learn about the file: its Content-Range tells the whole length.
    {"FirstByteTellsTheWholeLength",
     "HTTP/1.1 206 Partial Content\nContent-Range: bytes 0-0/5000\nContent-Length: 1",
     firstByte(),
     {.kind = Kind::Body, .total = 5000, .bodyLength = 1, .ranges = true}},
    {"FirstByteOfUntoldLength",
     "HTTP/1.1 206 Partial Content\nContent-Range: bytes 0-0/*",
     firstByte(),
     {.kind = Kind::Body, .ranges = true}},
    {"FirstByteAnsweredByAnotherPart",
     "HTTP/1.1 206 Partial Content\nContent-Range: bytes 5-5/5000",
     firstByte(),
     {Kind::Rejected,
      "HTTP/1.1 206 Partial Content: the server sent another part of the file than the one asked for"}},
    {"FirstByteAnsweredByTheWhole",
     "HTTP/1.1 200 OK\nContent-Length: 10\nAccept-Ranges: none",
     firstByte(),
     {.kind = Kind::Body, .total = 10, .bodyLength = 10}},
    {"FirstByteWithConflictingLengths",
     "HTTP/1.1 206 Partial Content\nContent-Range: bytes 0-0/5000\nContent-Length: 1\nContent-Length: 2",
     firstByte(),
     {Kind::Rejected, "The reply has conflicting Content-Length headers"}},
    // The whole file asked for as a range from its first byte: a 206 must cover all of it.
    {"WholeAsRangeAnsweredByTheWhole",
     "HTTP/1.1 206 Partial Content\nContent-Range: bytes 0-9999/10000\nContent-Length: 10000",
     wholeAsRange(),
     {.kind = Kind::Body, .total = 10000, .bodyLength = 10000, .ranges = true}},
    {"WholeAsRangeAnsweredWithoutRanges",
     "HTTP/1.1 200 OK\nContent-Length: 10",
     wholeAsRange(),
     {.kind = Kind::Body, .total = 10, .bodyLength = 10}},
    // Any other answer to it is asked again without a range (rangeRefused).
    {"WholeAsRangeAnsweredByItsStartOnly",
     "HTTP/1.1 206 Partial Content\nContent-Range: bytes 0-4999/10000\nContent-Length: 5000",
     wholeAsRange(),
     {Kind::Rejected,
      "HTTP/1.1 206 Partial Content: the server sent another part of the file than the one asked for", true}},
    {"WholeAsRangeOfUntoldLength",
     "HTTP/1.1 206 Partial Content\nContent-Range: bytes 0-4999/*",
     wholeAsRange(),
     {Kind::Rejected,
      "HTTP/1.1 206 Partial Content: the server sent another part of the file than the one asked for", true}},
    {"WholeAsRangeOfAnEmptyFile",
     "HTTP/1.1 416 Range Not Satisfiable\nContent-Range: bytes */0",
     wholeAsRange(),
     {.kind = Kind::HttpFailure, .rangeRefused = true}},
    // Replies that cannot be whole.
    {"TwoContentLengths",
     "HTTP/1.1 200 OK\nContent-Length: 10\nContent-Length: 12",
     {},
     {Kind::Rejected, "The reply has conflicting Content-Length headers"}},
    {"LengthAndChunked",
     "HTTP/1.1 200 OK\nContent-Length: 10\nTransfer-Encoding: gzip, Chunked",
     {},
     {Kind::Rejected, "The reply has both Content-Length and chunked Transfer-Encoding"}},
    {"PartWhereTheWholeWasAsked",
     "HTTP/1.1 206 Partial Content\nContent-Range: bytes 0-4/10\nContent-Length: 5",
     {},
     {Kind::Rejected,
      "HTTP/1.1 206 Partial Content: the server sent a part of the file where the whole file was asked for"}},
    {"ContentRangeOnAWhole",
     "HTTP/1.1 200 OK\nContent-Range: bytes 0-9/10\nContent-Length: 10",
     {},
     {Kind::Rejected,
      "HTTP/1.1 200 OK: the server sent a part of the file where the whole file was asked for"}},
    {"PartWithoutRangeWhereTheWholeWasAsked",
     "HTTP/1.1 206 Partial Content",
     {},
     {Kind::Rejected,
      "HTTP/1.1 206 Partial Content: the server sent a part of the file where the whole file was asked for"}},
    // The rest of a body: taken only when it is exactly the rest of the same version.
    {"ContinuesRight",
     "HTTP/1.1 206 Partial Content\nContent-Range: bytes 5-9/10\nContent-Length: 5\nETag: \"v1\"",
     resume(),
     {.kind = Kind::Body, .offset = 5, .total = 10, .bodyLength = 5, .ranges = true}},
    {"ContinuesOfUnknownTotal",
     "HTTP/1.1 206 Partial Content\nContent-Range: bytes 5-9/*\nETag: \"v1\"",
     resume(-1),
     {.kind = Kind::Body, .offset = 5, .ranges = true}},
    {"ContinuesByDateWithAWeakEtag",
     "HTTP/1.1 206 Partial Content\nContent-Range: bytes 5-9/10\nETag: W/\"v1\"\nLast-Modified: Sat, 01 Jan "
     "2028 00:00:00 GMT",
     resume(10, {"W/\"v1\"", "Sat, 01 Jan 2028 00:00:00 GMT"}),
     {.kind = Kind::Body, .offset = 5, .total = 10, .ranges = true}},
    {"WrongStart",
     "HTTP/1.1 206 Partial Content\nContent-Range: bytes 4-9/10\nETag: \"v1\"",
     resume(),
     {Kind::Rejected, kPartAsked, true}},
    {"NotToTheEnd",
     "HTTP/1.1 206 Partial Content\nContent-Range: bytes 5-8/10\nETag: \"v1\"",
     resume(),
     {Kind::Rejected, kPartAsked, true}},
    {"WrongTotal",
     "HTTP/1.1 206 Partial Content\nContent-Range: bytes 5-11/12\nETag: \"v1\"",
     resume(),
     {Kind::Rejected, kPartAsked, true}},
    {"LengthDisagreesWithRange",
     "HTTP/1.1 206 Partial Content\nContent-Range: bytes 5-9/10\nContent-Length: 4\nETag: \"v1\"",
     resume(),
     {Kind::Rejected, kPartAsked, true}},
    {"TwoRanges",
     "HTTP/1.1 206 Partial Content\nContent-Range: bytes 5-9/10\nContent-Range: bytes 5-9/10\nETag: \"v1\"",
     resume(),
     {Kind::Rejected, kPartAsked, true}},
    {"NoRange", "HTTP/1.1 206 Partial Content\nETag: \"v1\"", resume(), {Kind::Rejected, kPartAsked, true}},
    {"GarbledRange",
     "HTTP/1.1 206 Partial Content\nContent-Range: bytes 5-x/10\nETag: \"v1\"",
     resume(),
     {Kind::Rejected, kPartAsked, true}},
    {"NegativeTotal",
     "HTTP/1.1 206 Partial Content\nContent-Range: bytes 5-9/-10\nETag: \"v1\"",
     resume(-1),
     {Kind::Rejected, kPartAsked, true}},
    {"OtherEtag",
     "HTTP/1.1 206 Partial Content\nContent-Range: bytes 5-9/10\nETag: \"v2\"",
     resume(),
     {Kind::Rejected, kPartAsked, true}},
    {"SameEtagOtherDate",
     "HTTP/1.1 206 Partial Content\nContent-Range: bytes 5-9/10\nETag: \"v1\"\nLast-Modified: Sun, 02 Jan "
     "2028 00:00:00 GMT",
     resume(),
     {Kind::Rejected, kPartAsked, true}},
    {"NoValidator",
     "HTTP/1.1 206 Partial Content\nContent-Range: bytes 5-9/10",
     resume(),
     {Kind::Rejected, kPartAsked, true}},
    {"WeakEtagChangedSameDate",
     "HTTP/1.1 206 Partial Content\nContent-Range: bytes 5-9/10\nETag: W/\"v2\"\nLast-Modified: Sat, 01 Jan "
     "2028 00:00:00 GMT",
     resume(10, {"W/\"v1\"", "Sat, 01 Jan 2028 00:00:00 GMT"}),
     {Kind::Rejected, kPartAsked, true}},
    {"WeakEtagAloneNamesNoVersion",
     "HTTP/1.1 206 Partial Content\nContent-Range: bytes 5-9/10\nETag: W/\"v1\"",
     resume(10, {"W/\"v1\"", ""}),
     {Kind::Rejected, kPartAsked, true}},
    {"WeakEtagWithoutTheDateAsked",
     "HTTP/1.1 206 Partial Content\nContent-Range: bytes 5-9/10\nETag: W/\"v1\"",
     resume(10, {"W/\"v1\"", "Sat, 01 Jan 2028 00:00:00 GMT"}),
     {Kind::Rejected, kPartAsked, true}},
    {"CompressedRest",
     "HTTP/1.1 206 Partial Content\nContent-Range: bytes 5-9/10\nContent-Encoding: gzip\nETag: \"v1\"",
     resume(),
     {Kind::Rejected, kPartAsked, true}},
    {"RestWithLengthAndChunked",
     "HTTP/1.1 206 Partial Content\nContent-Range: bytes 5-9/10\nContent-Length: 5\nTransfer-Encoding: "
     "chunked\nETag: \"v1\"",
     resume(),
     {Kind::Rejected, "The reply has both Content-Length and chunked Transfer-Encoding"}},
};

// GoogleTest finds this through the namespace of JudgeCase, so it has to stay beside that type.
// Without it a failure would print the row as raw bytes.
void PrintTo(const JudgeCase& c, std::ostream* os) {
    *os << c.name;
}

// Holds no state; it only ties a row of the table to the test below, so each row runs and fails on
// its own.
class Judge : public ::testing::TestWithParam<JudgeCase> {};

// Turns the row's text into headers, judges them against what was asked and compares the whole
// verdict. The checks are EXPECT and not ASSERT, so one run shows every field that differs.
TEST_P(Judge, DecidesWhatTheReplyIs) {
    const JudgeCase& c = GetParam();
    const ReplyHeaders reply = test::ReplyOfText(c.reply);
    const ReplyVerdict v = JudgeReply(reply, c.asked);
    const Expect& e = c.expect;
    EXPECT_STREQ(kindName(v.kind), kindName(e.kind));
    // Empty for the kinds that are not rejected, HttpFailure included. Qt treats a null and an
    // empty string as equal, so it does not matter which of the two the judge leaves.
    EXPECT_EQ(v.rejected, QString::fromLatin1(e.rejected));
    EXPECT_EQ(v.rangeRefused, e.rangeRefused);
    EXPECT_EQ(v.toPlainHttp, e.toPlainHttp);
    EXPECT_EQ(v.body.offset, e.offset);
    EXPECT_EQ(v.body.total, e.total);
    EXPECT_EQ(v.bodyLength, e.bodyLength);
    EXPECT_EQ(v.body.asSent, e.asSent);
    EXPECT_EQ(v.contentCoding, QByteArray(e.coding));
    EXPECT_EQ(v.body.ranges, e.ranges);
    // These come straight from the reply and the request, so they are compared with those and need
    // no column in the table. Verdicts without a body promise nothing about them.
    if (v.kind == Kind::Body) {
        EXPECT_EQ(v.body.validators.etag, reply.validators.etag);
        EXPECT_EQ(v.body.validators.lastModified, reply.validators.lastModified);
        EXPECT_EQ(v.body.address, c.asked.address);
    }
}

// Each row becomes a test such as Replies/Judge.DecidesWhatTheReplyIs/Whole, so a single row can
// be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Replies, Judge, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain TEST may share the name Judge because the table's suite is registered as Replies/Judge,
// and GoogleTest sees two separate suites.
TEST(Judge, ABodyCarriesTheNameAddressAndTypeItCameWith) {
    const ReplyVerdict v = JudgeReply(test::ReplyOfText("HTTP/1.1 200 OK\nContent-Disposition: attachment; "
                                                        "filename=\"a.bin\"\nContent-Type: application/zip"),
                                      hop("http://a.test/f", ""));
    // The header value is passed on unparsed, with the word "attachment" and the quotes; taking
    // the file name out of it is not the judge's work.
    EXPECT_EQ(v.body.contentDisposition, QByteArray("attachment; filename=\"a.bin\""));
    EXPECT_EQ(v.body.contentType, QByteArray("application/zip"));
    EXPECT_EQ(v.body.address, QStringLiteral("http://a.test/f"));
}

// A range fits when first <= last < total, or when the total is given as "*".
TEST(ContentRange, ReadsOnlyARangeThatFitsItsTotal) {
    struct Case {
        const char* value;
        bool ok;
        // Used only by the rows that are ok; the refused ones leave them at 0 and they are never
        // compared.
        qint64 first = 0, last = 0, total = 0;
    };
    // 0-0/1 is the smallest range that fits, while 0-9/9 fails because the last byte of 9 is
    // number 8. A "*" comes out as total -1, but a written "-1" is refused, so -1 can only mean
    // "not told". Spaces around the numbers and capitals in the unit are allowed; the space after
    // the unit is required.
    const Case cases[] = {
        {"bytes 0-0/1", true, 0, 0, 1},
        {"bytes 5-9/10", true, 5, 9, 10},
        {"  BYTES 5-9/10 ", true, 5, 9, 10},
        {"bytes 5 - 9 / 10", true, 5, 9, 10},
        {"bytes 5-9/*", true, 5, 9, -1},
        {"bytes 5-9/-10", false},
        {"bytes 5-9/-1", false},
        {"bytes 9-5/10", false},
        {"bytes 0-9/9", false},
        {"bytes 0-9/0", false},
        {"bytes */10", false},
        {"bytes -5-9/10", false},
        {"bytes 5-9", false},
        {"bytes 5/9-10", false},
        {"bytes 5-9/ten", false},
        {"items 5-9/10", false},
        {"bytes5-9/10", false},
        {"", false},
        {"garbage", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // No row expects -7, so an output that the parser forgot to set can't pass for a right
        // answer.
        qint64 first = -7, last = -7, total = -7;
        // Ends the test at the first row with the wrong result, since outputs of a value wrongly
        // refused would only add noise.
        ASSERT_EQ(ParseContentRange(c.value, first, last, total), c.ok);
        if (c.ok) {
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(last, c.last);
            EXPECT_EQ(total, c.total);
        }
    }
}

// -1 means that the header gives no usable wait, which is kept apart from 0, "try at once". A
// negative number counts as unusable and not as 0.
TEST(RetryAfter, ReadsSecondsAndDates) {
    struct Case {
        const char* value;
        qint64 seconds;
    };
    // The three dates are one moment in the three forms HTTP allows, including the one with a
    // two-digit year and the one without a zone.
    const Case cases[] = {
        {"", -1},
        {"120", 120},
        {"0", 0},
        {"-5", -1},
        {"soon", -1},
        {"Wed, 21 Oct 2015 07:28:00 GMT", 0}, // a date that has passed: at once
        {"Wednesday, 21-Oct-15 07:28:00 GMT", 0},
        {"Wed Oct 21 07:28:00 2015", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RetryAfterSeconds(c.value), c.seconds) << c.value;
    // The exact number of seconds depends on the clock of the machine, so only its sign is
    // checked.
    EXPECT_GT(RetryAfterSeconds("Fri, 01 Jan 2100 00:00:00 GMT"), 0);
}

// Tells statuses that may pass if the same request is sent again from those that would come back
// the same. A 416 and a 302 are not transient: the judge handles them as a refused range and a
// redirect.
TEST(TransientStatus, OnlyServerFailuresTimeOutsAndTooManyRequests) {
    for (const long status : {500L, 502L, 503L, 504L, 408L, 429L})
        EXPECT_TRUE(TransientStatus(status)) << status;
    for (const long status : {400L, 401L, 403L, 404L, 410L, 416L, 302L})
        EXPECT_FALSE(TransientStatus(status)) << status;
}

// Checks both halves of the error: the words shown and whether trying again may help. The words
// are chosen in steps: a special case first, then the library's text for this transfer, then
// curl's general words for the code when that text is empty.
TEST(TransferError, SaysWhatWentWrongAndWhetherItMayPass) {
    const QString library = QStringLiteral("the library's own words");
    struct Case {
        CURLcode code;
        // Counts only when the connection could not be opened. The CURLE_WRITE_ERROR row passes
        // EMFILE too and still expects the library's text.
        int socketError;
        // Decides what CURLE_OUT_OF_MEMORY means: before the headers have ended it is reported as
        // a header line that is too long, afterwards with curl's general words.
        bool headersEnded;
        const char* libraryText;
        // Built at run time, because the words of strerror and curl_easy_strerror differ between
        // systems and library builds.
        QString text;
        // True for connections that fail to open, break or time out, including a failed TLS
        // handshake. A certificate that does not verify, a host name that does not resolve and a
        // failed write are final.
        bool transient;
    };
    const Case cases[] = {
        {CURLE_COULDNT_CONNECT, EMFILE, false, "Failed to connect",
         "No connection could be opened: " + QString::fromLocal8Bit(std::strerror(EMFILE)), true},
        {CURLE_COULDNT_CONNECT, 0, false, "the library's own words", library, true},
        {CURLE_COULDNT_CONNECT, 0, false, "", QString::fromUtf8(curl_easy_strerror(CURLE_COULDNT_CONNECT)),
         true},
        {CURLE_OUT_OF_MEMORY, 0, false, "",
         "A header of the reply is too long (the limit is 100 KB per header line)", false},
        {CURLE_OUT_OF_MEMORY, 0, true, "", QString::fromUtf8(curl_easy_strerror(CURLE_OUT_OF_MEMORY)), false},
        {CURLE_OPERATION_TIMEDOUT, 0, true, "the library's own words", library, true},
        {CURLE_RECV_ERROR, 0, true, "the library's own words", library, true},
        {CURLE_SEND_ERROR, 0, false, "the library's own words", library, true},
        {CURLE_GOT_NOTHING, 0, false, "the library's own words", library, true},
        {CURLE_PARTIAL_FILE, 0, true, "the library's own words", library, true},
        {CURLE_SSL_CONNECT_ERROR, 0, false, "the library's own words", library, true},
        {CURLE_PEER_FAILED_VERIFICATION, 0, false, "the library's own words", library, false},
        {CURLE_COULDNT_RESOLVE_HOST, 0, false, "the library's own words", library, false},
        {CURLE_TOO_MANY_REDIRECTS, 0, true, "",
         QString::fromUtf8(curl_easy_strerror(CURLE_TOO_MANY_REDIRECTS)), false},
        {CURLE_WRITE_ERROR, EMFILE, true, "the library's own words", library, false},
    };
    for (const Case& c : cases) {
        // Names the curl code in a failure, as many rows share the same text and could not be told
        // apart by it.
        SCOPED_TRACE(curl_easy_strerror(c.code));
        const FetchError e = TransferError(c.code, c.socketError, c.headersEnded, c.libraryText);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.transient, c.transient);
    }
}

} // namespace
