#include "engine/fetcherrors.h"

#include <cstring>
#include <curl/curl.h>

namespace ornivex::engine {

namespace {

// When a row applies beyond its code.
enum class When {
    Always,
    SocketNotMade, // the fetch could not make a socket (the library then only says it could not connect)
    HeadersOpen,   // the reply's headers had not ended
};

struct Row {
    CURLcode code;
    When when;
    bool transient;
    const char* text; // null: the library's own words; "%1": the text of the socket's errno
};

// The first row that applies decides; a code without one is the library's words and no transient.
const Row kRows[] = {
    {CURLE_COULDNT_CONNECT, When::SocketNotMade, true, "No connection could be opened: %1"},
    {CURLE_COULDNT_CONNECT, When::Always, true, nullptr},
    {CURLE_OPERATION_TIMEDOUT, When::Always, true, nullptr},
    {CURLE_RECV_ERROR, When::Always, true, nullptr},
    {CURLE_SEND_ERROR, When::Always, true, nullptr},
    {CURLE_GOT_NOTHING, When::Always, true, nullptr},
    {CURLE_PARTIAL_FILE, When::Always, true, nullptr},
    {CURLE_SSL_CONNECT_ERROR, When::Always, true, nullptr},
    // The HTTP library refuses a header line longer than 100 KB with its out-of-memory code.
    {CURLE_OUT_OF_MEMORY, When::HeadersOpen, false,
     "A header of the reply is too long (the limit is 100 KB per header line)"},
};

} // namespace

FetchError TransferError(int code, int socketError, bool headersEnded, const char* libraryText) {
    const QString own =
        QString::fromUtf8(libraryText && libraryText[0] ? libraryText : curl_easy_strerror(CURLcode(code)));
    for (const Row& row : kRows) {
        if (row.code != code || (row.when == When::SocketNotMade && socketError == 0) ||
            (row.when == When::HeadersOpen && headersEnded))
            continue;
        QString text = row.text ? QString::fromLatin1(row.text) : own;
        if (row.when == When::SocketNotMade)
            text = text.arg(QString::fromLocal8Bit(std::strerror(socketError)));
        return {text, row.transient};
    }
    return {own, false};
}

} // namespace ornivex::engine
