#pragma once

#include <QString>

namespace ornivex::engine {

// How the fetch reports a transfer that the HTTP library ended with a failure.
struct FetchError {
    QString text;           // in words a user can act on
    bool transient = false; // may pass when tried again: no connection, a reset or cut one, a time-out
};

// code: the HTTP library's result (a CURLcode other than CURLE_OK). socketError: the errno of a socket
// that could not be made, 0 when none failed. headersEnded: the current reply's headers were complete.
// libraryText: the library's own words for this failure (its error buffer), empty for the code's.
FetchError TransferError(int code, int socketError, bool headersEnded, const char* libraryText);

} // namespace ornivex::engine
