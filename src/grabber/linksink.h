#pragma once

#include "engine/httpget.h"
#include "engine/sitelogins.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace ornivex::grabber {

// What the grabs ask of the program around them: the URL list their links go into, the main status bar
// their counts go to, and what every fetch is sent with. Called on the UI thread only.
class LinkSink {
public:
    virtual ~LinkSink() = default;

    // Appends the values that are not yet lines of the URL list (nor on their way into it), in their
    // order, each judged against the list as it stands after the ones before it. Returns how many it took.
    virtual int append(const QStringList& values) = 0;
    // The text of the main status bar's first panel.
    virtual void showStatus(const QString& text) = 0;
    // The main window's user agent as it stands; a crawl takes it when it starts.
    virtual QString userAgent() const = 0;
    // The connection settings of every fetch.
    virtual engine::NetworkSettings network() const = 0;
    // The cookies and extra headers of every fetch, read when a probe or crawl starts; null: none.
    virtual std::shared_ptr<const engine::SiteLogins> logins() const { return nullptr; }
};

} // namespace ornivex::grabber
