#pragma once

// A small scripted HTTP/HTTPS server for tests, bound to 127.0.0.1 on a free port. Each request is
// handed to the handler registered for the longest matching path prefix; the handler writes raw
// bytes, so it can send anything a real server might: a cut body, a stall, a broken gzip stream.

#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ornivex::test {

class TestCa;

// The server's addresses (and other test texts) as Qt strings.
inline QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

struct Request {
    std::string method;
    std::string target; // path and query as sent
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body; // as many bytes as Content-Length announced

    // The value of the first header of that name (case-insensitive), or "" when absent.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
};

class Connection {
public:
    virtual ~Connection() = default;
    virtual bool write(std::string_view bytes) = 0;
    // Sleeps in small steps, returning early when the server shuts down.
    virtual void sleepMs(int ms) = 0;
    // Whether the peer has closed its side (polls the socket without blocking).
    virtual bool peerClosed() = 0;
    // Waits until the peer's next request has begun to arrive; false when none came within capMs (or the
    // server is stopping).
    virtual bool waitForRequest(int capMs) = 0;
    // Ends the connection abruptly once the handler returns: no TLS close message, and with reset a
    // TCP reset instead of an orderly close.
    virtual void endAbruptly(bool reset) = 0;
    // Holds a small write back until the peer has acknowledged the last one (Nagle), as servers that do
    // not turn it off do; the server's connections turn it off otherwise.
    virtual void holdSmallWrites() = 0;

    // A whole response with Content-Length and "Connection: close".
    bool respond(std::string_view statusLine, std::string_view body,
                 const std::vector<std::string>& extraHeaders = {});
    // A whole response with Content-Length that leaves the connection open for the client's next
    // request, which the server then reads and routes like the first.
    bool respondKeepAlive(std::string_view statusLine, std::string_view body,
                          const std::vector<std::string>& extraHeaders = {});

    // Leaves the connection open for the client's next request without answering this one.
    void keepOpen() { m_keepAlive = true; }

protected:
    bool m_keepAlive = false;
    friend class TestServer;
};

using Handler = std::function<void(const Request&, Connection&)>;

class TestServer {
public:
    // The name of the server's threads, as /proc shows it.
    static constexpr const char* kThreadName = "testserver";

    // tls: serve HTTPS with the given certificate chain and key files.
    TestServer();
    TestServer(const std::string& certFile, const std::string& keyFile);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    void route(const std::string& pathPrefix, Handler handler);

    int port() const { return m_port; }
    bool tls() const { return m_tls; }
    // "http://127.0.0.1:PORT" + path (or https).
    std::string url(const std::string& path) const;

    int maxConcurrent() const { return m_maxActive.load(); }
    int connectionCount() const { return m_connections.load(); }
    int requestCount() const;
    std::vector<Request> requests() const;
    void resetStats();

private:
    void start();
    void acceptLoop();
    void serve(int fd);

    bool m_tls = false;
    void* m_sslCtx = nullptr;
    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_active{0};
    std::atomic<int> m_maxActive{0};
    std::atomic<int> m_connections{0};
    std::thread m_acceptThread;
    mutable std::mutex m_mutex;
    // One thread per connection; those that ended are joined as new connections come, so that a long
    // run does not keep tens of thousands of finished threads.
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Worker> m_workers;
    std::map<std::string, Handler> m_routes;
    std::vector<Request> m_requests;

    friend class SocketConnection;
};

// A test CA made with the openssl command line at first use, once per process, in a temporary folder:
// a CA certificate, a server certificate for 127.0.0.1 and localhost signed by it, one for another host
// signed by it, and a self-signed one that no one trusts.
class TestCa {
public:
    static const TestCa& instance();

    std::string caFile;
    std::string serverCert, serverKey;         // 127.0.0.1, localhost
    std::string otherHostCert, otherHostKey;   // only "other.invalid"
    std::string selfSignedCert, selfSignedKey; // 127.0.0.1, but not from the CA

private:
    TestCa();
};

std::string gzipBytes(std::string_view plain);

} // namespace ornivex::test
