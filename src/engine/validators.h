#pragma once

#include <QByteArray>

namespace ornivex::engine {

// What a server says of a body's version, to ask later whether it changed.
struct Validators {
    QByteArray etag;
    QByteArray lastModified;

    bool empty() const { return etag.isEmpty() && lastModified.isEmpty(); }
    // A weak ETag ("W/...") may not be used to continue a body.
    bool strongEtag() const { return !etag.isEmpty() && !etag.startsWith("W/"); }
};

} // namespace ornivex::engine
