#pragma once

// A reply's head written as text, read into the headers the fetch judges the way the fetch reads them
// from the HTTP library: the status from the status line, the last value of a single header, every
// Content-Range, the different Content-Lengths, the first Location and whether another one differs.

#include "engine/replyjudge.h"

#include <QByteArray>
#include <QList>
#include <algorithm>

namespace ornivex::test {

inline engine::ReplyHeaders ReplyOfText(const QByteArray& text) {
    engine::ReplyHeaders r;
    bool first = true;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (first) {
            first = false;
            r.statusLine = line;
            const qsizetype space = line.indexOf(' ');
            r.status = space < 0 ? 0 : line.mid(space + 1, 3).toLong();
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "transfer-encoding")
            r.transferEncoding = value;
        else if (name == "content-encoding")
            r.contentEncoding = value;
        else if (name == "retry-after")
            r.retryAfter = value;
        else if (name == "connection")
            r.connectionClose = value.toLower().contains("close");
        else if (name == "content-range")
            r.contentRanges.push_back(value);
        else if (name == "etag")
            r.validators.etag = value;
        else if (name == "last-modified")
            r.validators.lastModified = value;
        else if (name == "content-disposition")
            r.contentDisposition = value;
        else if (name == "content-type")
            r.contentType = value;
        else if (name == "accept-ranges")
            r.acceptRanges = value;
        else if (name == "content-length" &&
                 std::find(r.contentLengths.begin(), r.contentLengths.end(), value) == r.contentLengths.end())
            r.contentLengths.push_back(value);
        else if (name == "location" && r.location.isEmpty())
            r.location = value;
        else if (name == "location" && value != r.location)
            r.twoLocations = true;
    }
    return r;
}

} // namespace ornivex::test
