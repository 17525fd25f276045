#pragma once

// The state of one fetch and what the files of the fetch share: its set-up (fetchsetup.cpp), the callbacks
// that read its reply (replycallbacks.cpp), the checks of its connection (connectionchecks.cpp) and the
// fetch itself (httpget.cpp). Not for use outside them.

#include "engine/contentdecoder.h"
#include "engine/httpget.h"
#include "engine/replyjudge.h"
#include "engine/transferloop.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <curl/curl.h>
#include <memory>
#include <openssl/x509.h>
#include <optional>
#include <vector>

namespace ornivex::engine {

struct CookieFile;

// The headers of the current response.
struct Response : ReplyHeaders {
    bool complete = false; // the blank line after the headers arrived
};

enum class Ending { Done, Stopped, Stalled, Failed };

// One fetch as its callbacks, its connection checks and the loop that drives it see it.
struct Transfer final : DrivenTransfer {
    CURL* curl = nullptr;
    FetchSink* sink = nullptr;
    bool decodeContent = true;
    bool head = false;         // HEAD: no body comes
    bool firstByte = false;    // a GET for the first byte alone
    bool wholeAsRange = false; // a GET for the whole file as a range from its first byte
    Response response;
    std::unique_ptr<ContentDecoder> decoder;
    QString rejected; // why the reply cannot be whole, when that is known from its headers
    QString failure;  // an exception inside a callback
    // What the request asked: only a changed body, or the body from resumeFrom on.
    bool conditional = false;
    qint64 resumeFrom = 0;
    Validators resumeOf;
    qint64 resumeTotal = -1;
    bool notModified = false;
    bool rangeRefused = false;
    BodyStart body;
    bool httpFailure = false;
    bool sinkFailure = false;
    bool cut = false;
    bool toPlainHttp = false; // a redirect led from https to http
    // A run's kept connections: the sockets this transfer opened itself, the one it took for its
    // request, whether that one had served an earlier request, and whether it held bytes that no
    // request asked for.
    const ConnectionPool* pool = nullptr;
    std::vector<curl_socket_t> ownSockets;
    curl_socket_t taken = CURL_SOCKET_BAD;
    bool reused = false;
    bool strayBytes = false;
    bool ownConnection = false; // a connection of its own, closed at the end even with a pool
    // The replies read from reused HTTP/1.1 connections, each waiting for its connection's verdict.
    std::vector<std::shared_ptr<const ReplyTicket>> tickets;
    bool answerBegun = false; // a byte of the current request's answer arrived
    int socketError = 0;      // why a socket could not be made
    qint64 bodyLength = -1;   // the final reply's Content-Length, as sent
    qint64 bodyReceived = 0;
    std::chrono::microseconds strayWaitCap{0}, strayWaitLeast{0};
    // Of a reused connection: how long its last answer took to begin, when known.
    std::optional<std::chrono::microseconds> usualAnswer;
    // Whether the TLS connection of the current response sent its close message.
    std::shared_ptr<std::atomic<bool>> tlsCloseReceived = std::make_shared<std::atomic<bool>>(false);
    Clock::time_point lastByte = Clock::now();
    // The connection carries many transfers at once (HTTP/2): its bytes are not this transfer's alone.
    bool multiplexed = false;
    // The end of a reply on a reused connection waits (paused) until strayDeadline for bytes behind it.
    bool strayPending = false;
    bool strayChecked = false;
    Clock::time_point strayDeadline;
    // The run's speed limit: the transfer reads nothing before holdUntil, paused meanwhile.
    RateLimit* rate = nullptr;
    Clock::time_point holdUntil;
    bool held = false;
    std::chrono::seconds stallLimit{0};
    Ending ending = Ending::Done;
    CURLcode result = CURLE_OK;

    long status() const {
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }

    void* easy() const override { return curl; }
    bool due(Clock::time_point now, Wake& wake) override;

    // A request of the fetch is about to go out, a redirect's as well: what was known of the reply and
    // the connection of an earlier one is not this one's. What the hops add up to stays: the replies
    // waiting for their connection's verdict, the sockets the fetch opened, a redirect to plain http.
    void beginRequest() {
        response = Response();
        answerBegun = false;
        reused = false;
        usualAnswer.reset();
        strayBytes = false;
        strayChecked = false;
        socketError = 0;
        multiplexed = false;
        lastByte = Clock::now();
    }
    void ended(bool cut, int code) override;
};

// Callbacks run inside the HTTP library's C code: nothing may be thrown through it.
template <typename F> bool guarded(Transfer& t, F&& f) {
    try {
        return f();
    } catch (const std::bad_alloc&) {
        t.failure = QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        t.failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        t.failure = QStringLiteral("Unexpected failure");
    }
    return false;
}

inline bool hasScheme(const QString& address, QLatin1StringView scheme) {
    return address.size() > scheme.size() && address.startsWith(scheme, Qt::CaseInsensitive) &&
           address.at(scheme.size()) == u':';
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct StoreDeleter {
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
struct EasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

// What the easy handle of a fetch points at, which must live as long as the fetch: the handle, the
// request's own headers, the trust store its TLS contexts take and the buffer of the library's words for
// a failure.
struct FetchHandle {
    std::unique_ptr<CURL, EasyDeleter> curl;
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    std::unique_ptr<X509_STORE, StoreDeleter> store;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool followsItself = false; // the fetch follows its redirects itself, a hop at a time
};

// fetchsetup.cpp: the request as options of a new easy handle whose callbacks get t (its sink set
// already); false when the handle cannot be made. Then, per hop of a fetch that follows its redirects
// itself, the headers and cookies of that hop's host.
bool SetUpFetch(const FetchRequest& request, Transfer& t, FetchHandle& handle);
std::unique_ptr<curl_slist, SlistDeleter> withExtraHeaders(const curl_slist* own,
                                                           const std::vector<QByteArray>& extra);
void offerCookies(CURL* c, const CookieFile& cookies, const QString& address, std::vector<bool>& offered);

// replycallbacks.cpp: the headers, body and progress of the reply, and the address a redirect names.
size_t onHeader(char* data, size_t size, size_t count, void* user);
size_t onBody(char* data, size_t size, size_t count, void* user);
int onProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t);
QString resolveAgainst(CURL* curl, const QByteArray& location);

// connectionchecks.cpp: the connection of each request, as it is made or taken and as it is given back.
curl_socket_t onOpenSocket(void* user, curlsocktype, curl_sockaddr* address);
int onConnected(void* user, char* peerAddress, char* localAddress, int peerPort, int localPort);
bool keepsConnection(const Response& r);
bool startStrayWait(Transfer& t, size_t bytes);
CURLcode setUpTlsContext(CURL*, void* sslContext, void* store);
void watchTlsClose(Transfer& t);
bool endedByCutTls(CURL* c, const Transfer& t, long status);

} // namespace ornivex::engine
