#include "engine/connectionpool.h"

#include "engine/curlshare.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ornivex::engine {

namespace {

using Clock = ConnectionPool::Clock;
using std::chrono::microseconds;

struct Connection {
    QByteArray ends;
    QString host;
    int holders = 0;     // fetches that hold it now
    bool reused = false; // taken again after its first request
    bool tls = false;
    Clock::time_point idleSince = Clock::now();
    std::optional<microseconds> lastAnswer;
    microseconds slowestAnswer{0};
    // The replies it carried that wait for its verdict.
    std::vector<std::shared_ptr<ReplyTicket>> waiting;
};

// A connection the HTTP library closed while replies it carried still waited for their verdict: its
// socket stays open (and its number taken) until it has been quiet long enough to be judged.
struct Closing {
    int socket;
    Connection connection;
    bool busy; // a fetch held it when it closed: unread bytes may be the rest of that fetch's reply
    Clock::time_point since;
};

// What waits on a socket, without reading it.
enum class Waiting { Bytes, End, Nothing, Error };

// The largest TLS record that is only a close message (an encrypted alert with AEAD: its header, the
// alert, the record's type or explicit nonce, and the tag). Any HTTP reply makes a larger one.
constexpr ssize_t kLargestTlsClose = 31;

bool peerClosed(int socket) {
    pollfd p{socket, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP)) != 0;
}

// Over TLS a server that closes an idle connection sends its close message first: bytes, but no answer.
Waiting peek(int socket, bool tls) {
    char bytes[kLargestTlsClose + 1];
    const ssize_t n = ::recv(socket, bytes, sizeof bytes, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0)
        return tls && n <= kLargestTlsClose && peerClosed(socket) ? Waiting::End : Waiting::Bytes;
    if (n == 0)
        return Waiting::End;
    return errno == EAGAIN || errno == EWOULDBLOCK ? Waiting::Nothing : Waiting::Error;
}

} // namespace

struct ConnectionPool::Impl {
    std::chrono::milliseconds quiet;
    std::mutex lock;
    std::map<int, Connection> open;   // by socket, while the HTTP library keeps it
    std::map<QByteArray, int> byEnds; // the socket of each open connection, by its two ends
    std::vector<Closing> closing;
    std::set<QString> barred;
    QStringList newlyBarred;
    // Made last and so destroyed first: closing the share's connections calls the close hook, which
    // needs everything above.
    std::optional<CurlShare> share;

    microseconds quietFor(const Connection& c) const {
        return std::max<microseconds>(quiet, 2 * c.slowestAnswer);
    }

    // Decides every reply the connection carried. A stray byte on it also bars its host from reuse.
    void verdict(Connection& c, bool stray, bool bar) {
        if (c.waiting.empty() && !(stray && bar))
            return;
        for (const std::shared_ptr<ReplyTicket>& ticket : c.waiting)
            ticket->state = stray ? ReplyTicket::Doubtful : ReplyTicket::Confirmed;
        c.waiting.clear();
        if (stray && bar && barred.insert(c.host).second)
            newlyBarred << c.host;
    }

    // The verdict from what waits on the connection: bytes are stray (though when a fetch held it as it
    // closed, they may be the rest of that fetch's reply, and only make its earlier replies doubtful); a
    // connection in error tells nothing, which is no confirmation either.
    void judge(Connection& c, int socket, bool busy) {
        const Waiting w = peek(socket, c.tls);
        verdict(c, w == Waiting::Bytes || w == Waiting::Error, w == Waiting::Bytes && !busy);
    }

    // Judges the idle connections and closes the closed ones that have been quiet long enough (all with
    // force). An idle connection is one no fetch holds: its next request is not sent yet, so whatever waits
    // on it was not asked for.
    void sweep(Clock::time_point now, bool force) {
        for (auto& [socket, c] : open)
            if (!c.waiting.empty() && c.holders == 0 && (force || now - c.idleSince >= quietFor(c)))
                judge(c, socket, false);
        const auto judged = [&](Closing& c) {
            if (!force && (c.connection.holders > 0 || now - c.since < quietFor(c.connection)))
                return false;
            judge(c.connection, c.socket, c.busy);
            ::close(c.socket);
            return true;
        };
        closing.erase(std::remove_if(closing.begin(), closing.end(), judged), closing.end());
    }

    Connection* find(int socket) {
        const auto it = open.find(socket);
        if (it != open.end())
            return &it->second;
        for (Closing& c : closing)
            if (c.socket == socket)
                return &c.connection;
        return nullptr;
    }
};

ConnectionPool::ConnectionPool(std::chrono::milliseconds quiet) : m_impl(std::make_unique<Impl>()) {
    m_impl->quiet = quiet;
    m_impl->share.emplace(std::initializer_list<curl_lock_data>{
        CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_SSL_SESSION, CURL_LOCK_DATA_DNS});
}

ConnectionPool::~ConnectionPool() {
    m_impl->share.reset();
    m_impl->sweep(Clock::now(), true);
}

void* ConnectionPool::share() const {
    return m_impl->share->handle();
}

void* ConnectionPool::closeData() const {
    return m_impl.get();
}

int ConnectionPool::CloseSocket(void* data, int socket) {
    auto* impl = static_cast<Impl*>(data);
    std::lock_guard lock(impl->lock);
    const auto it = impl->open.find(socket);
    if (it != impl->open.end()) {
        Connection c = std::move(it->second);
        impl->open.erase(it);
        impl->byEnds.erase(c.ends);
        // A reused connection that a fetch still holds may yet get that fetch's reply ticket.
        if (!c.waiting.empty() || (c.holders > 0 && c.reused)) {
            const bool busy = c.holders > 0;
            impl->closing.push_back({socket, std::move(c), busy, Clock::now()});
            return 0;
        }
    }
    return ::close(socket);
}

void ConnectionPool::remember(const QByteArray& ends, int socket, const QString& host, bool tls) const {
    std::lock_guard lock(m_impl->lock);
    Connection& c = m_impl->open[socket];
    c = Connection();
    c.ends = ends;
    c.host = host;
    c.tls = tls;
    m_impl->byEnds[ends] = socket;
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
    std::lock_guard lock(m_impl->lock);
    if (Connection* c = m_impl->find(socket)) {
        c->lastAnswer = answer;
        c->slowestAnswer = std::max(c->slowestAnswer, answer);
    }
}

std::optional<std::chrono::microseconds> ConnectionPool::answerTime(int socket) const {
    std::lock_guard lock(m_impl->lock);
    const Connection* c = m_impl->find(socket);
    return c ? c->lastAnswer : std::nullopt;
}

int ConnectionPool::socketOf(const QByteArray& ends) const {
    std::lock_guard lock(m_impl->lock);
    const auto it = m_impl->byEnds.find(ends);
    return it == m_impl->byEnds.end() ? -1 : it->second;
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

bool ConnectionPool::take(int socket, bool reused) const {
    std::lock_guard lock(m_impl->lock);
    const auto now = Clock::now();
    m_impl->sweep(now, false);
    const auto it = m_impl->open.find(socket);
    if (it == m_impl->open.end())
        return true;
    Connection& c = it->second;
    ++c.holders;
    if (!reused)
        return true;
    c.reused = true;
    if (HasUnreadBytes(socket)) {
        // The server's end alone is no stray byte: it closed a connection that was in step.
        m_impl->judge(c, socket, false);
        Drop(socket);
        return false;
    }
    // Nothing came while the connection was quiet for longer than its server takes to answer: it is in
    // step, so every reply it carried was the answer to its own request.
    if (now - c.idleSince >= m_impl->quietFor(c))
        m_impl->verdict(c, false, false);
    return true;
}

std::shared_ptr<const ReplyTicket> ConnectionPool::carried(int socket) const {
    std::lock_guard lock(m_impl->lock);
    Connection* c = m_impl->find(socket);
    if (!c)
        return nullptr;
    c->waiting.push_back(std::make_shared<ReplyTicket>());
    return c->waiting.back();
}

bool ConnectionPool::giveBack(int socket, bool kept) const {
    std::lock_guard lock(m_impl->lock);
    m_impl->sweep(Clock::now(), false);
    Connection* c = m_impl->find(socket);
    if (!c)
        return false;
    c->holders = std::max(0, c->holders - 1);
    c->idleSince = Clock::now();
    const auto it = m_impl->open.find(socket);
    if (!kept || it == m_impl->open.end() || c->holders > 0 || peek(socket, c->tls) != Waiting::Bytes)
        return false;
    m_impl->verdict(*c, true, true);
    Drop(socket);
    return true;
}

void ConnectionPool::strayFound(int socket) const {
    std::lock_guard lock(m_impl->lock);
    if (Connection* c = m_impl->find(socket))
        m_impl->verdict(*c, true, true);
}

void ConnectionPool::settle(const std::atomic<bool>& stop) const {
    while (true) {
        std::unique_lock lock(m_impl->lock);
        const auto now = Clock::now();
        Clock::time_point due = now;
        for (const auto& [socket, c] : m_impl->open)
            if (!c.waiting.empty())
                due = std::max(due, c.idleSince + m_impl->quietFor(c));
        for (const Closing& c : m_impl->closing)
            due = std::max(due, c.since + m_impl->quietFor(c.connection));
        if (due <= now || stop.load()) {
            m_impl->sweep(now, true);
            return;
        }
        lock.unlock();
        std::this_thread::sleep_for(std::min<Clock::duration>(due - now, std::chrono::milliseconds(50)));
    }
}

bool ConnectionPool::barred(const QString& host) const {
    std::lock_guard lock(m_impl->lock);
    return m_impl->barred.count(host) != 0;
}

QStringList ConnectionPool::takeNewlyBarred() const {
    std::lock_guard lock(m_impl->lock);
    return std::exchange(m_impl->newlyBarred, {});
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
