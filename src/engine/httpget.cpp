#include "engine/httpget.h"

#include <curl/curl.h>
#include <map>
#include <memory>
#include <mutex>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <optional>
#include <sys/stat.h>
#include <tuple>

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

// The trust of one CA file, built once for the whole process. libcurl would build an X509 store out
// of the file for every connection (OpenSSL 3 takes some 30 ms of CPU for the system bundle), so the
// store is built here once and handed to each connection. TLS sessions are kept per CA file too: a
// fetch to a host that an earlier fetch has talked to resumes its session and skips most of the
// handshake, which with one connection per line is most of the cost of a small file. Both are
// caches, not connections: each fetch still connects on its own and closes at its end.
struct Trust {
    X509_STORE* store = nullptr; // a reference of its own; X509_STORE_free() when done
    CURLSH* sessions = nullptr;
};

bool backendIsOpenSsl() {
    static const bool openSsl = [] {
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        return info && info->ssl_version && qstrncmp(info->ssl_version, "OpenSSL/3", 9) == 0;
    }();
    return openSsl;
}

CURLSH* newSessionShare() {
    static std::mutex lock;
    CURLSH* s = curl_share_init();
    if (!s)
        return s;
    curl_share_setopt(
        s, CURLSHOPT_LOCKFUNC, +[](CURL*, curl_lock_data, curl_lock_access, void*) { lock.lock(); });
    curl_share_setopt(
        s, CURLSHOPT_UNLOCKFUNC, +[](CURL*, curl_lock_data, void*) { lock.unlock(); });
    curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    return s;
}

// Nothing when the file cannot be read or libcurl does not run on OpenSSL 3; libcurl then loads the
// file itself, as it always does, and reports what is wrong with it.
std::optional<Trust> trustFor(const QByteArray& caFile) {
    if (caFile.isEmpty() || !backendIsOpenSsl())
        return std::nullopt;
    struct stat st {};
    if (::stat(caFile.constData(), &st) != 0)
        return std::nullopt;
    // A changed file (the system's roots updated) gets a store and a session cache of its own.
    struct Key {
        QByteArray path;
        qint64 size, mtimeSec, mtimeNsec;
        bool operator<(const Key& o) const {
            return std::tie(path, size, mtimeSec, mtimeNsec) <
                   std::tie(o.path, o.size, o.mtimeSec, o.mtimeNsec);
        }
    };
    // Kept for the life of the process and freed at its normal end.
    struct Cache : std::map<Key, Trust> {
        ~Cache() {
            for (auto& [key, trust] : *this) {
                curl_share_cleanup(trust.sessions);
                X509_STORE_free(trust.store);
            }
        }
    };
    static std::mutex mutex;
    static Cache cache;
    const Key key{caFile, qint64(st.st_size), qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec)};
    std::lock_guard guard(mutex);
    auto it = cache.find(key);
    if (it == cache.end()) {
        Trust trust;
        trust.store = X509_STORE_new();
        if (!trust.store || X509_STORE_load_file(trust.store, caFile.constData()) != 1 ||
            !(trust.sessions = newSessionShare())) {
            X509_STORE_free(trust.store);
            ERR_clear_error();
            return std::nullopt;
        }
        // What libcurl sets on a store of its own.
        X509_STORE_set_flags(trust.store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
        it = cache.emplace(key, trust).first;
    }
    X509_STORE_up_ref(it->second.store);
    return it->second;
}

CURLcode useTrustStore(CURL*, void* sslContext, void* store) {
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(sslContext), static_cast<X509_STORE*>(store));
    return CURLE_OK;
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
    if (request.decodeContent)
        curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, kAcceptEncoding);
    if (!agent.isEmpty())
        curl_easy_setopt(c, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(c, CURLOPT_PROXY, ""); // no proxy, whatever the environment says
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_0));
    // The roots: the given CA file, else libcurl's built-in bundle (the system's roots; the folder that
    // libcurl names beside it holds the same certificates one by one).
    char* builtInBundle = nullptr;
    curl_easy_getinfo(c, CURLINFO_CAINFO, &builtInBundle);
    const std::optional<Trust> trust = trustFor(caFile.isEmpty() ? QByteArray(builtInBundle) : caFile);
    const std::unique_ptr<X509_STORE, StoreDeleter> storeRef(trust ? trust->store : nullptr);
    if (trust && curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, useTrustStore) == CURLE_OK) {
        curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, trust->store);
        curl_easy_setopt(c, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
        curl_easy_setopt(c, CURLOPT_SHARE, trust->sessions);
    } else if (!caFile.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    }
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
