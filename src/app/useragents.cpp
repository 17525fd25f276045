/*
 * Builds the list once, on the first call, and returns a reference to that same list every time.
 * Initialization of a static local is thread-safe, so simultaneous first calls still build it
 * once.
 */
#include "app/useragents.h"

namespace ornivex::app {

const QStringList& UserAgents() {
    static const QStringList agents{
        QStringLiteral("Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) "
                       "Chrome/41.0.2228.0 Safari/537.36"),
        QStringLiteral("Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)"),
        QStringLiteral("Mozilla/5.0 (compatible; bingbot/2.0; +http://www.bing.com/bingbot.htm)"),
        QStringLiteral("Mozilla/5.0 (compatible; Yahoo! Slurp; http://help.yahoo.com/help/us/ysearch/slurp)"),
    };
    return agents;
}

} // namespace ornivex::app
