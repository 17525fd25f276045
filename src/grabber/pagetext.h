#pragma once

#include "engine/httpget.h"
#include "engine/sitelogins.h"

#include <QByteArrayView>
#include <QString>
#include <QStringConverter>
#include <atomic>
#include <functional>
#include <memory>

namespace ornivex::grabber {

// A page is read into memory up to this size; the rest is not fetched.
constexpr qint64 kPageLimit = qint64(64) << 20;

struct PageRequest {
    QString url;
    QString userAgent; // sent only when not empty
    engine::NetworkSettings network;
    // The caches the pages of one crawl share (trust store, TLS sessions); null: each fetch builds its own.
    const engine::FetchCaches* caches = nullptr;
    qint64 limit = kPageLimit;
    std::shared_ptr<const engine::SiteLogins> logins; // cookies and extra headers; null: none
};

struct PageText {
    QString text;
    bool cut = false;     // the page was longer than the limit: text holds its beginning
    bool stopped = false; // the stop flag ended the fetch: text is empty
};

// Fetches one page and returns it as text. Redirects are followed (14 at most), each new address is
// handed to redirected (on the fetching thread) before it is followed, and the body is taken as sent, with
// no decompression. A failed request is not an error here: the text is whatever arrived before the
// failure, which is nothing for a refused connection or an error status. The stop flag is read at every
// progress step of the transfer.
PageText FetchPageText(const PageRequest& request, const std::atomic<bool>& stop,
                       const std::function<void(const QString&)>& redirected = {});

// The page's bytes as text: UTF-8 when they are valid UTF-8 (a UTF-8 mark skipped); otherwise a
// byte-order mark decides (UTF-8, UTF-16 LE or BE), and without one the ANSI encoding is used, which on
// a UTF-8 system is Windows-1252, so that no byte is lost. Every line is followed by CR LF, the last one
// too; no bytes give the empty text.
QString DecodePage(QByteArrayView bytes, QStringConverter::Encoding ansi = QStringConverter::System);

} // namespace ornivex::grabber
