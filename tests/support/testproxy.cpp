/*
 * Runs a small HTTP, HTTPS or SOCKS5 proxy on a loopback port for tests. One thread accepts
 * connections and gives each its own thread, which reads the request, notes what was asked, checks
 * the login, connects to a loopback server and then copies bytes both ways. ClientStream hides
 * whether the client speaks plainly or over TLS, so the HTTP code and the relay serve both. The
 * notes are guarded by a mutex, and a stop flag ends the accept loop and the relays, so the
 * destructor can join every thread.
 */
#include "testproxy.h"

#include "testserver.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace ornivex::test {

namespace {

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The proxy's own stand-in for a lookup: only loopback names, so no name leaves the machine.
bool loopbackHost(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost" || endsWith(host, ".loopback.test");
}

// Takes only a port, because each host that is let through stands for 127.0.0.1. The caller owns
// the returned descriptor; -1 means no connection.
int connectLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

bool sendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a peer that
        // hung up into an error instead of a SIGPIPE.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

// Reads exactly n bytes.
bool readExactly(int fd, std::string& out, size_t n) {
    out.resize(n);
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::recv(fd, out.data() + got, n - got, 0);
        if (r <= 0)
            return false;
        got += size_t(r);
    }
    return true;
}

} // namespace

// The client's side of a connection to the HTTP proxy: the socket, or TLS over it.
struct ClientStream {
    // Borrowed: whoever made the stream closes the socket and frees the SSL object.
    int fd;
    SSL* ssl = nullptr;

    ssize_t read(char* buffer, size_t size) {
        return ssl ? SSL_read(ssl, buffer, int(size)) : ::recv(fd, buffer, size, 0);
    }
    bool write(const std::string& bytes) {
        if (!ssl)
            return sendAll(fd, bytes);
        // An empty write counts as done without calling SSL_write, whose behaviour for length 0 is
        // not dependable.
        return bytes.empty() || SSL_write(ssl, bytes.data(), int(bytes.size())) == int(bytes.size());
    }
    // Bytes that OpenSSL has already decrypted no longer show on the socket, so poll alone would
    // miss them.
    bool buffered() const { return ssl && SSL_pending(ssl) > 0; }
};

namespace {

// Reads up to the end of a request's head; what came after it stays in rest.
bool readHead(ClientStream& client, std::string& head, std::string& rest) {
    std::string buffer;
    char chunk[4096];
    for (;;) {
        // The whole buffer is searched each time, so an end mark split over two reads is still
        // found.
        const size_t end = buffer.find("\r\n\r\n");
        if (end != std::string::npos) {
            head = buffer.substr(0, end + 4);
            rest = buffer.substr(end + 4);
            return true;
        }
        const ssize_t n = client.read(chunk, sizeof chunk);
        // The limit keeps a client that sends no end mark from growing the buffer without bound.
        if (n <= 0 || buffer.size() > 65536)
            return false;
        buffer.append(chunk, size_t(n));
    }
}

// Copies bytes both ways until one side closes or the proxy stops.
void relay(ClientStream& client, int server, const std::atomic<bool>& stopping) {
    char buffer[16384];
    pollfd fds[2] = {{client.fd, POLLIN, 0}, {server, POLLIN, 0}};
    while (!stopping) {
        // The 100 ms limit lets the loop see the stop flag on a quiet connection. When decrypted
        // bytes are waiting, poll is skipped so that they are not held up.
        if (!client.buffered() && ::poll(fds, 2, 100) < 0)
            return;
        // A hang-up or error also leads to a read, which then reports the end and finishes the
        // relay.
        if (client.buffered() || (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t n = client.read(buffer, sizeof buffer);
            if (n <= 0 || !sendAll(server, std::string(buffer, size_t(n))))
                return;
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
            if (n <= 0 || !client.write(std::string(buffer, size_t(n))))
                return;
        }
        // The next round may skip poll, and an old event left here would make recv block on a
        // server with nothing to say.
        fds[0].revents = fds[1].revents = 0;
    }
}

std::string base64(const std::string& plain) {
    // Four characters for every three bytes begun, and one for the zero that EVP_EncodeBlock
    // appends. Nine bytes need 12 + 1 = 13, and the resize then drops the zero.
    std::string out(4 * ((plain.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(plain.data()), int(plain.size()));
    out.resize(size_t(n));
    return out;
}

// "host:port" (host possibly in brackets) split; false when the port is missing.
bool splitAuthority(const std::string& authority, std::string& host, int& port) {
    // The last colon is taken, so the colons inside a bracketed IPv6 address stay in the host.
    const size_t colon = authority.rfind(':');
    if (colon == std::string::npos)
        return false;
    host = authority.substr(0, colon);
    // Text that is not a number becomes 0 and is turned down below.
    port = std::atoi(authority.c_str() + colon + 1);
    return port > 0;
}

} // namespace

TestProxy::TestProxy(Kind kind, std::string user, std::string password)
    : m_kind(kind), m_user(std::move(user)), m_password(std::move(password)) {
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_listenFd, 64) != 0)
        throw std::runtime_error("test proxy: cannot listen on 127.0.0.1");
    // No port was set before bind, so the kernel chose one; it is read back for the tests.
    socklen_t len = sizeof addr;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    if (m_kind == Kind::Https) {
        const TestCa& ca = TestCa::instance();
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, ca.serverCert.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(ctx, ca.serverKey.c_str(), SSL_FILETYPE_PEM) != 1)
            throw std::runtime_error("test proxy: cannot load the test certificate");
        m_sslCtx = ctx;
    }
    // Started last, because the new thread uses the listening socket and the TLS context at once.
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

// The order matters. The flag and the shutdown wake the accept thread, and joining it first means
// that m_threads can no longer grow while it is walked. The TLS context goes last, after the
// threads that use it.
TestProxy::~TestProxy() {
    m_stopping = true;
    ::shutdown(m_listenFd, SHUT_RDWR);
    m_acceptThread.join();
    ::close(m_listenFd);
    for (std::thread& t : m_threads)
        t.join();
    SSL_CTX_free(static_cast<SSL_CTX*>(m_sslCtx));
}

std::vector<std::string> TestProxy::asked() const {
    std::lock_guard lock(m_mutex);
    // Returns a copy made under the lock, as connections may still be adding notes.
    return m_asked;
}

void TestProxy::note(std::string what) {
    std::lock_guard lock(m_mutex);
    m_asked.push_back(std::move(what));
}

void TestProxy::acceptLoop() {
    while (!m_stopping) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            break;
        ++m_connections;
        // The lock is held while the thread is stored; the thread itself owns the descriptor and
        // closes it after serving.
        std::lock_guard lock(m_mutex);
        m_threads.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
        });
    }
}

void TestProxy::serve(int fd) {
    if (m_kind == Kind::Socks5) {
        serveSocks(fd);
        return;
    }
    ClientStream client{fd};
    if (m_sslCtx) {
        client.ssl = SSL_new(static_cast<SSL_CTX*>(m_sslCtx));
        SSL_set_fd(client.ssl, fd);
        // On a failed handshake only the SSL object is freed here, as the calling thread closes
        // the socket.
        if (SSL_accept(client.ssl) != 1) {
            SSL_free(client.ssl);
            return;
        }
    }
    serveHttp(client);
    if (client.ssl) {
        SSL_shutdown(client.ssl);
        SSL_free(client.ssl);
    }
}

void TestProxy::serveHttp(ClientStream& client) {
    std::string head, rest;
    if (!readHead(client, head, rest))
        return;
    const size_t lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd);
    // The version is cut off, leaving for example "CONNECT a.loopback.test:443". This comes before
    // the login check, so refused requests are noted too.
    note(line.substr(0, line.rfind(' ')));
    // The full header line is looked for, so its spelling and case must match exactly. An empty
    // user means no login is asked for.
    if (!m_user.empty() && head.find("\r\nProxy-Authorization: Basic " + base64(m_user + ':' + m_password) +
                                     "\r\n") == std::string::npos) {
        ++m_loginsRefused;
        client.write("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic "
                     "realm=\"test\"\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    const size_t space = line.find(' ');
    const std::string method = line.substr(0, space);
    std::string target = line.substr(space + 1, line.rfind(' ') - space - 1);
    std::string host, path = "/";
    int port = 0;
    const bool tunnel = method == "CONNECT";
    if (!tunnel) {
        if (target.rfind("http://", 0) != 0)
            return;
        target = target.substr(7);
        const size_t slash = target.find('/');
        if (slash != std::string::npos) {
            path = target.substr(slash);
            target = target.substr(0, slash);
        }
        if (target.find(':') == std::string::npos)
            target += ":80";
    }
    const int server =
        splitAuthority(target, host, port) && loopbackHost(host) && !m_refuse ? connectLoopback(port) : -1;
    if (server < 0) {
        client.write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    ++m_passed;
    bool ok = true;
    if (tunnel) {
        // The client may have sent bytes right behind its CONNECT head; they were read along with
        // it and must reach the server first.
        ok = client.write("HTTP/1.1 200 Connection established\r\n\r\n") && sendAll(server, rest);
    } else {
        // The request goes on in origin form, without what was meant for the proxy.
        std::string forwarded = method + ' ' + path + line.substr(line.rfind(' ')) + "\r\n";
        // Starts behind the request line and stops before the blank line, which is added again
        // when sending.
        size_t at = lineEnd + 2;
        while (at < head.size() - 2) {
            const size_t end = head.find("\r\n", at);
            const std::string header = head.substr(at, end - at);
            // Drops Proxy-Authorization and the like in any letter case.
            if (strncasecmp(header.c_str(), "Proxy-", 6) != 0)
                forwarded += header + "\r\n";
            at = end + 2;
        }
        ok = sendAll(server, forwarded + "\r\n" + rest);
    }
    if (ok)
        relay(client, server, m_stopping);
    ::close(server);
}

void TestProxy::serveSocks(int fd) {
    std::string bytes;
    // The greeting is the version, a count and that many method bytes. The cast keeps counts above
    // 127 from turning negative.
    if (!readExactly(fd, bytes, 2) || bytes[0] != 5 || !readExactly(fd, bytes, size_t(uint8_t(bytes[1]))))
        return;
    // Method 0 is no login, 2 is user name and password.
    const char wanted = m_user.empty() ? 0 : 2;
    if (bytes.find(wanted) == std::string::npos) {
        ++m_loginsRefused;
        // The length is given, and 0xff tells the client that no offered method will do.
        sendAll(fd, std::string("\x05\xff", 2));
        return;
    }
    if (!sendAll(fd, std::string{5, wanted}))
        return;
    if (wanted == 2) {
        std::string user, password;
        // Both fields come as a length byte followed by that many bytes, the user name behind a
        // version byte.
        if (!readExactly(fd, bytes, 2) || !readExactly(fd, user, size_t(uint8_t(bytes[1]))) ||
            !readExactly(fd, bytes, 1) || !readExactly(fd, password, size_t(uint8_t(bytes[0]))))
            return;
        const bool good = user == m_user && password == m_password;
        sendAll(fd, std::string{1, char(good ? 0 : 1)});
        if (!good) {
            ++m_loginsRefused;
            return;
        }
    }
    // VER CMD RSV ATYP: only CONNECT, by IPv4 address or by name.
    if (!readExactly(fd, bytes, 4) || bytes[1] != 1)
        return;
    std::string host, what = "SOCKS5 ";
    if (bytes[3] == 1) {
        std::string a;
        if (!readExactly(fd, a, 4))
            return;
        host = std::to_string(uint8_t(a[0])) + '.' + std::to_string(uint8_t(a[1])) + '.' +
               std::to_string(uint8_t(a[2])) + '.' + std::to_string(uint8_t(a[3]));
    } else if (bytes[3] == 3) {
        if (!readExactly(fd, bytes, 1) || !readExactly(fd, host, size_t(uint8_t(bytes[0]))))
            return;
        what += "name ";
    } else {
        return;
    }
    std::string p;
    if (!readExactly(fd, p, 2))
        return;
    // The high byte comes first: 31 and 144 give 31 * 256 + 144 = 8080.
    const int port = uint8_t(p[0]) * 256 + uint8_t(p[1]);
    note(what + host + ':' + std::to_string(port));
    const int server = m_refuse ? -1 : loopbackHost(host) ? connectLoopback(port) : -1;
    // Reply: 5 = connection refused, 4 = host unreachable.
    const char code = server >= 0 ? 0 : m_refuse || loopbackHost(host) ? 5 : 4;
    // Code 0 means success. The bound address and port are sent as zeros, in the IPv4 form, ten
    // bytes in all.
    sendAll(fd, std::string{5, code, 0, 1, 0, 0, 0, 0, 0, 0});
    if (server < 0)
        return;
    ++m_passed;
    // After the reply the connection carries plain bytes, so the relay needs no SSL object.
    ClientStream plain{fd};
    relay(plain, server, m_stopping);
    ::close(server);
}

} // namespace ornivex::test
