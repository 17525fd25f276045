#pragma once

#include "engine/httpget.h"
#include "engine/validators.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace ornivex::engine {

// The headers of one reply, as far as the fetch judges them.
struct ReplyHeaders {
    long status = 0; // as the HTTP library parsed it
    QByteArray statusLine;
    QByteArray transferEncoding;
    QByteArray contentEncoding;
    QByteArray location; // the first Location sent
    QByteArray retryAfter;
    // The different values sent; a std::vector, whose insertion passes a failed allocation on as an
    // exception (the Qt set's would end the program).
    std::vector<QByteArray> contentLengths;
    std::vector<QByteArray> contentRanges;
    Validators validators;
    QByteArray contentDisposition;
    QByteArray contentType;
    QByteArray acceptRanges;
    bool twoLocations = false;    // two different Location headers
    bool connectionClose = false; // the server ends the connection after this reply
};

// What the request asked, and where the reply came from.
struct ReplyAsked {
    bool conditional = false; // only a changed body (If-None-Match, If-Modified-Since)
    // The body from resumeFrom on, only while it is the version resumeOf describes, of a file of
    // resumeTotal bytes (-1: not known). 0: the whole body.
    qint64 resumeFrom = 0;
    Validators resumeOf;
    qint64 resumeTotal = -1;
    bool decodeContent = true;
    bool firstByte = false;    // only the first byte (Range: bytes=0-0), to learn about the file
    bool wholeAsRange = false; // the whole file as a range from its first byte (Range: bytes=0-)
    QString address;           // the reply came from
    QString nextHop;           // the Location resolved against address; empty when none was sent
};

// What one reply's headers decide.
struct ReplyVerdict {
    enum class Kind {
        Interim,     // a 1xx: the final reply follows
        NotModified, // a 304 to a conditional request: no body comes
        Redirect,    // to nextHop
        HttpFailure, // another status that is no success; the body is not the file
        Body,        // the body that follows is the file's (from body.offset on)
        Rejected,    // the reply cannot be saved whole: rejected says why
    };
    Kind kind = Kind::Interim;
    QString rejected;
    bool rangeRefused = false; // the continued body was refused (416) or is another part or version
    bool toPlainHttp = false;  // a redirect from https to plain http
    BodyStart body;            // of a Body
    qint64 bodyLength = -1;    // the Content-Length of a Body, as sent; -1 when none applies
    QByteArray contentCoding;  // the coding to undo on a Body (empty: store as sent)
};

// Judges a reply whose headers are complete.
ReplyVerdict JudgeReply(const ReplyHeaders& reply, const ReplyAsked& asked);

bool IsSuccess(long status);
bool IsRedirect(long status);
bool IsChunked(const ReplyHeaders& reply);
// The body comes as the server stores it: no content coding, or "identity".
bool AsSent(const ReplyHeaders& reply);
// What makes a successful reply impossible to save whole; empty when nothing does. A part that was asked
// for (the rest of a body, the first byte) is a part by design.
QString RejectReason(const ReplyHeaders& reply, bool partAsked);
// "bytes FIRST-LAST/TOTAL" (TOTAL may be "*", then -1): false unless FIRST <= LAST < TOTAL.
bool ParseContentRange(const QByteArray& value, qint64& first, qint64& last, qint64& total);
// Whether a reply to a request for the rest of a body (asked.resumeFrom > 0) is that rest; total is the
// file's length it tells (-1: not told).
bool ContinuesPart(const ReplyHeaders& reply, const ReplyAsked& asked, qint64& total);
// The length of the whole file as a reply from its start announces it, as sent; -1 when it does not.
qint64 WholeLength(const ReplyHeaders& reply);

// A failed reply's status that may pass when asked again: 5xx, 408, 429.
bool TransientStatus(long status);
// Retry-After in seconds: a number of seconds or an HTTP date (in any of the three forms HTTP has
// known); -1 when absent or unreadable.
qint64 RetryAfterSeconds(const QByteArray& value);

} // namespace ornivex::engine
