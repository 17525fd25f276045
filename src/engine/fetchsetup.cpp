#include "engine/connectionpool.h"
#include "engine/cookiefile.h"
#include "engine/fetchcaches.h"
#include "engine/fetchtransfer.h"
#include "engine/ratelimit.h"
#include "engine/sitelogins.h"

#include <algorithm>

namespace ornivex::engine {

namespace {

constexpr const char* kAccept = "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
constexpr const char* kAcceptEncoding = "deflate, gzip, identity";
constexpr long kBufferSize = 256 * 1024;
constexpr long kLimitedBufferSize = 16 * 1024;

// A validator as a request header may carry it: one line, no control characters.
bool headerSafe(const QByteArray& value) {
    return std::none_of(value.begin(), value.end(), [](char ch) { return uchar(ch) < 0x20 || ch == 0x7f; });
}

} // namespace

bool SetUpFetch(const FetchRequest& request, Transfer& t, FetchHandle& handle) {
    handle.curl.reset(curl_easy_init());
    if (!handle.curl)
        return false;
    t.curl = handle.curl.get();
    // A question about the file takes its bytes as sent: there is no body to decode.
    t.head = request.probe == FetchRequest::Probe::Head;
    t.firstByte = request.probe == FetchRequest::Probe::FirstByte && request.resumeFrom == 0;
    t.wholeAsRange =
        request.wholeAsRange && request.probe == FetchRequest::Probe::None && request.resumeFrom == 0;
    // A range is of the bytes as stored: a file asked for as one is not asked for compressed either.
    t.decodeContent = request.decodeContent && request.probe == FetchRequest::Probe::None && !t.wholeAsRange;
    char* const errorBuffer = handle.errorBuffer;
    std::unique_ptr<curl_slist, SlistDeleter>& headers = handle.headers;
    headers.reset(curl_slist_append(nullptr, kAccept));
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
    CURL* c = t.curl;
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
    // cookies of its own host. So does a fetch over kept connections: libcurl, following a redirect itself,
    // drops whatever came behind the redirect's body without a word, where a transfer of its own closes the
    // connection on such bytes, and each hop's connection is judged as the last one's is.
    const SiteLogins* const logins = request.logins;
    const bool followsItself = (logins && !logins->empty()) || request.connections;
    handle.followsItself = followsItself;
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, followsItself ? 0L : 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, request.maxRedirects);
    curl_easy_setopt(c, CURLOPT_COOKIEFILE, ""); // cookies live in this handle only
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    if (t.resumeFrom > 0)
        curl_easy_setopt(c, CURLOPT_RANGE, range.constData());
    if (t.head)
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    if (t.firstByte)
        curl_easy_setopt(c, CURLOPT_RANGE, "0-0");
    if (t.wholeAsRange)
        curl_easy_setopt(c, CURLOPT_RANGE, "0-");
    // A continued body must be the server's own bytes, so it is asked for without content coding; so is
    // a question about the file, whose length is then the file's own.
    if (t.decodeContent && t.resumeFrom == 0) {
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
    handle.store.reset(trust ? static_cast<X509_STORE*>(trust->store) : nullptr);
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
    return true;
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

} // namespace ornivex::engine
