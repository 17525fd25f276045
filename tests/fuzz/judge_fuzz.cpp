// The judge of a reply's headers on any head and any request. The first byte says what the request
// asked (bit 0: a condition, 1: decode content, 2: from https, 3: a Location leads to https, 4: the rest
// of a body, 5: of a known total), the next four the byte the rest starts at and the total (16 bits
// each); the rest is the head, one line each, with "Asked-ETag:" and "Asked-Last-Modified:" lines for
// the version the rest was asked of. Whatever comes, the verdict keeps the promises the fetch relies on.

#include "engine/fetcherrors.h"
#include "engine/replyjudge.h"
#include "replytext.h"

#include <QList>
#include <cstdio>
#include <cstdlib>

using namespace ornivex::engine;
using Kind = ReplyVerdict::Kind;

namespace {

// Tells which promise broke.
void check(bool promise, int line = __builtin_LINE()) {
    if (promise)
        return;
    std::fprintf(stderr, "judge_fuzz.cpp:%d: a promise broke\n", line);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5)
        return 0;
    const uint8_t flags = data[0];
    const QByteArray head(reinterpret_cast<const char*>(data + 5), qsizetype(size - 5));
    const ReplyHeaders reply = ornivex::test::ReplyOfText(head);
    ReplyAsked asked;
    asked.conditional = flags & 1;
    asked.decodeContent = flags & 2;
    asked.address = QString::fromLatin1(flags & 4 ? "https://a.test/f" : "http://a.test/f");
    if (!reply.location.isEmpty())
        asked.nextHop = QString::fromLatin1(flags & 8 ? "https://b.test/" : "http://b.test/");
    if (flags & 16) {
        asked.resumeFrom = data[1] | data[2] << 8;
        asked.resumeTotal = flags & 32 ? data[3] | data[4] << 8 : -1;
        for (const QByteArray& line : head.split('\n')) {
            if (line.startsWith("Asked-ETag:"))
                asked.resumeOf.etag = line.mid(11).trimmed();
            else if (line.startsWith("Asked-Last-Modified:"))
                asked.resumeOf.lastModified = line.mid(20).trimmed();
        }
    }

    const ReplyVerdict v = JudgeReply(reply, asked);
    check(v.rejected.isEmpty() == (v.kind != Kind::Rejected));
    check(!v.rangeRefused || asked.resumeFrom > 0);
    check(!v.toPlainHttp || (v.kind == Kind::Redirect && (flags & 4) && !(flags & 8)));
    check(v.kind != Kind::NotModified || (asked.conditional && reply.status == 304));
    check(v.kind != Kind::Redirect || (IsRedirect(reply.status) && reply.status != 304 &&
                                       !reply.location.isEmpty() && !reply.twoLocations));
    if (v.kind == Kind::Body) {
        const BodyStart& b = v.body;
        check(IsSuccess(reply.status) && !v.rangeRefused);
        check(reply.contentLengths.size() <= 1 && (reply.contentLengths.empty() || !IsChunked(reply)));
        // A body from the start is never a part; a continued one goes on exactly where it was asked to,
        // as sent, up to the end of a file longer than its start.
        if (b.offset == 0) {
            check(reply.status != 206 && reply.contentRanges.empty());
        } else {
            check(asked.resumeFrom > 0 && b.offset == asked.resumeFrom && reply.status == 206);
            check(b.total < 0 || b.total > b.offset);
            check(asked.resumeTotal < 0 || b.total == asked.resumeTotal);
            check(b.asSent && !asked.resumeOf.empty());
            check(b.total < 0 || v.bodyLength < 0 || b.offset + v.bodyLength == b.total);
        }
        check(b.total >= -1);
        check(b.validators.etag == reply.validators.etag &&
              b.validators.lastModified == reply.validators.lastModified);
        check(v.contentCoding.isEmpty() || asked.decodeContent);
    } else {
        check(v.body.offset == 0 && v.body.total == -1 && v.bodyLength == -1 && v.contentCoding.isEmpty());
    }

    for (const QByteArray& range : reply.contentRanges) {
        qint64 first = 0, last = 0, total = 0;
        if (ParseContentRange(range, first, last, total))
            check(first >= 0 && last >= first && (total == -1 || total > last));
    }
    const qint64 whole = WholeLength(reply);
    check(whole >= -1 && (whole == -1 || (reply.contentLengths.size() == 1 && AsSent(reply))));
    check(RetryAfterSeconds(reply.retryAfter) >= -1);
    check(!TransferError(flags, data[1], flags & 64, "").text.isEmpty());
    return 0;
}
