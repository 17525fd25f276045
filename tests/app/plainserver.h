#pragma once

// A loopback HTTP server that answers every request with one fixed reply and allocates no memory while
// it serves: only system calls and buffers on its stack. A test that fails allocations one at a time
// across a run needs a server that none of those failures can touch.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace ornivex::test {

class PlainServer {
public:
    PlainServer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(m_listen, 64);
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        ::pipe2(m_stop, O_CLOEXEC);
        m_thread = std::thread([this] { serve(); });
    }
    ~PlainServer() {
        ::write(m_stop[1], "x", 1);
        m_thread.join();
        for (const int fd : {m_listen, m_stop[0], m_stop[1]})
            ::close(fd);
    }
    int port() const { return m_port; }

private:
    void serve() {
        static constexpr std::string_view kReply =
            "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\nbody";
        while (true) {
            pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 || fds[1].revents)
                return;
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            char request[8192];
            size_t have = 0;
            while (have < sizeof request) {
                const ssize_t n = ::read(client, request + have, sizeof request - have);
                if (n <= 0 ||
                    std::string_view(request, have += size_t(n)).find("\r\n\r\n") != std::string_view::npos)
                    break;
            }
            ::send(client, kReply.data(), kReply.size(), MSG_NOSIGNAL);
            ::close(client);
        }
    }

    int m_listen = -1;
    int m_port = 0;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
};

} // namespace ornivex::test
