#include "app/proxychoice.h"

#include "app/sessionoptions.h"

namespace ornivex::app {

engine::ProxySettings ProxyOf(const Options& options, const QString& password) {
    engine::ProxySettings proxy;
    proxy.mode = engine::ModeOf(options.proxyMode);
    proxy.kind = engine::KindOf(options.proxyType);
    proxy.host = options.proxyHost;
    proxy.port = options.proxyPort;
    proxy.user = options.proxyUser;
    // A manual choice that cannot be a proxy address falls back to none rather than to a guess.
    if (proxy.mode == engine::ProxySettings::Mode::Manual &&
        (!engine::ProxyHostValid(proxy.host) || proxy.port < 1))
        proxy.mode = engine::ProxySettings::Mode::None;
    if (proxy.needsPassword())
        proxy.password = password;
    return proxy;
}

void SetProxy(SessionOptions& options, const engine::ProxySettings& proxy) {
    const bool manual = proxy.mode == engine::ProxySettings::Mode::Manual;
    options.setText(Option::ProxyType, engine::KindText(proxy.kind));
    options.setText(Option::ProxyHost, manual ? proxy.host : options.values().proxyHost);
    options.setNumber(Option::ProxyPort, manual ? proxy.port : options.values().proxyPort);
    options.setText(Option::ProxyUser, manual ? proxy.user : options.values().proxyUser);
    // Last, so that the proxy changes once, to the whole new choice.
    options.setText(Option::ProxyMode, engine::ModeText(proxy.mode));
}

bool IsProxyOption(Option id) {
    return id >= Option::ProxyMode && id <= Option::ProxyUser;
}

QString ProxySecretKey(const engine::ProxySettings& proxy) {
    engine::ProxySettings shown = proxy;
    shown.mode = engine::ProxySettings::Mode::Manual;
    return QStringLiteral("proxy ") + engine::ProxyDisplay(shown);
}

} // namespace ornivex::app
