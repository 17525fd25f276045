#pragma once

#include <memory>

namespace ornivex::engine {

// Open connections that the lines of one run reuse: one per host and port at a time, kept open between
// lines and shared between the run's workers. Only connections are shared (and the TLS sessions and
// host-name lookups that come with them), never cookies. Made by a run that keeps connections open and
// dropped at its end, which closes them.
class ConnectionPool {
public:
    ConnectionPool();
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    // The libcurl share handle (CURLSH*), or null when it could not be made.
    void* share() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace ornivex::engine
