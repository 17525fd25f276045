#include "engine/connectionpool.h"

#include "engine/curlshare.h"

#include <map>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

namespace ornivex::engine {

struct ConnectionPool::Impl {
    CurlShare share{CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_SSL_SESSION, CURL_LOCK_DATA_DNS};
    // How many fetches hold each socket. A socket number can come back for a new connection once the
    // old one is closed, so this counts holders rather than remembering connections.
    std::mutex takenLock;
    std::map<int, int> taken;
    std::map<QByteArray, int> sockets;                // by the connection's two ends
    std::map<int, std::chrono::microseconds> answers; // by socket, of the connection that has it now
};

ConnectionPool::ConnectionPool() : m_impl(std::make_unique<Impl>()) {
}

ConnectionPool::~ConnectionPool() = default;

void* ConnectionPool::share() const {
    return m_impl->share.handle();
}

void ConnectionPool::remember(const QByteArray& ends, int socket) const {
    std::lock_guard lock(m_impl->takenLock);
    m_impl->sockets[ends] = socket;
    m_impl->answers.erase(socket); // a new connection on a number used before
}

std::optional<std::chrono::microseconds> ConnectionPool::RoundTrip(int socket) {
#ifdef TCP_INFO
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_rtt > 0)
        return std::chrono::microseconds(info.tcpi_rtt);
#endif
    Q_UNUSED(socket);
    return std::nullopt;
}

void ConnectionPool::noteAnswerTime(int socket, std::chrono::microseconds answer) const {
    std::lock_guard lock(m_impl->takenLock);
    m_impl->answers[socket] = answer;
}

std::optional<std::chrono::microseconds> ConnectionPool::answerTime(int socket) const {
    std::lock_guard lock(m_impl->takenLock);
    const auto it = m_impl->answers.find(socket);
    return it == m_impl->answers.end() ? std::nullopt : std::optional(it->second);
}

int ConnectionPool::socketOf(const QByteArray& ends) const {
    std::lock_guard lock(m_impl->takenLock);
    const auto it = m_impl->sockets.find(ends);
    return it == m_impl->sockets.end() ? -1 : it->second;
}

QByteArray ConnectionPool::Ends(const char* localAddress, int localPort, const char* peerAddress,
                                int peerPort) {
    return QByteArray(localAddress) + ':' + QByteArray::number(localPort) + '>' + QByteArray(peerAddress) +
           ':' + QByteArray::number(peerPort);
}

namespace {

int portOf(const sockaddr_storage& a) {
    if (a.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
    if (a.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
    return -1;
}

} // namespace

bool ConnectionPool::HasPorts(int socket, int localPort, int peerPort) {
    sockaddr_storage local{}, peer{};
    socklen_t localSize = sizeof local, peerSize = sizeof peer;
    return ::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &localSize) == 0 &&
           ::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0 &&
           portOf(local) == localPort && portOf(peer) == peerPort;
}

void ConnectionPool::take(int socket) const {
    std::lock_guard lock(m_impl->takenLock);
    ++m_impl->taken[socket];
}

bool ConnectionPool::giveBack(int socket, bool kept) const {
    std::lock_guard lock(m_impl->takenLock);
    if (auto it = m_impl->taken.find(socket); it != m_impl->taken.end() && --it->second == 0)
        m_impl->taken.erase(it);
    if (!kept || m_impl->taken.count(socket) || !WaitForBytes(socket, std::chrono::microseconds(0)))
        return false;
    Drop(socket);
    return true;
}

bool ConnectionPool::HasUnreadBytes(int socket) {
    pollfd p{socket, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

void ConnectionPool::AckNow(int socket) {
#ifdef TCP_QUICKACK
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#else
    Q_UNUSED(socket);
#endif
}

bool ConnectionPool::WaitForBytes(int socket, std::chrono::microseconds wait) {
    pollfd p{socket, POLLIN, 0};
    const timespec timeout{time_t(wait.count() / 1000000), long(wait.count() % 1000000) * 1000};
    char byte = 0;
    return ::ppoll(&p, 1, &timeout, nullptr) > 0 && ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

void ConnectionPool::Drop(int socket) {
    ::shutdown(socket, SHUT_RDWR);
}

} // namespace ornivex::engine
