#include "engine/connectionpool.h"
#include "engine/fetchtransfer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ornivex::engine {

namespace {

using Clock = std::chrono::steady_clock;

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

// How long a whole answer that came without a redirect took to begin, for the wait of the next reply
// on its connection.
void noteAnswerTime(const Transfer& t) {
    long redirects = 0;
    curl_easy_getinfo(t.curl, CURLINFO_REDIRECT_COUNT, &redirects);
    if (redirects == 0)
        t.pool->noteAnswerTime(t.taken, answerLatency(t.curl));
}

// After the reply (whole: read to its end): a kept connection with bytes nobody asked for is dropped, and
// a reply read from a reused one is doubtful, since it may have been those bytes. A connection the HTTP
// library closed although the reply kept it open had such bytes in the same read as the reply. A reply
// read whole from a reused connection still waits for that connection's verdict (its ticket).
void giveBackConnection(Transfer& t, bool whole) {
    if (!t.pool || t.taken == CURL_SOCKET_BAD)
        return;
    curl_socket_t now = CURL_SOCKET_BAD;
    curl_easy_getinfo(t.curl, CURLINFO_ACTIVESOCKET, &now);
    const bool kept = now == t.taken;
    if (kept && whole && !t.strayBytes)
        noteAnswerTime(t);
    if (!kept && !t.ownConnection && whole && keepsConnection(t.response)) {
        t.strayBytes = true;
        t.pool->strayFound(t.taken);
    }
    if (t.reused && whole && !t.strayBytes)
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

// Resumes a transfer that due() or its own callback paused; the HTTP library may hand it the held bytes at
// once.
void resume(Transfer& t, Clock::time_point now) {
    t.lastByte = now;
    curl_easy_pause(t.curl, CURLPAUSE_CONT);
}

} // namespace

// Whether the reply left its connection open for another request, as HTTP/1.1 does unless told.
bool keepsConnection(const Response& r) {
    return r.statusLine.startsWith("HTTP/1.1") && !r.connectionClose &&
           (!r.contentLengths.empty() || IsChunked(r));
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

// The stall clock starts when the connection stands, so a slow connect counts against the connect
// time-out only. A kept connection that was taken for this request must not hold bytes already: they
// would be read as the answer.
int onConnected(void* user, char* peerAddress, char* localAddress, int peerPort, int localPort) {
    auto* t = static_cast<Transfer*>(user);
    // The HTTP library sends a request once more itself, on a new connection, when the reused one it went
    // out on died before an answer: the connection taken for the first try goes back to the pool now, or
    // the pool would count it held for good and keep its socket open to the run's end.
    giveBackConnection(*t, t->response.complete);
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

// A body without a length over TLS whose connection ended without the close message.
bool endedByCutTls(CURL* c, const Transfer& t, long status) {
    const Response& r = t.response;
    if (t.multiplexed || status == 204 || !r.contentLengths.empty() || IsChunked(r) || *t.tlsCloseReceived)
        return false;
    const char* scheme = nullptr;
    curl_easy_getinfo(c, CURLINFO_SCHEME, &scheme);
    return scheme && qstricmp(scheme, "https") == 0;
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
    giveBackConnection(*this, ending == Ending::Done && result == CURLE_OK);
}

} // namespace ornivex::engine
