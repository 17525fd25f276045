#pragma once

#include <curl/curl.h>
#include <initializer_list>
#include <mutex>

namespace ornivex::engine {

// A libcurl share handle for the given kinds of data, with one lock per kind, as libcurl asks for each
// kind separately: fetches on other threads that share only TLS sessions never wait for a lookup.
class CurlShare {
public:
    explicit CurlShare(std::initializer_list<curl_lock_data> kinds);
    ~CurlShare();
    CurlShare(const CurlShare&) = delete;
    CurlShare& operator=(const CurlShare&) = delete;

    // Null when it could not be made.
    CURLSH* handle() const { return m_share; }

private:
    CURLSH* m_share = nullptr;
    std::mutex m_locks[CURL_LOCK_DATA_LAST];
};

} // namespace ornivex::engine
