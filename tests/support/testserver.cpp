/*
 * Runs a scripted HTTP or HTTPS server inside the test process, makes test certificates with the
 * openssl tool and gzips response bodies. An accept thread gives each connection a worker thread,
 * which reads a request, records it, runs the handler with the longest matching prefix, and reads
 * on only if that handler kept the connection open. Routes, recorded requests and the worker list
 * are shared under m_mutex; counters and the stop flag are atomics. The accept loop and the
 * request reader poll in short steps, so that the destructor can stop and join them.
 */
#include "testserver.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <pthread.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

namespace ornivex::test {

namespace {

// Sizes are compared first because std::equal reads b for as long as a lasts. The casts keep
// std::tolower defined for bytes above 127, which are negative where char is signed.
bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string trim(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    return s.substr(i);
}

} // namespace

// Takes the first match in the order sent, so a repeated header hides its later values. An absent
// header and an empty one both give ""; hasHeader tells them apart.
std::string Request::header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (iequals(k, name))
            return v;
    return {};
}

bool Request::hasHeader(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return iequals(h.first, name); });
}

// The status line and the extra headers come without line ends, which are added here. m_keepAlive
// is not touched: serve cleared it before the handler, so the connection ends after this answer
// unless the handler also called keepOpen.
bool Connection::respond(std::string_view statusLine, std::string_view body,
                         const std::vector<std::string>& extraHeaders) {
    std::string head(statusLine);
    head += "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n";
    for (const auto& h : extraHeaders)
        head += h + "\r\n";
    head += "\r\n";
    return write(head) && write(body);
}

bool Connection::respondKeepAlive(std::string_view statusLine, std::string_view body,
                                  const std::vector<std::string>& extraHeaders) {
    std::string head(statusLine);
    head += "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    for (const auto& h : extraHeaders)
        head += h + "\r\n";
    head += "\r\n";
    m_keepAlive = true;
    return write(head) && write(body);
}

// A connection over an accepted socket, used by one worker thread. It borrows the descriptor and
// the TLS session, which serve releases after its loop. A null m_ssl means plain HTTP.
class SocketConnection final : public Connection {
public:
    SocketConnection(TestServer& server, int fd, SSL* ssl) : m_server(server), m_fd(fd), m_ssl(ssl) {}

    // Loops because a send may take only part of the bytes. Chunks of at most 1 MiB fit the int
    // that SSL_write takes. An empty view returns true without touching the socket.
    bool write(std::string_view bytes) override {
        while (!bytes.empty()) {
            const int chunk = static_cast<int>(std::min<size_t>(bytes.size(), 1 << 20));
            const long n = m_ssl ? SSL_write(m_ssl, bytes.data(), chunk)
                                 : ::send(m_fd, bytes.data(), chunk, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    void sleepMs(int ms) override {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!m_server.m_stopping && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    bool peerClosed() override {
        // POLLRDHUP also tells a close that came after bytes nobody read, such as a TLS close message.
        pollfd p{m_fd, POLLIN | POLLRDHUP, 0};
        if (::poll(&p, 1, 0) <= 0)
            return false;
        char c;
        // A readable socket on which recv gives 0 has been closed in order. MSG_PEEK leaves a
        // waiting byte in place for the next read.
        return (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) ||
               ::recv(m_fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }

    bool waitForRequest(int capMs) override {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(capMs);
        while (!m_server.m_stopping && std::chrono::steady_clock::now() < until) {
            pollfd p{m_fd, POLLIN, 0};
            // Bytes that OpenSSL has already decrypted no longer show on the socket, so
            // SSL_pending is asked before poll.
            if ((m_ssl && SSL_pending(m_ssl) > 0) || ::poll(&p, 1, 5) > 0)
                return true;
        }
        return false;
    }

    void holdSmallWrites() override {
        const int off = 0;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &off, sizeof off);
    }

    void endAbruptly(bool reset) override {
        m_abrupt = true;
        if (reset) {
            // Linger switched on with a time of 0 makes close drop unsent data and send a reset.
            linger l{1, 0};
            ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        }
    }
    bool abrupt() const { return m_abrupt; }

    // Reads one request head; false on a closed or broken connection.
    bool readRequest(Request& req) {
        std::string buf;
        // One read may bring body bytes along with the head; they are passed to readBody at the
        // end. A buffer that grows past 1 MiB here ends the connection.
        while (buf.find("\r\n\r\n") == std::string::npos) {
            if (!readMore(buf) || buf.size() > (1 << 20))
                return false;
        }
        size_t pos = buf.find("\r\n");
        const std::string first = buf.substr(0, pos);
        // The target is what lies between the first and the last space: in "GET /a HTTP/1.1" sp1
        // is 3 and sp2 is 6, so it is the 2 characters from index 4, "/a". A line with fewer than
        // two spaces is refused.
        const size_t sp1 = first.find(' ');
        const size_t sp2 = first.rfind(' ');
        if (sp1 == std::string::npos || sp2 == sp1)
            return false;
        req.method = first.substr(0, sp1);
        req.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
        req.version = first.substr(sp2 + 1);
        pos += 2;
        while (true) {
            const size_t end = buf.find("\r\n", pos);
            if (end == pos || end == std::string::npos)
                break;
            const std::string line = buf.substr(pos, end - pos);
            const size_t colon = line.find(':');
            if (colon != std::string::npos)
                req.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
            pos = end + 2;
        }
        return readBody(req, buf.substr(buf.find("\r\n\r\n") + 4));
    }

private:
    // The body announced by Content-Length; what came with the head is its beginning.
    bool readBody(Request& req, std::string body) {
        // A missing Content-Length gives 0 and so an empty body; more than 16 MiB (1 << 24) is
        // refused.
        const std::string length = req.header("Content-Length");
        const size_t wanted = std::strtoul(length.c_str(), nullptr, 10);
        if (wanted > (1 << 24))
            return false;
        while (body.size() < wanted) {
            if (!readMore(body))
                return false;
        }
        // Drops what came after the announced length. Those bytes are not kept for the next
        // request, so a client has to wait for the answer before sending another.
        body.resize(wanted);
        req.body = std::move(body);
        return true;
    }

    // Appends the next bytes the peer sends; false when it has closed or the server is stopping.
    bool readMore(std::string& buf) {
        char tmp[4096];
        while (true) {
            pollfd p{m_fd, POLLIN, 100};
            // Polls only when OpenSSL holds no decrypted bytes, since those would not wake it. A
            // timeout is no error: the loop checks m_stopping and waits again, so an idle
            // connection stays open until the peer closes it or the server stops.
            if ((!m_ssl || SSL_pending(m_ssl) == 0) && ::poll(&p, 1, 100) <= 0) {
                if (m_server.m_stopping)
                    return false;
                continue;
            }
            const long n = m_ssl ? SSL_read(m_ssl, tmp, sizeof tmp) : ::recv(m_fd, tmp, sizeof tmp, 0);
            if (n <= 0)
                return false;
            buf.append(tmp, static_cast<size_t>(n));
            return true;
        }
    }

    TestServer& m_server;
    int m_fd;
    SSL* m_ssl;
    bool m_abrupt = false;
};

TestServer::TestServer() {
    start();
}

TestServer::TestServer(const std::string& certFile, const std::string& keyFile) : m_tls(true) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("test server: cannot load certificate " + certFile);
    // Set before start, because the thread launched there needs the context for its connections.
    m_sslCtx = ctx;
    start();
}

// The order matters. The accept thread is joined first, so no worker can be added after the list
// is taken. The workers are joined without the lock, because serve takes m_mutex and the two would
// wait for each other. The TLS context is freed once no worker can use it.
TestServer::~TestServer() {
    m_stopping = true;
    ::shutdown(m_listenFd, SHUT_RDWR);
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    std::vector<Worker> workers;
    {
        std::lock_guard lock(m_mutex);
        workers.swap(m_workers);
    }
    for (Worker& w : workers)
        w.thread.join();
    ::close(m_listenFd);
    if (m_sslCtx)
        SSL_CTX_free(static_cast<SSL_CTX*>(m_sslCtx));
}

void TestServer::start() {
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_listenFd, 256) != 0)
        throw std::runtime_error("test server: cannot listen on 127.0.0.1");
    socklen_t len = sizeof addr;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

void TestServer::route(const std::string& pathPrefix, Handler handler) {
    std::lock_guard lock(m_mutex);
    m_routes[pathPrefix] = std::move(handler);
}

std::string TestServer::url(const std::string& path) const {
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + path;
}

int TestServer::requestCount() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_requests.size());
}

std::vector<Request> TestServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// Routes stay, and so does m_active, which handlers still running have to count down.
void TestServer::resetStats() {
    std::lock_guard lock(m_mutex);
    m_requests.clear();
    m_maxActive = 0;
    m_connections = 0;
}

void TestServer::acceptLoop() {
    // Tests that count the threads of the code under test leave the server's out by this name.
    pthread_setname_np(pthread_self(), kThreadName);
    while (!m_stopping) {
        pollfd p{m_listenFd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::vector<Worker> ended;
        {
            std::lock_guard lock(m_mutex);
            const auto firstEnded = std::partition(m_workers.begin(), m_workers.end(),
                                                   [](const Worker& w) { return !w.done->load(); });
            std::move(firstEnded, m_workers.end(), std::back_inserter(ended));
            m_workers.erase(firstEnded, m_workers.end());
            // Shared by the thread and its Worker, because the Worker is moved about in the vector
            // while the thread runs.
            auto done = std::make_shared<std::atomic<bool>>(false);
            m_workers.push_back({std::thread([this, fd, done] {
                                     pthread_setname_np(pthread_self(), kThreadName);
                                     serve(fd);
                                     *done = true;
                                 }),
                                 done});
        }
        // Joined outside the lock. A worker sets done as its last step, so these joins are short.
        for (Worker& w : ended)
            w.thread.join();
    }
}

void TestServer::serve(int fd) {
    SSL* ssl = nullptr;
    if (m_tls) {
        ssl = SSL_new(static_cast<SSL_CTX*>(m_sslCtx));
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) != 1) { // a client that refuses the certificate ends here
            SSL_free(ssl);
            ::close(fd);
            return;
        }
    }
    SocketConnection conn(*this, fd, ssl);
    ++m_connections;
    Request req;
    while (conn.readRequest(req)) {
        conn.m_keepAlive = false;
        Handler handler;
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(req);
            const std::string path = req.target.substr(0, req.target.find('?'));
            // The longest prefix wins: with routes "/a" and "/a/b", the target "/a/b/c?x=1" gives
            // the path "/a/b/c", best goes to 2 and then 4, and the second handler is taken. The
            // >= lets an empty prefix match at length 0. The handler is copied, so it runs after
            // the lock is released and may call route or requests.
            size_t best = 0;
            for (const auto& [prefix, h] : m_routes)
                if (path.compare(0, prefix.size(), prefix) == 0 && prefix.size() >= best) {
                    best = prefix.size();
                    handler = h;
                }
        }
        // Raises the maximum without a lock. With active 3 and seen 1, another thread may store 2
        // first: the exchange fails, loads 2 into seen and is tried again; had it stored 4, the
        // loop would end. Idle connections do not count, only requests being handled.
        const int active = ++m_active;
        int seen = m_maxActive.load();
        while (active > seen && !m_maxActive.compare_exchange_weak(seen, active)) {
        }
        if (handler)
            handler(req, conn);
        else
            conn.respond("HTTP/1.1 404 Not Found", "no route");
        --m_active;
        if (!conn.m_keepAlive || conn.abrupt())
            break;
        // readRequest appends to headers, so the old ones have to go first.
        req = Request();
    }
    if (ssl) {
        if (!conn.abrupt())
            SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    ::close(fd);
}

namespace {

void run(const std::string& cmd) {
    if (std::system((cmd + " >/dev/null 2>&1").c_str()) != 0)
        throw std::runtime_error("test CA: command failed: " + cmd);
}

} // namespace

TestCa::TestCa() {
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/ornivex-test-ca-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    if (!dir)
        throw std::runtime_error("test CA: no temporary folder");
    const std::string d = dir;
    // -nodes leaves the keys unencrypted, so they can be loaded without a prompt for a passphrase.
    const std::string key = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    caFile = d + "/ca.pem";
    run("openssl req -x509 " + key + " -keyout " + d + "/ca.key -out " + caFile +
        " -days 2 -subj '/CN=Test CA' -addext basicConstraints=critical,CA:TRUE -addext "
        "keyUsage=keyCertSign");
    auto issue = [&](const std::string& name, const std::string& san, bool selfSigned) {
        const std::string k = d + "/" + name + ".key", c = d + "/" + name + ".pem";
        // The stream is a temporary, so the file is closed and complete before openssl reads it
        // below.
        std::ofstream(d + "/" + name + ".ext") << "subjectAltName=" << san << "\n";
        if (selfSigned) {
            run("openssl req -x509 " + key + " -keyout " + k + " -out " + c +
                " -days 2 -subj '/CN=127.0.0.1' -addext subjectAltName=" + san);
        } else {
            // Two steps: a request with a new key, then the CA's signature on it. The alternative
            // names enter in the second step, through -extfile.
            run("openssl req " + key + " -keyout " + k + " -out " + d + "/" + name +
                ".csr -subj '/CN=" + name + "'");
            run("openssl x509 -req -in " + d + "/" + name + ".csr -CA " + caFile + " -CAkey " + d +
                "/ca.key -CAcreateserial -out " + c + " -days 2 -extfile " + d + "/" + name + ".ext");
        }
        return std::pair{c, k};
    };
    std::tie(serverCert, serverKey) = issue("server", "IP:127.0.0.1,DNS:localhost", false);
    std::tie(otherHostCert, otherHostKey) = issue("other", "DNS:other.invalid", false);
    std::tie(selfSignedCert, selfSignedKey) = issue("selfsigned", "IP:127.0.0.1,DNS:localhost", true);
}

const TestCa& TestCa::instance() {
    // Built on the first call, once even with several threads; if the constructor throws, the next
    // call tries again.
    static const TestCa ca;
    return ca;
}

std::string gzipBytes(std::string_view plain) {
    z_stream zs{};
    // Adding 16 to the window size of 15 asks zlib for a gzip header and trailer instead of its
    // own. The output has room for the worst case, so one deflate call with Z_FINISH is enough,
    // and total_out then gives the real length.
    deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, plain.size()) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    zs.avail_in = static_cast<uInt>(plain.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

} // namespace ornivex::test
