#pragma once

#include "app/options.h"
#include "engine/proxysettings.h"

namespace ornivex::app {

class SessionOptions;

// The proxy the options choose, with the password given for this session.
engine::ProxySettings ProxyOf(const Options& options, const QString& password = {});
// Makes the options choose the proxy (all but its password, which is never an option).
void SetProxy(SessionOptions& options, const engine::ProxySettings& proxy);
bool IsProxyOption(Option id);
// Under which key the secret store keeps the password of the proxy's user.
QString ProxySecretKey(const engine::ProxySettings& proxy);

} // namespace ornivex::app
