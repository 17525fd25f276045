#pragma once

#include "engine/cookiefile.h"
#include "engine/downloadoptions.h"
#include "engine/headerrules.h"

#include <memory>

namespace ornivex::engine {

// What a run sends to sites that need a login: the cookies of the chosen file, read and indexed by domain
// at the run's start (each fetch takes only its hosts' cookies), and the extra headers. Shared read-only
// by every fetch of the run.
struct SiteLogins {
    CookieFile cookies;
    HeaderRules headers;

    bool empty() const { return cookies.lines.empty() && headers.empty(); }
};

// The cookies of the options' file, read now, and their headers; null when there are neither, so that
// fetches are exactly those without the options. A file that cannot be read gives no cookies and a line
// for the error log in error.
std::shared_ptr<const SiteLogins> LoadSiteLogins(const DownloadOptions& options, QString& error);

} // namespace ornivex::engine
