#include "engine/httpget.h"

#include "engine/connectionpool.h"
#include "engine/contentdecoder.h"
#include "engine/fetchcaches.h"
#include "engine/fetcherrors.h"
#include "engine/ratelimit.h"
#include "engine/replyjudge.h"
#include "engine/sitelogins.h"
#include "engine/transferloop.h"

#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace ornivex::engine {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kAccept = "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
constexpr const char* kAcceptEncoding = "deflate, gzip, identity";
constexpr long kBufferSize = 256 * 1024;
constexpr long kLimitedBufferSize = 16 * 1024;
// How often the fetch looks at its stop request and its stall clock when nothing arrives.
constexpr int kPollMs = 100;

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

// The headers of the current response.
struct Response : ReplyHeaders {
    bool complete = false; // the blank line after the headers arrived
};

enum class Ending { Done, Stopped, Stalled, Failed };

struct Transfer final : DrivenTransfer {
    CURL* curl = nullptr;
    FetchSink* sink = nullptr;
    bool decodeContent = true;
    Response response;
    std::unique_ptr<ContentDecoder> decoder;
    QString rejected; // why the reply cannot be whole, when that is known from its headers
    QString failure;  // an exception inside a callback
    // What the request asked: only a changed body, or the body from resumeFrom on.
    bool conditional = false;
    qint64 resumeFrom = 0;
    Validators resumeOf;
    qint64 resumeTotal = -1;
    bool notModified = false;
    bool rangeRefused = false;
    BodyStart body;
    bool httpFailure = false;
    bool sinkFailure = false;
    bool cut = false;
    bool toPlainHttp = false; // a redirect led from https to http
    // A run's kept connections: the sockets this transfer opened itself, the one it took for its
    // request, whether that one had served an earlier request, and whether it held bytes that no
    // request asked for.
    const ConnectionPool* pool = nullptr;
    std::vector<curl_socket_t> ownSockets;
    curl_socket_t taken = CURL_SOCKET_BAD;
    bool reused = false;
    bool strayBytes = false;
    bool ownConnection = false; // a connection of its own, closed at the end even with a pool
    // The replies read from reused HTTP/1.1 connections, each waiting for its connection's verdict.
    std::vector<std::shared_ptr<const ReplyTicket>> tickets;
    bool answerBegun = false; // a byte of the current request's answer arrived
    int socketError = 0;      // why a socket could not be made
    qint64 bodyLength = -1;   // the final reply's Content-Length, as sent
    qint64 bodyReceived = 0;
    std::chrono::microseconds strayWaitCap{0}, strayWaitLeast{0};
    // Of a reused connection: how long its last answer took to begin, when known.
    std::optional<std::chrono::microseconds> usualAnswer;
    // Whether the TLS connection of the current response sent its close message.
    std::shared_ptr<std::atomic<bool>> tlsCloseReceived = std::make_shared<std::atomic<bool>>(false);
    Clock::time_point lastByte = Clock::now();
    // The connection carries many transfers at once (HTTP/2): its bytes are not this transfer's alone.
    bool multiplexed = false;
    // The end of a reply on a reused connection waits (paused) until strayDeadline for bytes behind it.
    bool strayPending = false;
    bool strayChecked = false;
    Clock::time_point strayDeadline;
    // The run's speed limit: the transfer reads nothing before holdUntil, paused meanwhile.
    RateLimit* rate = nullptr;
    Clock::time_point holdUntil;
    bool held = false;
    std::chrono::seconds stallLimit{0};
    Ending ending = Ending::Done;
    CURLcode result = CURLE_OK;

    long status() const {
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }

    void* easy() const override { return curl; }
    bool due(Clock::time_point now, Wake& wake) override;

    // A request of the fetch is about to go out, a redirect's as well: what was known of the reply and
    // the connection of an earlier one is not this one's. What the hops add up to stays: the replies
    // waiting for their connection's verdict, the sockets the fetch opened, a redirect to plain http.
    void beginRequest() {
        response = Response();
        answerBegun = false;
        reused = false;
        usualAnswer.reset();
        strayBytes = false;
        strayChecked = false;
        socketError = 0;
        multiplexed = false;
        lastByte = Clock::now();
    }
    void ended(bool cut, int code) override;
};

void watchTlsClose(Transfer& t);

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

bool hasScheme(const QString& address, QLatin1StringView scheme) {
    return address.size() > scheme.size() && address.startsWith(scheme, Qt::CaseInsensitive) &&
           address.at(scheme.size()) == u':';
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

// Callbacks run inside the HTTP library's C code: nothing may be thrown through it.
template <typename F> bool guarded(Transfer& t, F&& f) {
    try {
        return f();
    } catch (const std::bad_alloc&) {
        t.failure = QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        t.failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        t.failure = QStringLiteral("Unexpected failure");
    }
    return false;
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

// Whether the reply left its connection open for another request, as HTTP/1.1 does unless told.
bool keepsConnection(const Response& r) {
    return r.statusLine.startsWith("HTTP/1.1") && !r.connectionClose &&
           (!r.contentLengths.empty() || IsChunked(r));
}

// How long the current reply took to begin after its request was sent.
std::chrono::microseconds answerLatency(CURL* c) {
    curl_off_t requested = 0, answered = 0;
    curl_easy_getinfo(c, CURLINFO_PRETRANSFER_TIME_T, &requested);
    curl_easy_getinfo(c, CURLINFO_STARTTRANSFER_TIME_T, &answered);
    return std::chrono::microseconds(std::max<curl_off_t>(0, answered - requested));
}

// How long the end of a reply on a reused connection waits for bytes behind it. A real answer right
// behind an unasked-for one comes about the server's own time to answer after it: the connection's
// usual time to answer less the round trip, which the kernel measures. So a fast server costs a short
// wait. A reply that began much later than the server's answers do may itself be one that nobody asked
// for: it gets the longest wait.
std::chrono::microseconds strayWaitFor(const Transfer& t) {
    using std::chrono::microseconds;
    const std::optional<microseconds> roundTrip = ConnectionPool::RoundTrip(t.taken);
    if (!t.usualAnswer || !roundTrip)
        return t.strayWaitCap;
    if (answerLatency(t.curl) > 16 * *t.usualAnswer + std::chrono::milliseconds(1))
        return t.strayWaitCap;
    const microseconds server = std::max(*t.usualAnswer - *roundTrip, microseconds(0));
    return std::min(2 * server + t.strayWaitLeast, t.strayWaitCap);
}

// The whole body is about to be read and the connection is still this transfer's: anything that follows
// on it now was not asked for, which makes this reply doubtful too. The transfer pauses before its last
// bytes until due() has looked for such bytes, so that no other transfer takes the connection meanwhile.
bool startStrayWait(Transfer& t, size_t bytes) {
    if (t.strayChecked || !t.reused || t.taken == CURL_SOCKET_BAD ||
        t.bodyReceived + qint64(bytes) != t.bodyLength || !keepsConnection(t.response))
        return false;
    ConnectionPool::AckNow(t.taken);
    t.strayPending = true;
    t.strayDeadline = Clock::now() + strayWaitFor(t);
    return true;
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

// The OpenSSL connection of the transfer's current connection; null over plain HTTP or another library.
SSL* sslOf(CURL* c) {
    curl_tlssessioninfo* info = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_TLS_SSL_PTR, &info) != CURLE_OK || !info ||
        info->backend != CURLSSLBACKEND_OPENSSL)
        return nullptr;
    return static_cast<SSL*>(info->internals);
}

// Whether the connection agreed on HTTP/2 (by ALPN), which carries many transfers at once.
bool offersStreams(CURL* c) {
    SSL* const ssl = sslOf(c);
    if (!ssl)
        return false;
    const unsigned char* protocol = nullptr;
    unsigned length = 0;
    SSL_get0_alpn_selected(ssl, &protocol, &length);
    return length == 2 && std::memcmp(protocol, "h2", 2) == 0;
}

// The stall clock starts when the connection stands, so a slow connect counts against the connect
// time-out only. A kept connection that was taken for this request must not hold bytes already: they
// would be read as the answer.
int onConnected(void* user, char* peerAddress, char* localAddress, int peerPort, int localPort) {
    auto* t = static_cast<Transfer*>(user);
    t->beginRequest(); // also for a redirect the HTTP library follows itself
    t->multiplexed = offersStreams(t->curl);
    if (!t->pool || t->multiplexed) // an HTTP/2 connection holds the frames of other streams
        return CURL_PREREQFUNC_OK;
    const QByteArray ends = ConnectionPool::Ends(localAddress, localPort, peerAddress, peerPort);
    curl_socket_t socket = CURL_SOCKET_BAD;
    for (const curl_socket_t own : t->ownSockets)
        if (ConnectionPool::HasPorts(own, localPort, peerPort))
            socket = own;
    if (socket != CURL_SOCKET_BAD) {
        char* address = nullptr;
        curl_easy_getinfo(t->curl, CURLINFO_EFFECTIVE_URL, &address);
        const QString url = QString::fromUtf8(address ? address : "");
        t->pool->remember(ends, socket, HostKeyOf(url), hasScheme(url, QLatin1StringView("https")));
    } else {
        socket = t->pool->socketOf(ends);
        if (socket == CURL_SOCKET_BAD || !ConnectionPool::HasPorts(socket, localPort, peerPort))
            return CURL_PREREQFUNC_OK; // not a connection of the pool's: nothing to judge
        t->reused = true;
    }
    t->taken = socket;
    if (t->reused)
        t->usualAnswer = t->pool->answerTime(socket);
    // A reused connection that holds bytes already would hand them over as the answer.
    if (!t->pool->take(socket, t->reused)) {
        t->strayBytes = true;
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}

// Sockets are made here so that the fetch knows its own (a kept connection that it did not open was
// reused) and why one could not be made (the HTTP library then only says it could not connect).
curl_socket_t onOpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
    auto* t = static_cast<Transfer*>(user);
    const curl_socket_t s = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (s == CURL_SOCKET_BAD) {
        t->socketError = errno;
    } else if (!guarded(*t, [&] {
                   t->ownSockets.push_back(s);
                   return true;
               })) {
        ::close(s);
        return CURL_SOCKET_BAD;
    }
    return s;
}

// How long a whole answer that came without a redirect took to begin, for the wait of the next reply
// on its connection.
void noteAnswerTime(const Transfer& t) {
    long redirects = 0;
    curl_easy_getinfo(t.curl, CURLINFO_REDIRECT_COUNT, &redirects);
    if (redirects == 0)
        t.pool->noteAnswerTime(t.taken, answerLatency(t.curl));
}

// After the reply: a kept connection with bytes nobody asked for is dropped, and a reply read from a
// reused one is doubtful, since it may have been those bytes. A connection the HTTP library closed
// although the reply kept it open had such bytes in the same read as the reply. A reply read whole
// from a reused connection still waits for that connection's verdict (its ticket).
void giveBackConnection(Transfer& t, CURLcode rc) {
    if (!t.pool || t.taken == CURL_SOCKET_BAD)
        return;
    curl_socket_t now = CURL_SOCKET_BAD;
    curl_easy_getinfo(t.curl, CURLINFO_ACTIVESOCKET, &now);
    const bool kept = now == t.taken;
    if (kept && rc == CURLE_OK && !t.strayBytes)
        noteAnswerTime(t);
    if (!kept && !t.ownConnection && rc == CURLE_OK && keepsConnection(t.response)) {
        t.strayBytes = true;
        t.pool->strayFound(t.taken);
    }
    if (t.reused && rc == CURLE_OK && !t.strayBytes)
        if (std::shared_ptr<const ReplyTicket> ticket = t.pool->carried(t.taken))
            t.tickets.push_back(std::move(ticket));
    if (t.pool->giveBack(t.taken, kept))
        t.strayBytes = true;
    t.taken = CURL_SOCKET_BAD;
}

// What the TLS connection tells the transfer that reads from it: whether the close message arrived.
// It belongs to the connection's TLS context and dies with it; a transfer holds the flag of its own
// response, which outlives a connection that closes first. A kept connection serves one transfer at a
// time, on that transfer's thread.
struct TlsWatch {
    std::shared_ptr<std::atomic<bool>> closeReceived;
};

void freeWatch(void*, void* ptr, CRYPTO_EX_DATA*, int, long, void*) {
    delete static_cast<TlsWatch*>(ptr);
}

int watchIndex() {
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, freeWatch);
    return index;
}

void onTlsInfo(const SSL* ssl, int where, int alert) {
    if ((where & SSL_CB_READ_ALERT) == SSL_CB_READ_ALERT && (alert & 0xff) == SSL_AD_CLOSE_NOTIFY) {
        if (auto* w = static_cast<TlsWatch*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), watchIndex()));
            w && w->closeReceived)
            *w->closeReceived = true;
    }
}

// Called on every new TLS context (one per connection). A body without a length ends where the
// connection ends; over TLS only the close message tells such an end from a cut, which the HTTP
// library does not look at, so the fetch watches for it itself. OpenSSL's own check of the close
// message stays on as well.
CURLcode setUpTlsContext(CURL*, void* sslContext, void* store) {
    auto* ctx = static_cast<SSL_CTX*>(sslContext);
#ifdef SSL_OP_IGNORE_UNEXPECTED_EOF
    SSL_CTX_clear_options(ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
#endif
    SSL_CTX_set_ex_data(ctx, watchIndex(), new TlsWatch);
    SSL_CTX_set_info_callback(ctx, onTlsInfo);
    if (store)
        SSL_CTX_set1_cert_store(ctx, static_cast<X509_STORE*>(store));
    return CURLE_OK;
}

// Points the TLS connection of the current response at a fresh flag of the transfer's.
void watchTlsClose(Transfer& t) {
    t.tlsCloseReceived = std::make_shared<std::atomic<bool>>(false);
    SSL* const ssl = sslOf(t.curl);
    if (!ssl)
        return;
    if (auto* w = static_cast<TlsWatch*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), watchIndex())))
        w->closeReceived = t.tlsCloseReceived;
}

// A validator as a request header may carry it: one line, no control characters.
bool headerSafe(const QByteArray& value) {
    return std::none_of(value.begin(), value.end(), [](char ch) { return uchar(ch) < 0x20 || ch == 0x7f; });
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct StoreDeleter {
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
struct EasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

} // namespace

QString HostKeyOf(const QString& address) {
    const QUrl url(address);
    const bool secure = url.scheme().compare(QLatin1StringView("https"), Qt::CaseInsensitive) == 0;
    return url.host() + QLatin1Char(':') + QString::number(url.port(secure ? 443 : 80));
}

void InitNetwork() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {

// A body without a length over TLS whose connection ended without the close message.
bool endedByCutTls(CURL* c, const Transfer& t, long status) {
    const Response& r = t.response;
    if (t.multiplexed || status == 204 || !r.contentLengths.empty() || IsChunked(r) || *t.tlsCloseReceived)
        return false;
    const char* scheme = nullptr;
    curl_easy_getinfo(c, CURLINFO_SCHEME, &scheme);
    return scheme && qstricmp(scheme, "https") == 0;
}

// Resumes a transfer that due() or its own callback paused; the HTTP library may hand it the held bytes at
// once.
void resume(Transfer& t, Clock::time_point now) {
    t.lastByte = now;
    curl_easy_pause(t.curl, CURLPAUSE_CONT);
}

bool Transfer::due(Clock::time_point now, Wake& wake) {
    if (sink->cancelled()) {
        ending = Ending::Stopped;
        return true;
    }
    if (strayPending) {
        const bool stray = ConnectionPool::WaitForBytes(taken, std::chrono::microseconds(0));
        if (stray || now >= strayDeadline) {
            strayPending = false;
            strayChecked = true;
            if (stray) {
                strayBytes = true;
                pool->strayFound(taken);
                ConnectionPool::Drop(taken);
            }
            resume(*this, now);
        } else {
            wake.at = std::min(wake.at, strayDeadline);
            wake.socket = taken;
        }
    }
    if (held && now >= holdUntil) {
        held = false;
        resume(*this, now);
    } else if (held) {
        wake.at = std::min(wake.at, holdUntil);
    }
    if (!held && !strayPending && stallLimit.count() > 0 && now - lastByte > stallLimit) {
        ending = Ending::Stalled;
        return true;
    }
    return false;
}

void Transfer::ended(bool cut, int code) {
    result = CURLcode(code);
    if (cut && ending == Ending::Done)
        ending = Ending::Failed;
    giveBackConnection(*this, ending == Ending::Done ? result : CURLE_ABORTED_BY_CALLBACK);
}

// Where the reply that just ended sends the fetch next, when a fetch follows its redirects itself: nothing
// when it was not a redirect with a new address, or when the transfer failed or was refused. Nor when it
// came from a reused connection that held bytes no request asked for: it may be another request's answer,
// and the fetch ends as doubtful.
std::optional<QString> nextHop(const Transfer& t) {
    const long status = t.status();
    if (t.ending != Ending::Done || t.result != CURLE_OK || t.cut || !t.failure.isEmpty() ||
        !t.rejected.isEmpty() || t.sinkFailure || (t.strayBytes && t.reused) || !IsRedirect(status) ||
        status == 304 || t.response.location.isEmpty())
        return std::nullopt;
    return resolveAgainst(t.curl, t.response.location);
}

// The request's own headers and the extra ones for one hop.
std::unique_ptr<curl_slist, SlistDeleter> withExtraHeaders(const curl_slist* own,
                                                           const std::vector<QByteArray>& extra) {
    std::unique_ptr<curl_slist, SlistDeleter> list;
    const auto add = [&list](const char* line) {
        curl_slist* const head = curl_slist_append(list.get(), line);
        if (head && !list)
            list.reset(head);
        return head != nullptr;
    };
    for (const curl_slist* item = own; item; item = item->next)
        if (!add(item->data))
            return nullptr;
    for (const QByteArray& line : extra)
        if (!add(line.constData()))
            return nullptr;
    return list;
}

// Hands the cookie engine the file's cookies that the host of address may receive, but not those it was
// handed on an earlier hop: the servers of this fetch may have changed or removed them since. The engine
// then applies each cookie's domain, path and secure rules, and keeps the servers' cookies with them.
void offerCookies(CURL* c, const CookieFile& cookies, const QString& address, std::vector<bool>& offered) {
    if (cookies.lines.empty())
        return;
    for (const qsizetype line : cookies.candidatesFor(CookieHostOfAddress(address)))
        if (!offered[line]) {
            offered[line] = true;
            curl_easy_setopt(c, CURLOPT_COOKIELIST, cookies.lines[line].constData());
        }
}

// Runs the transfer on the loop of the job that fetches, which looks at its stop request and its stall
// clock every 100 ms in every phase, the host-name lookup included.
Task<void> run(Transfer& t) {
    TransferLoop* const loop = TransferLoop::current();
    const bool driven = co_await loop->drive(t);
    if (!driven)
        t.ending = Ending::Failed;
}

Detached fetchInto(const FetchRequest& request, FetchSink& sink, TransferLoop& loop, FetchResult& result,
                   std::atomic<bool>& done) {
    co_await loop.enter();
    try {
        result = co_await Fetch(request, sink);
    } catch (const std::bad_alloc&) {
        result.error = QStringLiteral("Out of memory");
    } catch (...) {
        result.error = QStringLiteral("Unexpected failure");
    }
    done = true;
}

} // namespace

FetchResult HttpGet(const FetchRequest& request, FetchSink& sink) {
    InitNetwork();
    FetchResult result;
    try {
        TransferLoop loop;
        std::atomic<bool> done{false};
        fetchInto(request, sink, loop, result, done);
        loop.runUntil(done);
    } catch (...) {
        result.error = QStringLiteral("Cannot create an HTTP client");
    }
    return result;
}

Task<FetchResult> Fetch(FetchRequest request, FetchSink& sink) {
    InitNetwork();
    FetchResult result;
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) {
        result.error = QStringLiteral("Cannot create an HTTP client");
        co_return result;
    }
    Transfer t;
    t.curl = curl.get();
    t.sink = &sink;
    t.decodeContent = request.decodeContent;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::unique_ptr<curl_slist, SlistDeleter> headers(curl_slist_append(nullptr, kAccept));
    const auto addHeader = [&headers](const char* name, const QByteArray& value) {
        if (value.isEmpty() || !headerSafe(value))
            return false;
        const QByteArray line = name + (": " + value);
        // Appending keeps the head of a list that has one.
        curl_slist* const list = curl_slist_append(headers.get(), line.constData());
        if (list && !headers)
            headers.reset(list);
        return list != nullptr;
    };
    t.conditional = addHeader("If-None-Match", request.ifChanged.etag);
    t.conditional = addHeader("If-Modified-Since", request.ifChanged.lastModified) || t.conditional;
    const Validators& of = request.resumeOf;
    if (request.resumeFrom > 0 && addHeader("If-Range", of.strongEtag() ? of.etag : of.lastModified)) {
        t.resumeFrom = request.resumeFrom;
        t.resumeOf = of;
        t.resumeTotal = request.resumeTotal;
    }
    const QByteArray range = QByteArray::number(t.resumeFrom) + '-';

    const QByteArray url = request.url.toUtf8();
    const bool secure = hasScheme(request.url, QLatin1StringView("https"));
    const QByteArray agent = request.userAgent.toUtf8();
    const QByteArray caFile = request.network.caFile.toLocal8Bit();
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // A lookup that is abandoned on a stop finishes on its own thread; nobody waits for it.
    curl_easy_setopt(c, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // With kept connections, a TLS connection offers HTTP/2 and transfers to one host wait for it to tell
    // whether they can share it; otherwise HTTP/1.1 and a connection per fetch.
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION,
                     long(request.connections ? CURL_HTTP_VERSION_2TLS : CURL_HTTP_VERSION_1_1));
    if (request.connections && secure)
        curl_easy_setopt(c, CURLOPT_PIPEWAIT, 1L);
    // libcurl sends custom headers on to whatever host a redirect names, and its cookie engine can only be
    // handed cookies before a transfer (the whole file costs far more than its size on every fetch); so a
    // fetch with extra headers or cookies follows its redirects itself and gives each hop the headers and
    // cookies of its own host.
    const SiteLogins* const logins = request.logins;
    const bool followsItself = logins && !logins->empty();
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, followsItself ? 0L : 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, request.maxRedirects);
    curl_easy_setopt(c, CURLOPT_COOKIEFILE, ""); // cookies live in this handle only
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    if (t.resumeFrom > 0)
        curl_easy_setopt(c, CURLOPT_RANGE, range.constData());
    // A continued body must be the server's own bytes, so it is asked for without content coding.
    if (request.decodeContent && t.resumeFrom == 0) {
        // The header asks for compressed bodies; the decoding is done here, where the end of the
        // compressed stream is checked.
        curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, kAcceptEncoding);
    }
    curl_easy_setopt(c, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    if (!agent.isEmpty())
        curl_easy_setopt(c, CURLOPT_USERAGENT, agent.constData());
    ApplyProxy(c, request.network.proxy, caFile);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_0));
    // The roots: the given CA file, else libcurl's built-in bundle (the system's roots; the folder that
    // libcurl names beside it holds the same certificates one by one).
    char* builtInBundle = nullptr;
    curl_easy_getinfo(c, CURLINFO_CAINFO, &builtInBundle);
    // Only an https address needs it: building the store costs as much as a few hundred small files. A
    // plain address that a redirect leads to https has libcurl load the same roots itself.
    const std::optional<FetchCaches::Trust> trust =
        request.caches && secure
            ? request.caches->trustFor(caFile.isEmpty() ? QByteArray(builtInBundle) : caFile)
            : std::nullopt;
    const std::unique_ptr<X509_STORE, StoreDeleter> storeRef(trust ? static_cast<X509_STORE*>(trust->store)
                                                                   : nullptr);
    // libcurl keeps the trust store it built in the multi handle, which lives on from one fetch to the
    // next; the trust of a fetch is its own (the store below is already built once per trust file).
    curl_easy_setopt(c, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, setUpTlsContext);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, trust ? trust->store : nullptr);
    if (trust) {
        curl_easy_setopt(c, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    } else if (!caFile.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    }
    // A run's pool keeps connections (and their TLS sessions) for the run's lines, all of which trust
    // the same roots; otherwise TLS sessions are kept per trust file in the caches the fetch is handed.
    if (CURLSH* pool = request.connections ? static_cast<CURLSH*>(request.connections->share()) : nullptr) {
        curl_easy_setopt(c, CURLOPT_SHARE, pool);
        t.pool = request.connections;
        t.strayWaitCap = std::chrono::milliseconds(request.network.strayWaitMs);
        t.strayWaitLeast = std::chrono::microseconds(request.network.strayWaitLeastUs);
        curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, ConnectionPool::CloseSocket);
        curl_easy_setopt(c, CURLOPT_CLOSESOCKETDATA, t.pool->closeData());
        curl_easy_setopt(c, CURLOPT_MAXLIFETIME_CONN, request.network.keptConnectionLifetimeSec);
        if (request.freshConnection || request.ownConnection)
            curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
        if (request.ownConnection) {
            curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
            t.ownConnection = true;
        }
    } else {
        // A connection of its own, closed at the end: none is taken from or left to another fetch.
        curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
        if (trust)
            curl_easy_setopt(c, CURLOPT_SHARE, trust->sessions);
    }
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, request.network.connectTimeoutSec);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, &t);
    curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, onConnected);
    curl_easy_setopt(c, CURLOPT_PREREQDATA, &t);
    // A limited run reads in small pieces, so that the limit spreads evenly over time and transfers.
    t.rate = request.rate && request.rate->limited() ? request.rate : nullptr;
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, t.rate ? kLimitedBufferSize : kBufferSize);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);

    t.stallLimit = std::chrono::seconds(request.network.stallTimeoutSec);
    QString hopFailure;
    if (!followsItself) {
        co_await run(t);
    } else {
        const Origin origin = OriginOfAddress(request.url);
        QString address = request.url;
        std::vector<bool> offered(logins->cookies.lines.size());
        std::unique_ptr<curl_slist, SlistDeleter> hopHeaders;
        for (long hops = 0;; ++hops) {
            offerCookies(c, logins->cookies, address, offered);
            // Once a redirect has led from https to plain http, headers that may be credentials stay behind.
            hopHeaders = withExtraHeaders(
                headers.get(), t.toPlainHttp ? std::vector<QByteArray>()
                                             : logins->headers.linesFor(OriginOfAddress(address), origin));
            if (!hopHeaders) {
                hopFailure = QStringLiteral("Out of memory");
                break;
            }
            curl_easy_setopt(c, CURLOPT_HTTPHEADER, hopHeaders.get());
            co_await run(t);
            const std::optional<QString> next = nextHop(t);
            if (!next)
                break;
            if (hops == request.maxRedirects) {
                hopFailure = QStringLiteral("Maximum (%1) redirects followed").arg(request.maxRedirects);
                break;
            }
            if (!hasScheme(*next, QLatin1StringView("http")) &&
                !hasScheme(*next, QLatin1StringView("https"))) {
                hopFailure =
                    QStringLiteral("A redirect to an address that is not http or https is not followed");
                break;
            }
            address = *next;
            curl_easy_setopt(c, CURLOPT_URL, address.toUtf8().constData()); // libcurl keeps its own copy
            t.beginRequest();
        }
    }
    const Ending ending = t.ending;
    const CURLcode rc = t.result;
    result.status = t.status();
    result.multiplexed = t.multiplexed;
    result.cut = t.cut || ending == Ending::Stopped;
    result.toPlainHttp = t.toPlainHttp;
    result.rangeRefused = t.rangeRefused;
    result.body = t.body;
    result.unconfirmed = std::move(t.tickets);
    const bool finalIsSuccess = IsSuccess(result.status);
    const QString statusLine = QString::fromLatin1(t.response.statusLine);
    if (!t.failure.isEmpty()) {
        result.error = t.failure;
    } else if (!hopFailure.isEmpty() && !result.cut) {
        result.error = hopFailure;
    } else if (t.strayBytes && t.reused && !result.cut) {
        result.error = QStringLiteral("The server sent bytes that no request asked for on a kept connection");
        result.doubtfulConnection = true;
        result.transient = true;
    } else if (result.cut) {
        result.error = QStringLiteral("Transfer stopped");
    } else if (ending == Ending::Stalled) {
        result.error = QStringLiteral("No data received for %1 seconds").arg(request.network.stallTimeoutSec);
        result.transient = true;
    } else if (ending == Ending::Failed) {
        result.error = QStringLiteral("The HTTP client failed");
    } else if (!t.rejected.isEmpty()) {
        result.error = t.rejected;
    } else if (t.sinkFailure) {
        result.error = sink.writeError();
    } else if (t.decoder && !t.decoder->error().isEmpty()) {
        result.error = t.decoder->error();
    } else if (t.notModified && rc == CURLE_OK) {
        result.ok = true;
        result.notModified = true;
    } else if (t.httpFailure || (rc == CURLE_OK && result.status != 0 && !finalIsSuccess)) {
        result.error = statusLine;
        if (IsRedirect(result.status) && t.response.location.isEmpty())
            result.error += QStringLiteral(
                ": the redirect names no new address (its Location header is missing or empty)");
        result.transient = TransientStatus(result.status);
        result.retryAfterSec = RetryAfterSeconds(t.response.retryAfter);
    } else if (rc != CURLE_OK) {
        const FetchError failed = TransferError(rc, t.socketError, t.response.complete, errorBuffer);
        result.error = failed.text;
        result.transient = failed.transient;
        // A server may close a kept connection at any time; a request that crossed its close gets nothing.
        result.staleConnection =
            t.reused && !t.answerBegun &&
            (rc == CURLE_RECV_ERROR || rc == CURLE_SEND_ERROR || rc == CURLE_GOT_NOTHING);
    } else if (!t.response.complete || !t.decoder) {
        result.error = QStringLiteral("The connection closed before the end of the reply's headers");
    } else if (endedByCutTls(c, t, result.status)) {
        result.error =
            QStringLiteral("The TLS connection ended without its close message: the body may be cut");
        result.transient = true;
    } else if (!t.decoder->finish()) {
        result.error = t.decoder->error();
    } else {
        result.ok = true;
    }
    if (!result.ok && !result.cut)
        if (const QString why = ProxyFailure(c, int(rc), request.network.proxy); !why.isEmpty())
            result.error = why;
    result.error = MaskProxySecret(result.error, request.network.proxy);
    co_return result;
}

} // namespace ornivex::engine
