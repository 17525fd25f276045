#include "engine/fetchtransfer.h"
#include "engine/ratelimit.h"

#include <algorithm>

namespace ornivex::engine {

namespace {

using Clock = std::chrono::steady_clock;

bool startsWithNoCase(const QByteArray& line, const char* prefix) {
    return line.size() >= qsizetype(qstrlen(prefix)) &&
           qstrnicmp(line.constData(), prefix, qstrlen(prefix)) == 0;
}

// Every value of one header of the current response, in the order sent, as libcurl keeps them.
std::vector<QByteArray> headerValues(CURL* c, const char* name) {
    std::vector<QByteArray> values;
    curl_header* h = nullptr;
    if (curl_easy_header(c, name, 0, CURLH_HEADER, -1, &h) != CURLHE_OK)
        return values;
    const size_t amount = h->amount;
    for (size_t i = 0; i < amount; ++i)
        if (curl_easy_header(c, name, i, CURLH_HEADER, -1, &h) == CURLHE_OK)
            values.push_back(QByteArray(h->value).trimmed()); // an empty value keeps its CR
    return values;
}

// The last value of a header of the current response; empty when it was not sent.
QByteArray lastHeaderValue(CURL* c, const char* name) {
    const std::vector<QByteArray> values = headerValues(c, name);
    return values.empty() ? QByteArray() : values.back();
}

// Takes what the fetch judges from the headers of the response that just ended.
void readHeaders(CURL* c, Response& r) {
    r.transferEncoding = lastHeaderValue(c, "Transfer-Encoding");
    r.contentEncoding = lastHeaderValue(c, "Content-Encoding");
    r.retryAfter = lastHeaderValue(c, "Retry-After");
    r.connectionClose = lastHeaderValue(c, "Connection").toLower().contains("close");
    r.contentRanges = headerValues(c, "Content-Range");
    r.validators = {lastHeaderValue(c, "ETag"), lastHeaderValue(c, "Last-Modified")};
    for (QByteArray& length : headerValues(c, "Content-Length"))
        if (std::find(r.contentLengths.begin(), r.contentLengths.end(), length) == r.contentLengths.end())
            r.contentLengths.push_back(std::move(length));
    // The HTTP library follows the first; a second that differs makes the redirect doubtful.
    for (QByteArray& location : headerValues(c, "Location")) {
        if (r.location.isEmpty())
            r.location = std::move(location);
        else if (location != r.location)
            r.twoLocations = true;
    }
    r.contentDisposition = lastHeaderValue(c, "Content-Disposition");
    r.contentType = lastHeaderValue(c, "Content-Type");
    r.acceptRanges = lastHeaderValue(c, "Accept-Ranges");
}

// Judges the response whose headers just ended and acts on the verdict.
void headersEnded(Transfer& t) {
    Response& r = t.response;
    r.complete = true;
    r.status = t.status();
    if (r.status >= 200)
        readHeaders(t.curl, r);
    ReplyAsked asked;
    asked.conditional = t.conditional;
    asked.resumeFrom = t.resumeFrom;
    asked.resumeOf = t.resumeOf;
    asked.resumeTotal = t.resumeTotal;
    asked.decodeContent = t.decodeContent;
    asked.firstByte = t.firstByte;
    asked.wholeAsRange = t.wholeAsRange;
    char* address = nullptr;
    curl_easy_getinfo(t.curl, CURLINFO_EFFECTIVE_URL, &address);
    asked.address = address ? QString::fromUtf8(address) : QString();
    if (!r.location.isEmpty())
        asked.nextHop = resolveAgainst(t.curl, r.location);
    ReplyVerdict v = JudgeReply(r, asked);
    using Kind = ReplyVerdict::Kind;
    switch (v.kind) {
    case Kind::Interim:
        return;
    case Kind::NotModified:
        t.notModified = true;
        return;
    case Kind::Redirect:
        if (v.toPlainHttp)
            t.toPlainHttp = true;
        t.sink->redirected(asked.nextHop);
        return;
    case Kind::HttpFailure:
        t.rangeRefused = v.rangeRefused;
        return;
    case Kind::Rejected:
        if (v.rangeRefused)
            t.rangeRefused = true;
        t.rejected = v.rejected;
        return;
    case Kind::Body:
        break;
    }
    t.bodyLength = v.bodyLength;
    t.decoder = std::make_unique<ContentDecoder>(v.contentCoding);
    if (!t.decoder->supported()) {
        t.rejected = t.decoder->unsupportedError();
        return;
    }
    t.body = std::move(v.body);
    if (!t.sink->begin(t.body))
        t.sinkFailure = true;
}

} // namespace

// Not CURLINFO_REDIRECT_URL: libcurl fills it only for a redirect it does not follow itself.
QString resolveAgainst(CURL* curl, const QByteArray& location) {
    char* current = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &current);
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), &curl_url_cleanup);
    if (current)
        curl_url_set(u.get(), CURLUPART_URL, current, 0);
    char* resolved = nullptr;
    if (curl_url_set(u.get(), CURLUPART_URL, location.constData(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
        curl_url_get(u.get(), CURLUPART_URL, &resolved, 0) != CURLUE_OK)
        return QString::fromUtf8(location);
    const QString result = QString::fromUtf8(resolved);
    curl_free(resolved);
    return result;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    t->lastByte = Clock::now();
    t->answerBegun = true;
    const bool ok = guarded(*t, [&] {
        const QByteArray line = QByteArray(data, qsizetype(bytes)).trimmed();
        Response& r = t->response;
        if (startsWithNoCase(line, "HTTP/")) { // a new response: a redirect hop or the final one
            r = Response();
            r.statusLine = line;
            if (!t->multiplexed) // an HTTP/2 stream ends with its own frame, not the connection
                watchTlsClose(*t);
        } else if (r.complete) {
            // Trailers of a chunked body: they change nothing about the body already judged.
        } else if (line.isEmpty()) {
            headersEnded(*t);
        }
        return t->rejected.isEmpty() && !t->sinkFailure;
    });
    return ok ? bytes : 0;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    t->lastByte = Clock::now();
    const long status = t->status();
    if (IsRedirect(status)) // the body of a redirect is not the file
        return bytes;
    if (!IsSuccess(status) || !t->decoder) {
        t->httpFailure = true;
        return 0;
    }
    if (t->rate && Clock::now() < t->holdUntil) {
        t->held = true;
        return CURL_WRITEFUNC_PAUSE; // handed again once due() resumes the transfer
    }
    if (startStrayWait(*t, bytes))
        return CURL_WRITEFUNC_PAUSE;
    const bool ok = guarded(*t, [&] {
        return t->decoder->feed(data, bytes, [t](const char* out, size_t n) {
            if (t->sink->write(out, n))
                return true;
            t->sinkFailure = true;
            return false;
        });
    });
    t->bodyReceived += qint64(bytes);
    if (t->rate)
        t->holdUntil = t->rate->took(bytes);
    return ok ? bytes : 0;
}

int onProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    const bool goOn =
        guarded(*t, [&] { return t->sink->progress(dlnow, dltotal, t->response.transferEncoding); });
    if (!goOn && t->failure.isEmpty())
        t->cut = true;
    return goOn ? 0 : 1;
}

} // namespace ornivex::engine
