#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace ornivex::app {

// Where secrets are kept out of the settings: the desktop's secret store, or a stand-in in tests. Every
// call answers quickly; a store that is not there answers as if it held nothing.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // Whether secrets can be kept at all (a secret service runs).
    virtual bool available() = 0;
    virtual std::optional<QString> lookup(const QString& key) = 0;
    // label: what the desktop's key ring shows for it.
    virtual bool store(const QString& key, const QString& label, const QString& secret) = 0;
    virtual void remove(const QString& key) = 0;
};

// The desktop's secret store over D-Bus (org.freedesktop.secrets); unavailable when no session bus or
// no secret service is there.
std::unique_ptr<SecretStore> DesktopSecretStore();

} // namespace ornivex::app
