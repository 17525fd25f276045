#pragma once

// A small proxy for tests, bound to 127.0.0.1 on a free port: an HTTP proxy (plain requests in absolute
// form, CONNECT for tunnels; spoken over TLS with the test CA's server certificate for HTTPS) or a SOCKS5
// proxy (CONNECT by IPv4 address or host name), each with or without a password (Basic for HTTP, user name
// and password for SOCKS5). It counts what goes through it. It looks no name up: 127.0.0.1, "localhost" and
// names ending in ".loopback.test" are 127.0.0.1, any other host is unreachable.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ornivex::test {

struct ClientStream;

class TestProxy {
public:
    enum class Kind { Http, Https, Socks5 };

    // An empty user asks for no password.
    explicit TestProxy(Kind kind, std::string user = {}, std::string password = {});
    ~TestProxy();
    TestProxy(const TestProxy&) = delete;
    TestProxy& operator=(const TestProxy&) = delete;

    int port() const { return m_port; }
    // Refuses every onward connection after a good handshake (HTTP: 403 to the request or CONNECT;
    // SOCKS5: "connection refused").
    void refuseTargets(bool refuse) { m_refuse = refuse; }

    int connections() const { return m_connections.load(); }
    // Requests passed on to a server.
    int passedOn() const { return m_passed.load(); }
    // Requests turned away for a missing or wrong password.
    int loginsRefused() const { return m_loginsRefused.load(); }
    // What each request asked for: "GET http://...", "CONNECT host:port" or "SOCKS5 host:port" (with
    // "name " before the host when the client left the lookup to the proxy).
    std::vector<std::string> asked() const;

private:
    void acceptLoop();
    void serve(int fd);
    void serveHttp(ClientStream& client);
    void serveSocks(int fd);
    void note(std::string what);

    Kind m_kind;
    std::string m_user, m_password;
    int m_listenFd = -1;
    int m_port = 0;
    void* m_sslCtx = nullptr; // Https
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_refuse{false};
    std::atomic<int> m_connections{0}, m_passed{0}, m_loginsRefused{0};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_asked;
    std::vector<std::thread> m_threads;
    std::thread m_acceptThread;
};

} // namespace ornivex::test
