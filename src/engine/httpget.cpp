#include "engine/httpget.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace ornivex::engine {

namespace {

constexpr const char* kAccept = "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
constexpr const char* kAcceptEncoding = "deflate, gzip, identity";
constexpr long kBufferSize = 256 * 1024;

struct Transfer {
    CURL* curl = nullptr;
    FetchSink* sink = nullptr;
    long status = 0;
    QByteArray statusLine;
    QByteArray transferEncoding;
    QByteArray location;
    bool httpFailure = false;
    bool sinkFailure = false;
    bool cut = false;
};

bool isSuccess(long status) {
    return status >= 200 && status < 300;
}
bool isRedirect(long status) {
    return status >= 300 && status < 400;
}

bool startsWithNoCase(const QByteArray& line, const char* prefix) {
    return line.size() >= qsizetype(qstrlen(prefix)) &&
           qstrnicmp(line.constData(), prefix, qstrlen(prefix)) == 0;
}

QByteArray headerValue(const QByteArray& line) {
    return line.mid(line.indexOf(':') + 1).trimmed();
}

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
    const QByteArray line = QByteArray(data, qsizetype(bytes)).trimmed();
    if (line.startsWith("HTTP/")) { // a new response: a redirect hop or the final one
        t->statusLine = line;
        const qsizetype sp = line.indexOf(' ');
        t->status = sp > 0 ? line.mid(sp + 1, 3).toLong() : 0;
        t->transferEncoding.clear();
        t->location.clear();
    } else if (startsWithNoCase(line, "transfer-encoding:")) {
        t->transferEncoding = headerValue(line);
    } else if (startsWithNoCase(line, "location:")) {
        t->location = headerValue(line);
    } else if (line.isEmpty() && isRedirect(t->status) && !t->location.isEmpty()) {
        t->sink->redirected(resolveAgainst(t->curl, t->location));
    }
    return bytes;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (isRedirect(t->status)) // the body of a redirect is not the file
        return bytes;
    if (!isSuccess(t->status)) {
        t->httpFailure = true;
        return 0;
    }
    if (!t->sink->write(data, bytes)) {
        t->sinkFailure = true;
        return 0;
    }
    return bytes;
}

int onProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (!t->sink->progress(dlnow, dltotal, t->transferEncoding)) {
        t->cut = true;
        return 1;
    }
    return 0;
}

// TLS sessions, shared by every fetch of the process: a fetch to a host that an earlier fetch has
// talked to resumes its session and skips most of the handshake, which with one connection per line
// is most of the cost of a small file. This is a cache, not a connection: each fetch still connects
// on its own and closes at its end.
CURLSH* sessionShare() {
    static std::mutex locks[CURL_LOCK_DATA_LAST];
    static CURLSH* share = [] {
        CURLSH* s = curl_share_init();
        if (!s)
            return s;
        curl_share_setopt(
            s, CURLSHOPT_LOCKFUNC,
            +[](CURL*, curl_lock_data data, curl_lock_access, void*) { locks[data].lock(); });
        curl_share_setopt(
            s, CURLSHOPT_UNLOCKFUNC, +[](CURL*, curl_lock_data data, void*) { locks[data].unlock(); });
        curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        return s;
    }();
    return share;
}

// The transfer engine of one thread, kept for the thread's life. libcurl keeps the certificate store
// it built from the CA bundle in the multi handle that drives a transfer; with a fresh one per fetch
// (what curl_easy_perform does) every HTTPS fetch would parse the whole bundle again, some 30 ms of
// CPU each. Its connection cache is never used: every handle forbids reuse and asks for a fresh
// connection.
class ThreadMulti {
public:
    ThreadMulti() : m_multi(curl_multi_init()) {}
    ~ThreadMulti() {
        if (m_multi)
            curl_multi_cleanup(m_multi);
    }
    ThreadMulti(const ThreadMulti&) = delete;
    ThreadMulti& operator=(const ThreadMulti&) = delete;

    static CURLM* get() {
        thread_local ThreadMulti instance;
        return instance.m_multi;
    }

private:
    CURLM* m_multi;
};

// curl_easy_perform on this thread's multi handle.
CURLcode perform(CURL* curl, char* errorBuffer) {
    CURLM* multi = ThreadMulti::get();
    if (!multi || curl_multi_add_handle(multi, curl) != CURLM_OK)
        return curl_easy_perform(curl);
    CURLcode rc = CURLE_OK;
    for (bool done = false; !done;) {
        int running = 0;
        const CURLMcode mc = curl_multi_perform(multi, &running);
        if (mc != CURLM_OK) {
            qstrncpy(errorBuffer, curl_multi_strerror(mc), CURL_ERROR_SIZE);
            rc = CURLE_RECV_ERROR;
            break;
        }
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == curl) {
                rc = msg->data.result;
                done = true;
            }
        }
        if (!done && running == 0) { // cannot happen; never spin
            rc = CURLE_RECV_ERROR;
            break;
        }
        if (!done)
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    curl_multi_remove_handle(multi, curl);
    return rc;
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct EasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

} // namespace

void InitNetwork() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

FetchResult HttpGet(const FetchRequest& request, FetchSink& sink) {
    InitNetwork();
    FetchResult result;
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) {
        result.error = QStringLiteral("Cannot create an HTTP client");
        return result;
    }
    Transfer t;
    t.curl = curl.get();
    t.sink = &sink;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::unique_ptr<curl_slist, SlistDeleter> headers(curl_slist_append(nullptr, kAccept));

    const QByteArray url = request.url.toUtf8();
    const QByteArray agent = request.userAgent.toUtf8();
    const QByteArray caFile = request.network.caFile.toLocal8Bit();
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    if (CURLSH* share = sessionShare())
        curl_easy_setopt(c, CURLOPT_SHARE, share);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, request.maxRedirects);
    curl_easy_setopt(c, CURLOPT_COOKIEFILE, ""); // cookies live in this handle only
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, kAcceptEncoding);
    if (!agent.isEmpty())
        curl_easy_setopt(c, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(c, CURLOPT_PROXY, ""); // no proxy, whatever the environment says
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_0));
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    // libcurl caches the store built from a CA file only when no CA folder is configured, and this
    // system's libcurl names one by default (the same roots, one file each) beside its bundle. With a
    // bundle in use the folder adds nothing, so it is left out and the store is built once per thread.
    char* bundle = nullptr;
    if (!caFile.isEmpty() ||
        (curl_easy_getinfo(c, CURLINFO_CAINFO, &bundle) == CURLE_OK && bundle && *bundle))
        curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, request.network.connectTimeoutSec);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, request.network.stallTimeoutSec);
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, kBufferSize);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);

    const CURLcode rc = perform(c, errorBuffer);
    result.cut = t.cut;
    if (t.httpFailure || (rc == CURLE_OK && !isSuccess(t.status))) {
        result.error = QString::fromLatin1(t.statusLine);
    } else if (t.sinkFailure) {
        result.error = sink.writeError();
    } else if (rc != CURLE_OK) {
        result.error = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc));
        if (t.cut)
            result.error = QStringLiteral("Transfer stopped");
    } else {
        result.ok = true;
    }
    return result;
}

} // namespace ornivex::engine
