/*
 * Builds a libcurl share handle whose lock callbacks pick a mutex by the kind of data being
 * shared.
 */
#include "engine/curlshare.h"

namespace ornivex::engine {

CurlShare::CurlShare(std::initializer_list<curl_lock_data> kinds) {
    CURLSH* s = curl_share_init();
    if (!s)
        return;
    curl_share_setopt(
        s, CURLSHOPT_LOCKFUNC, +[](CURL*, curl_lock_data data, curl_lock_access, void* user) {
            static_cast<CurlShare*>(user)->m_locks[data].lock();
        });
    curl_share_setopt(
        s, CURLSHOPT_UNLOCKFUNC, +[](CURL*, curl_lock_data data, void* user) {
            static_cast<CurlShare*>(user)->m_locks[data].unlock();
        });
    // The callbacks get this address back as user, so the object must stay in place while the
    // handle lives.
    curl_share_setopt(s, CURLSHOPT_USERDATA, this);
    for (const curl_lock_data kind : kinds)
        curl_share_setopt(s, CURLSHOPT_SHARE, kind);
    m_share = s;
}

CurlShare::~CurlShare() {
    if (m_share)
        curl_share_cleanup(m_share);
}

} // namespace ornivex::engine
