#pragma once

#include <QByteArray>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace ornivex::engine {

// What became of a reply read from a reused HTTP/1.1 connection. Such a reply is the answer to its own
// request only if nothing that no request asked for ever came on that connection before it: one stray
// reply shifts every later one by one, and the shift shows only as an answer too many, which may come
// long after. So the reply waits for a verdict on its connection: confirmed once the connection is seen
// clean after a quiet time (or closed by its server with nothing unread), doubtful once it is found
// holding bytes nobody asked for.
struct ReplyTicket {
    enum State { Pending, Confirmed, Doubtful };
    std::atomic<int> state{Pending};
};

// Open connections that the lines of one run reuse: one per host and port at a time, kept open between
// lines and shared between the run's jobs. Only connections are shared (and the TLS sessions and
// host-name lookups that come with them), never cookies. Made by a run that keeps connections open and
// dropped at its end, which closes them.
//
// A kept HTTP/1.1 connection is only as good as the order of its bytes: a server that sends anything
// after the end of a reply has made every later reply on it doubtful. The fetches therefore look at a
// connection's socket when they take it and when their reply has ended, and drop a connection that
// holds bytes nobody asked for. The pool knows which sockets a fetch holds, so that a fetch that has
// ended never judges (or drops) a connection that another fetch has already taken. It also closes the
// sockets itself (the HTTP library's close hook), keeping one whose replies still wait for a verdict
// open until it has been quiet long enough to judge it.
class ConnectionPool {
public:
    using Clock = std::chrono::steady_clock;

    // quiet: how long a connection must have been idle before "nothing unread" confirms the replies it
    // carried (longer for a server whose answers take longer: twice its slowest answer).
    explicit ConnectionPool(std::chrono::milliseconds quiet = std::chrono::milliseconds(250));
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    // The libcurl share handle (CURLSH*), or null when it could not be made.
    void* share() const;
    // The HTTP library's close hook (CURLOPT_CLOSESOCKETFUNCTION) and its data
    // (CURLOPT_CLOSESOCKETDATA: closeData()).
    static int CloseSocket(void* data, int socket);
    void* closeData() const;

    // The socket of a connection, found by its two ends (the HTTP library tells the ends, not the
    // socket, of a connection it reuses); -1 when unknown. remember() records a new connection's, opened
    // for host ("name:port"), over TLS or not.
    void remember(const QByteArray& ends, int socket, const QString& host, bool tls) const;
    int socketOf(const QByteArray& ends) const;
    // "local address:port>peer address:port", the key of the two calls above.
    static QByteArray Ends(const char* localAddress, int localPort, const char* peerAddress, int peerPort);
    // Whether the socket's connection has these ports (a closed socket's number can be used again).
    static bool HasPorts(int socket, int localPort, int peerPort);

    // A fetch has taken the connection of this socket for its request. A reused one that holds bytes
    // already is dropped (its replies become doubtful when those are bytes, not just the server's end)
    // and false returned: the fetch must not read them as its answer. A reused one that has been quiet
    // long enough confirms the replies it carried; so does every idle one, looked at whenever a fetch
    // takes or gives back a connection.
    bool take(int socket, bool reused) const;
    // A reply was read whole from the reused connection that the fetch holds: its ticket, which the
    // connection's verdict decides. Called before giveBack(), so that no other fetch takes the
    // connection first.
    std::shared_ptr<const ReplyTicket> carried(int socket) const;
    // The fetch that took the socket has ended; kept: the HTTP library still keeps its connection. True
    // when that connection holds bytes that no request asked for; it is then shut down, so that no later
    // fetch reuses it, and its replies are doubtful. A connection that another fetch has taken meanwhile
    // is not looked at.
    bool giveBack(int socket, bool kept) const;
    // The fetch holding the socket found bytes that no request asked for on its connection.
    void strayFound(int socket) const;

    // Waits until every connection whose replies wait for a verdict has been quiet long enough (at most
    // until stop is set), then judges them all; done at the end of a run, when no fetch holds one.
    void settle(const std::atomic<bool>& stop) const;
    // Whether the pool's connections to the host are no longer reused: one of them carried bytes that no
    // request asked for.
    bool barred(const QString& host) const;
    // The hosts barred since the last call, to be told once.
    QStringList takeNewlyBarred() const;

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
