#pragma once

#include <QByteArray>
#include <chrono>
#include <memory>
#include <optional>

namespace ornivex::engine {

// Open connections that the lines of one run reuse: one per host and port at a time, kept open between
// lines and shared between the run's workers. Only connections are shared (and the TLS sessions and
// host-name lookups that come with them), never cookies. Made by a run that keeps connections open and
// dropped at its end, which closes them.
//
// A kept HTTP/1.1 connection is only as good as the order of its bytes: a server that sends anything
// after the end of a reply has made every later reply on it doubtful. The fetches therefore look at a
// connection's socket when they take it and when their reply has ended, and drop a connection that
// holds bytes nobody asked for. The pool knows which sockets a fetch holds, so that a fetch that has
// ended never judges (or drops) a connection that another fetch has already taken.
class ConnectionPool {
public:
    ConnectionPool();
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    // The libcurl share handle (CURLSH*), or null when it could not be made.
    void* share() const;

    // The socket of a connection, found by its two ends (the HTTP library tells the ends, not the
    // socket, of a connection it reuses); -1 when unknown. remember() records a new connection's.
    void remember(const QByteArray& ends, int socket) const;
    int socketOf(const QByteArray& ends) const;
    // "local address:port>peer address:port", the key of the two calls above.
    static QByteArray Ends(const char* localAddress, int localPort, const char* peerAddress, int peerPort);
    // Whether the socket's connection has these ports (a closed socket's number can be used again).
    static bool HasPorts(int socket, int localPort, int peerPort);

    // A fetch has taken the connection of this socket for its request.
    void take(int socket) const;
    // The fetch that took the socket has ended; kept: the HTTP library still keeps its connection. True
    // when that connection holds bytes that no request asked for; it is then shut down, so that no later
    // fetch reuses it. A connection that another fetch has taken meanwhile is not looked at.
    bool giveBack(int socket, bool kept) const;

    // Whether bytes (or the peer's end) wait to be read on the socket; never blocks.
    static bool HasUnreadBytes(int socket);
    // Whether bytes wait to be read on the socket, or arrive within that time; the peer's end is not a
    // byte.
    static bool WaitForBytes(int socket, std::chrono::microseconds wait);

    // Acknowledges what has arrived at once instead of after the delayed-ACK timer. A server that holds
    // back a small write until its last one is acknowledged (Nagle) would otherwise send its next bytes
    // only some 40 ms later, long after anyone waited for them.
    static void AckNow(int socket);
    // The kernel's smoothed round-trip time of a TCP connection, when it tells.
    static std::optional<std::chrono::microseconds> RoundTrip(int socket);
    // How long the last answer on a connection took to begin after its request: a second answer right
    // behind an unasked-for one comes about that long after it. Unknown until an answer was timed.
    void noteAnswerTime(int socket, std::chrono::microseconds answer) const;
    std::optional<std::chrono::microseconds> answerTime(int socket) const;
    // Ends the connection in both directions; the HTTP library then finds it dead and drops it.
    static void Drop(int socket);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace ornivex::engine
