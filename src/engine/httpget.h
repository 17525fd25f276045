#pragma once

#include "engine/proxysettings.h"
#include "engine/task.h"
#include "engine/validators.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace ornivex::engine {

// Connection settings shared by every fetch of the program. Tests shorten the time-outs and pass
// their own CA file; the program leaves caFile empty and uses the system's trust store.
struct NetworkSettings {
    QString caFile;
    long connectTimeoutSec = 30;
    long stallTimeoutSec = 60; // a transfer that receives no byte for this long fails
    long retryBaseMs = 1000;   // the first wait before a retry; each further one doubles
    // How long the end of a reply on a reused kept connection waits for bytes behind it. A server that
    // sent an answer nobody asked for has the real answer right behind it, about as long after it as the
    // server takes to answer; without the wait the gap is too short to be seen and the wrong one would be
    // taken as the line's body. The wait is twice the server's time to answer on that connection (its
    // last answer's time less the round trip) plus strayWaitLeastUs, at most strayWaitMs.
    int strayWaitMs = 2;
    int strayWaitLeastUs = 100;
    // With kept connections: how long a connection must have been quiet before "nothing unread" confirms
    // the replies it carried (twice its slowest answer, when that is longer). The end of a run waits for
    // it once where such replies wait.
    int confirmQuietMs = 250;
    // With kept connections: a connection is not reused once it is this old, so that a busy one, which
    // never goes quiet, still gets its verdict (when it closes) and its lines are not held to the run's end.
    long keptConnectionLifetimeSec = 60;
    ProxySettings proxy; // none unless the user chose one
};

class ConnectionPool;
struct ReplyTicket;
class FetchCaches;
class RateLimit;
struct SiteLogins;

struct FetchRequest {
    QString url;
    QString userAgent; // sent only when not empty
    long maxRedirects = 8;
    bool decodeContent = true; // ask for gzip and deflate and decode them; off: the body as sent
    NetworkSettings network;
    // Connections kept open between the fetches of a run (a fetch over them follows its redirects itself,
    // so that each hop's connection is judged); null: this fetch opens and closes its own.
    const ConnectionPool* connections = nullptr;
    // With connections: open a new one for this fetch (it is kept for later fetches all the same).
    bool freshConnection = false;
    // With connections: open a new one for this fetch and close it at its end.
    bool ownConnection = false;
    // What fetches keep between them to go faster (see FetchCaches); null: this fetch builds its own.
    const FetchCaches* caches = nullptr;
    // The run's speed limit, shared with its other fetches; null: none.
    RateLimit* rate = nullptr;
    // Asks only for a body newer than the one these describe (If-None-Match, If-Modified-Since); a 304
    // then ends the fetch as notModified.
    Validators ifChanged;
    // Asks for the body from this byte on (Range), only while it is still the version these describe
    // (If-Range). A 206 that goes on exactly there, names that version and runs to the end of a file of
    // resumeTotal bytes (when known, else -1) is taken; a 200 is the whole body from the start.
    qint64 resumeFrom = 0;
    Validators resumeOf;
    qint64 resumeTotal = -1;
    // Cookies offered where their domain, path and secure rules allow, and extra headers sent only to the
    // hosts they name (a fetch with either follows its redirects itself and gives each hop only the
    // cookies and headers of its own host); null: none.
    const SiteLogins* logins = nullptr;
    // Asks about the file rather than for it: Head sends HEAD, and no body comes; FirstByte asks for its
    // first byte alone (Range: bytes=0-0), where a 206 that starts there is the answer and its
    // Content-Range tells the file's length. Neither asks for a compressed body, and neither goes with
    // resumeFrom.
    enum class Probe { None, Head, FirstByte };
    Probe probe = Probe::None;
    // Asks for the whole file as a range from its first byte (Range: bytes=0-), as the server stores it:
    // a 206 that covers the whole file tells that the server takes ranges even where it does not say so;
    // a 200 is the whole file as usual. Not with resumeFrom or a probe.
    bool wholeAsRange = false;
};

// Where the final reply's body goes in the file, and what the server says of its version.
struct BodyStart {
    qint64 offset = 0; // 0, or the byte where a continued body goes on
    qint64 total = -1; // the length of the whole file, as sent, when the reply announced it
    Validators validators;
    bool asSent = true;            // the body is stored as the server sent it (no content coding undone)
    QByteArray contentDisposition; // as sent, empty when none
    QString address;               // the reply came from, after redirects
    QByteArray contentType;        // as sent, empty when none
    bool ranges = false;           // the server takes byte ranges: Accept-Ranges: bytes, or a 206 to one
};

// Receives what one GET produces. Called on the fetching thread.
class FetchSink {
public:
    virtual ~FetchSink() = default;
    // A piece of the decoded body of the final response. Return false to fail the fetch with
    // writeError() as its message.
    virtual bool write(const char* data, size_t size) = 0;
    virtual QString writeError() const { return {}; }
    // The final reply's body is about to begin. Return false to fail the fetch with writeError().
    virtual bool begin(const BodyStart& start) {
        Q_UNUSED(start);
        return true;
    }
    // A redirect response arrived; newAddress is absolute.
    virtual void redirected(const QString& newAddress) { Q_UNUSED(newAddress); }
    // Bytes of the current response so far, its announced length (<= 0 if none) and its
    // Transfer-Encoding. Return false to cut the transfer.
    virtual bool progress(qint64 received, qint64 announced, const QByteArray& transferEncoding) {
        Q_UNUSED(received);
        Q_UNUSED(announced);
        Q_UNUSED(transferEncoding);
        return true;
    }
    // Polled several times a second in every phase of the fetch, the host-name lookup included;
    // true ends the fetch as stopped.
    virtual bool cancelled() const { return false; }
};

struct FetchResult {
    bool ok = false;
    bool cut = false; // progress() or cancelled() asked to stop
    long status = 0;  // the final response's status code as the HTTP library parsed it
    QString error;    // the status line as sent for an HTTP failure, else the reason
    // A failure that may pass when tried again: no connection, a reset or cut connection, a time-out,
    // a 5xx, 408 or 429 status. Never a failure of the sink.
    bool transient = false;
    qint64 retryAfterSec = -1; // the failed response's Retry-After in seconds, when it gave one
    // A kept connection held bytes that no request had asked for, so the reply read from it may not be
    // the answer to this request: the fetch failed and should be made again on a new connection.
    bool doubtfulConnection = false;
    // The request went out on a reused connection that the server had closed, and nothing of an answer
    // came: it should be sent once more on a new connection, which is no retry.
    bool staleConnection = false;
    // With connections: the replies of the fetch that were read from reused HTTP/1.1 connections, each
    // the answer to this request only once its connection is confirmed (see ReplyTicket).
    std::vector<std::shared_ptr<const ReplyTicket>> unconfirmed;
    bool toPlainHttp = false; // a redirect led from https to http
    bool multiplexed = false; // the reply came over a connection that carries many at once (HTTP/2)
    bool notModified = false; // a 304 to a request with ifChanged: ok, and no body came
    // A request with resumeFrom whose answer could not continue the body (another range, another
    // version, 416): failed, and should be asked again from the start.
    bool rangeRefused = false;
    BodyStart body; // of the final reply, when its body began
};

// One GET over HTTP/1.1 (with kept connections, HTTP/2 when the server offers it) on a fresh client: no
// connection or cookie carries over from another call. Only http and https are fetched or followed on
// redirect; certificates are verified. A reply that cannot be whole is a failure: a cut body (also a TLS
// stream cut without its close message), a compressed stream without its end, headers that never ended,
// conflicting lengths, a part of the file (206) where the whole was asked for. co_await from a job on a loop
// (TransferLoop), which drives the transfer; the sink is called on that loop's thread.
Task<FetchResult> Fetch(FetchRequest request, FetchSink& sink);

// The same fetch on a loop of its own, driven by the calling thread until it ends (a page of links, a
// test): for callers that have no run.
FetchResult HttpGet(const FetchRequest& request, FetchSink& sink);

// "host:port" of an address, the key under which a run counts and keeps the connections to a host.
QString HostKeyOf(const QString& address);

// Initialises the HTTP library once per process; HttpGet calls it too.
void InitNetwork();

} // namespace ornivex::engine
