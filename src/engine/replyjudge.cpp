#include "engine/replyjudge.h"

#include <QDateTime>
#include <algorithm>
#include <curl/curl.h>

namespace ornivex::engine {

namespace {

bool startsWithNoCase(const QByteArray& line, const char* prefix) {
    return line.size() >= qsizetype(qstrlen(prefix)) &&
           qstrnicmp(line.constData(), prefix, qstrlen(prefix)) == 0;
}

bool hasScheme(const QString& address, QLatin1StringView scheme) {
    return address.size() > scheme.size() && address.startsWith(scheme, Qt::CaseInsensitive) &&
           address.at(scheme.size()) == u':';
}

// Whether a validator the reply sends contradicts the one the continued body was asked for.
bool differs(const QByteArray& expected, const QByteArray& sent) {
    return !expected.isEmpty() && !sent.isEmpty() && expected != sent;
}

// The validator that If-Range named must come back as it was: a server that ignores If-Range sends the
// rest of whatever version it has now, and a 206 that names none may be that.
bool sameVersion(const Validators& asked, const Validators& sent) {
    const bool byEtag = asked.strongEtag();
    const QByteArray& named = byEtag ? asked.etag : asked.lastModified;
    return !named.isEmpty() && named == (byEtag ? sent.etag : sent.lastModified) &&
           !differs(asked.etag, sent.etag) && !differs(asked.lastModified, sent.lastModified);
}

ReplyVerdict rejection(const ReplyHeaders& r, const char* why) {
    ReplyVerdict v;
    v.kind = ReplyVerdict::Kind::Rejected;
    v.rejected = QString::fromLatin1(r.statusLine) + QLatin1StringView(why);
    return v;
}

} // namespace

bool IsSuccess(long status) {
    return status >= 200 && status < 300;
}

bool IsRedirect(long status) {
    return status >= 300 && status < 400;
}

bool IsChunked(const ReplyHeaders& r) {
    return r.transferEncoding.toLower().contains("chunked");
}

bool AsSent(const ReplyHeaders& r) {
    return r.contentEncoding.isEmpty() || r.contentEncoding.compare("identity", Qt::CaseInsensitive) == 0;
}

QString RejectReason(const ReplyHeaders& r, bool partAsked) {
    if (r.contentLengths.size() > 1)
        return QStringLiteral("The reply has conflicting Content-Length headers");
    if (!r.contentLengths.empty() && IsChunked(r))
        return QStringLiteral("The reply has both Content-Length and chunked Transfer-Encoding");
    if (!partAsked && (r.status == 206 || !r.contentRanges.empty()))
        return QString::fromLatin1(r.statusLine) +
               QStringLiteral(": the server sent a part of the file where the whole file was asked for");
    return {};
}

bool ParseContentRange(const QByteArray& value, qint64& first, qint64& last, qint64& total) {
    const QByteArray v = value.trimmed();
    if (!startsWithNoCase(v, "bytes "))
        return false;
    const qsizetype dash = v.indexOf('-'), slash = v.indexOf('/');
    if (dash < 0 || slash < dash)
        return false;
    bool ok1 = false, ok2 = false, ok3 = true;
    first = v.mid(6, dash - 6).trimmed().toLongLong(&ok1);
    last = v.mid(dash + 1, slash - dash - 1).trimmed().toLongLong(&ok2);
    const QByteArray t = v.mid(slash + 1).trimmed();
    const bool untold = t == "*";
    total = untold ? -1 : t.toLongLong(&ok3);
    // Only "*" says the total is not known; a negative number is no total.
    return ok1 && ok2 && ok3 && first >= 0 && last >= first && (untold || total > last);
}

// A continued body is taken only when it is the rest of the same version: one Content-Range that starts
// where the part ends and runs to the end of the file (of the length the first reply announced, when it
// did), as sent, with the validator it was asked for.
bool ContinuesPart(const ReplyHeaders& r, const ReplyAsked& asked, qint64& total) {
    qint64 first = 0, last = 0;
    if (r.contentRanges.size() != 1 || !ParseContentRange(r.contentRanges.front(), first, last, total))
        return false;
    const bool lengthAgrees =
        r.contentLengths.size() != 1 || r.contentLengths.front().toLongLong() == last - first + 1;
    return first == asked.resumeFrom && (total < 0 || last + 1 == total) &&
           (asked.resumeTotal < 0 || total == asked.resumeTotal) && lengthAgrees && AsSent(r) &&
           sameVersion(asked.resumeOf, r.validators);
}

qint64 WholeLength(const ReplyHeaders& r) {
    if (r.contentLengths.size() != 1 || IsChunked(r) || !AsSent(r))
        return -1;
    bool ok = false;
    const qint64 length = r.contentLengths.front().toLongLong(&ok);
    return ok && length >= 0 ? length : -1;
}

ReplyVerdict JudgeReply(const ReplyHeaders& r, const ReplyAsked& asked) {
    using Kind = ReplyVerdict::Kind;
    const long status = r.status;
    ReplyVerdict v;
    if (status < 200)
        return v;
    if (status == 304) {
        // Not a redirect, whatever it names: an answer to a condition, or to none, which is a failure.
        if (!asked.conditional)
            return rejection(r,
                             ": the server answered 'not modified' to a request that asked for no condition");
        v.kind = Kind::NotModified;
        return v;
    }
    if (IsRedirect(status) && r.twoLocations)
        return rejection(r, ": the redirect names two different new addresses (Location headers)");
    if (IsRedirect(status) && !r.location.isEmpty()) {
        v.kind = Kind::Redirect;
        v.toPlainHttp = hasScheme(asked.address, QLatin1StringView("https")) &&
                        hasScheme(asked.nextHop, QLatin1StringView("http"));
        return v;
    }
    if (!IsSuccess(status)) {
        v.kind = Kind::HttpFailure;
        v.rangeRefused = (asked.resumeFrom > 0 || asked.wholeAsRange) && status == 416;
        return v;
    }
    if (asked.resumeFrom > 0 && status == 206) {
        if (!ContinuesPart(r, asked, v.body.total)) {
            v = rejection(r, ": the server sent another part or version of the file than the one asked for");
            v.rangeRefused = true;
            return v;
        }
        v.body.offset = asked.resumeFrom;
    } else if ((asked.firstByte || asked.wholeAsRange) && status == 206) {
        // The byte asked for, whose Content-Range tells the length of the whole file; or the whole file,
        // which the range must cover to its end.
        qint64 first = -1, last = 0;
        if (r.contentRanges.size() != 1 ||
            !ParseContentRange(r.contentRanges.front(), first, last, v.body.total) || first != 0 ||
            (asked.wholeAsRange && (v.body.total < 0 || last != v.body.total - 1))) {
            v = rejection(r, ": the server sent another part of the file than the one asked for");
            v.rangeRefused = asked.wholeAsRange; // asked again without a range
            return v;
        }
    } else {
        v.body.total = WholeLength(r);
    }
    const bool partAsked = status == 206 && (asked.resumeFrom > 0 || asked.firstByte || asked.wholeAsRange);
    v.rejected = RejectReason(r, partAsked);
    if (!v.rejected.isEmpty()) {
        v.kind = Kind::Rejected;
        v.body = BodyStart();
        return v;
    }
    v.kind = Kind::Body;
    if (r.contentLengths.size() == 1 && !IsChunked(r))
        v.bodyLength = r.contentLengths.front().toLongLong();
    if (asked.decodeContent)
        v.contentCoding = r.contentEncoding;
    v.body.validators = r.validators;
    v.body.asSent = AsSent(r) || !asked.decodeContent;
    v.body.contentDisposition = r.contentDisposition;
    v.body.contentType = r.contentType;
    v.body.ranges = partAsked || r.acceptRanges.toLower().contains("bytes");
    v.body.address = asked.address;
    return v;
}

bool TransientStatus(long status) {
    return status >= 500 || status == 408 || status == 429;
}

// Not CURLINFO_RETRY_AFTER: it reads dates too, but gives 0 alike for "now", for a missing header and
// for one it cannot read.
qint64 RetryAfterSeconds(const QByteArray& value) {
    if (value.isEmpty())
        return -1;
    bool number = false;
    const qint64 seconds = value.toLongLong(&number);
    if (number)
        return seconds < 0 ? -1 : seconds;
    const time_t at = curl_getdate(value.constData(), nullptr);
    if (at == -1)
        return -1;
    return std::max<qint64>(0, qint64(at) - QDateTime::currentSecsSinceEpoch());
}

} // namespace ornivex::engine
