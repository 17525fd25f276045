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

    const CURLcode rc = curl_easy_perform(c);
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
