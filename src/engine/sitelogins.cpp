/*
 * Gathers the extra headers and the cookies of a run into one object that its fetches can share as
 * read-only.
 */
#include "engine/sitelogins.h"

#include <QDateTime>

namespace ornivex::engine {

std::shared_ptr<const SiteLogins> LoadSiteLogins(const DownloadOptions& options, QString& error) {
    auto logins = std::make_shared<SiteLogins>();
    if (options.headers)
        logins->headers = *options.headers;
    if (!options.cookiesFile.isEmpty()) {
        QString reason;
        if (std::optional<CookieFile> cookies =
                LoadCookieFile(options.cookiesFile, QDateTime::currentSecsSinceEpoch(), reason))
            logins->cookies = std::move(*cookies);
        else
            error = QStringLiteral("Cookies Error: %1 File: %2").arg(reason, options.cookiesFile);
    }
    // A failed cookie file without headers also ends here, so null alone does not mean success:
    // the caller has to look at error, which is written only on failure.
    if (logins->empty())
        return nullptr;
    return logins;
}

} // namespace ornivex::engine
