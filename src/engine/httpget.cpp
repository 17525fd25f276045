#include "engine/httpget.h"

#include "engine/fetcherrors.h"
#include "engine/fetchtransfer.h"
#include "engine/sitelogins.h"

#include <QUrl>
#include <atomic>
#include <mutex>

namespace ornivex::engine {

namespace {

// How often the fetch looks at its stop request and its stall clock when nothing arrives.
constexpr int kPollMs = 100;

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

QString HostKeyOf(const QString& address) {
    const QUrl url(address);
    const bool secure = url.scheme().compare(QLatin1StringView("https"), Qt::CaseInsensitive) == 0;
    return url.host() + QLatin1Char(':') + QString::number(url.port(secure ? 443 : 80));
}

void InitNetwork() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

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
    Transfer t;
    t.sink = &sink;
    FetchHandle handle;
    if (!SetUpFetch(request, t, handle)) {
        result.error = QStringLiteral("Cannot create an HTTP client");
        co_return result;
    }
    CURL* const c = t.curl;
    // A fetch over kept connections follows its redirects itself, with or without logins.
    static const SiteLogins noLogins;
    const SiteLogins* const logins = request.logins ? request.logins : &noLogins;

    t.stallLimit = std::chrono::seconds(request.network.stallTimeoutSec);
    QString hopFailure;
    if (!handle.followsItself) {
        co_await run(t);
    } else {
        const Origin origin = OriginOfAddress(request.url);
        QString address = request.url;
        std::vector<bool> offered(logins->cookies.lines.size());
        std::unique_ptr<curl_slist, SlistDeleter> hopHeaders;
        for (long hops = 0;; ++hops) {
            offerCookies(c, logins->cookies, address, offered);
            // Once a redirect has led from https to plain http, headers that may be credentials stay behind.
            hopHeaders =
                withExtraHeaders(handle.headers.get(),
                                 t.toPlainHttp ? std::vector<QByteArray>()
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
        const FetchError failed = TransferError(rc, t.socketError, t.response.complete, handle.errorBuffer);
        result.error = failed.text;
        result.transient = failed.transient;
        // A server may close a kept connection at any time; a request that crossed its close gets nothing.
        result.staleConnection =
            t.reused && !t.answerBegun &&
            (rc == CURLE_RECV_ERROR || rc == CURLE_SEND_ERROR || rc == CURLE_GOT_NOTHING);
    } else if (!t.response.complete || !t.decoder) {
        result.error = QStringLiteral("The connection closed before the end of the reply's headers");
    } else if (t.head) {
        result.ok = true; // no body came, and none was to come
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
