#include "engine/connectionpool.h"

#include <curl/curl.h>
#include <mutex>

namespace ornivex::engine {

struct ConnectionPool::Impl {
    CURLSH* share = nullptr;
    // One lock per kind of shared data, as libcurl asks for each kind separately.
    std::mutex locks[CURL_LOCK_DATA_LAST];
};

ConnectionPool::ConnectionPool() : m_impl(std::make_unique<Impl>()) {
    CURLSH* s = curl_share_init();
    if (!s)
        return;
    curl_share_setopt(
        s, CURLSHOPT_LOCKFUNC, +[](CURL*, curl_lock_data data, curl_lock_access, void* user) {
            static_cast<Impl*>(user)->locks[data].lock();
        });
    curl_share_setopt(
        s, CURLSHOPT_UNLOCKFUNC,
        +[](CURL*, curl_lock_data data, void* user) { static_cast<Impl*>(user)->locks[data].unlock(); });
    curl_share_setopt(s, CURLSHOPT_USERDATA, m_impl.get());
    curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    m_impl->share = s;
}

ConnectionPool::~ConnectionPool() {
    if (m_impl->share)
        curl_share_cleanup(m_impl->share);
}

void* ConnectionPool::share() const {
    return m_impl->share;
}

} // namespace ornivex::engine
