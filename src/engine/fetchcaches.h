#pragma once

#include <QByteArray>
#include <memory>
#include <optional>
#include <vector>

namespace ornivex::engine {

// What fetches keep between them so that the next one costs less, never to change what a fetch gives:
// the trust store built from a CA file, the TLS sessions of the hosts talked to and the write buffers of
// the files that receive bodies.
// The run's state holds one and every fetch of a run is handed it in its request, as the kept
// connections are; a fetch without one builds all of it for itself.
class FetchCaches {
public:
    FetchCaches();
    ~FetchCaches();
    FetchCaches(const FetchCaches&) = delete;
    FetchCaches& operator=(const FetchCaches&) = delete;

    // The trust of one CA file: its store (X509_STORE*, with a reference of the caller's own) and the
    // share handle (CURLSH*) of the TLS sessions made with it. Built at the first use of the file, again
    // when it changed. Nothing when the file cannot be read or libcurl does not run on OpenSSL 3;
    // libcurl then loads the file itself, as it always does, and reports what is wrong with it.
    struct Trust {
        void* store = nullptr;
        void* sessions = nullptr;
    };
    std::optional<Trust> trustFor(const QByteArray& caFile) const;

    // An idle write buffer (empty, with the capacity it had), or a new one.
    std::vector<char> takeBuffer() const;
    void giveBack(std::vector<char> buffer) const;

    // Frees the idle write buffers; a run does this at its end.
    void dropIdle() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace ornivex::engine
