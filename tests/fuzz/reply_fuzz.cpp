// The fetch on arbitrary server bytes: a server on 127.0.0.1 answers each request with the input and
// closes. Whatever it sends, the fetch ends without a crash or a hang and never both succeeds and
// reports an error.

#include "engine/httpget.h"

#include <arpa/inet.h>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace ornivex::engine;

namespace {

class OneReplyServer {
public:
    OneReplyServer() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_fd, 16) != 0)
            std::abort();
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        std::thread([this] { serve(); }).detach();
    }
    int port() const { return m_port; }
    void setReply(std::string reply) {
        std::lock_guard lock(m_mutex);
        m_reply = std::move(reply);
    }

private:
    void serve() {
        while (true) {
            const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                continue;
            // Read the request head, then answer with the input, whatever it is.
            std::string request;
            char buf[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                pollfd p{c, POLLIN, 1000};
                if (::poll(&p, 1, 1000) <= 0)
                    break;
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                request.append(buf, size_t(n));
            }
            std::string reply;
            {
                std::lock_guard lock(m_mutex);
                reply = m_reply;
            }
            ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }

    int m_fd = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::string m_reply;
};

class MemorySink final : public FetchSink {
public:
    bool write(const char*, size_t size) override {
        m_size += size;
        return m_size < (size_t(16) << 20);
    }
    QString writeError() const override { return QStringLiteral("too large"); }

private:
    size_t m_size = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static OneReplyServer server;
    server.setReply(std::string(reinterpret_cast<const char*>(data), size));
    FetchRequest request;
    request.url = QStringLiteral("http://127.0.0.1:%1/f").arg(server.port());
    request.maxRedirects = 2; // a redirect comes back to the same server and the same bytes
    request.network.connectTimeoutSec = 5;
    request.network.stallTimeoutSec = 3;
    MemorySink sink;
    const FetchResult result = HttpGet(request, sink);
    if (result.ok == !result.error.isEmpty())
        std::abort();
    return 0;
}
