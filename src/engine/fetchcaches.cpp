#include "engine/fetchcaches.h"

#include "engine/curlshare.h"

#include <curl/curl.h>
#include <map>
#include <mutex>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/stat.h>
#include <tuple>
#include <vector>

namespace ornivex::engine {

namespace {

// libcurl would build an X509 store out of the CA file for every connection (OpenSSL 3 takes some
// 30 ms of CPU for the system bundle), so the store is built once and handed to each connection. TLS
// sessions are kept per CA file too: a fetch to a host that an earlier fetch has talked to resumes its
// session and skips most of the handshake, which with one connection per line is most of the cost of a
// small file. Both are caches, not connections: each fetch still connects on its own.
struct KeptTrust {
    X509_STORE* store = nullptr;
    std::unique_ptr<CurlShare> sessions;
};

// A changed file (the system's roots updated) gets a store and a session cache of its own.
struct Key {
    QByteArray path;
    qint64 size, mtimeSec, mtimeNsec;
    bool operator<(const Key& o) const {
        return std::tie(path, size, mtimeSec, mtimeNsec) < std::tie(o.path, o.size, o.mtimeSec, o.mtimeNsec);
    }
};

bool backendIsOpenSsl() {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info && info->ssl_version && qstrncmp(info->ssl_version, "OpenSSL/3", 9) == 0;
}

} // namespace

struct FetchCaches::Impl {
    const bool openSsl = backendIsOpenSsl();
    std::mutex trustLock;
    std::map<Key, KeptTrust> trust;
    std::mutex bufferLock;
    std::vector<std::vector<char>> idleBuffers;

    ~Impl() {
        for (auto& [key, t] : trust)
            X509_STORE_free(t.store);
    }
};

FetchCaches::FetchCaches() : m_impl(std::make_unique<Impl>()) {
}

FetchCaches::~FetchCaches() = default;

std::optional<FetchCaches::Trust> FetchCaches::trustFor(const QByteArray& caFile) const {
    if (caFile.isEmpty() || !m_impl->openSsl)
        return std::nullopt;
    struct stat st {};
    if (::stat(caFile.constData(), &st) != 0)
        return std::nullopt;
    const Key key{caFile, qint64(st.st_size), qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec)};
    std::lock_guard guard(m_impl->trustLock);
    auto it = m_impl->trust.find(key);
    if (it == m_impl->trust.end()) {
        KeptTrust trust;
        trust.store = X509_STORE_new();
        if (trust.store && X509_STORE_load_file(trust.store, caFile.constData()) == 1)
            trust.sessions = std::make_unique<CurlShare>(
                std::initializer_list<curl_lock_data>{CURL_LOCK_DATA_SSL_SESSION});
        if (!trust.sessions || !trust.sessions->handle()) {
            X509_STORE_free(trust.store);
            ERR_clear_error();
            return std::nullopt;
        }
        // What libcurl sets on a store of its own.
        X509_STORE_set_flags(trust.store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
        it = m_impl->trust.emplace(key, std::move(trust)).first;
    }
    X509_STORE_up_ref(it->second.store);
    return Trust{it->second.store, it->second.sessions->handle()};
}

void FetchCaches::dropIdle() const {
    std::lock_guard guard(m_impl->bufferLock);
    m_impl->idleBuffers.clear();
}

std::vector<char> FetchCaches::takeBuffer() const {
    std::lock_guard guard(m_impl->bufferLock);
    if (m_impl->idleBuffers.empty())
        return {};
    std::vector<char> buffer = std::move(m_impl->idleBuffers.back());
    m_impl->idleBuffers.pop_back();
    return buffer;
}

void FetchCaches::giveBack(std::vector<char> buffer) const {
    buffer.clear();
    std::lock_guard guard(m_impl->bufferLock);
    try {
        m_impl->idleBuffers.push_back(std::move(buffer));
    } catch (...) {
        // Not kept: the next file makes a new one.
    }
}

} // namespace ornivex::engine
