#pragma once

// A secret store for tests: it holds what it is given, in memory, and counts the look-ups.

#include "app/secretstore.h"

#include <map>

namespace ornivex::test {

class FakeSecretStore final : public app::SecretStore {
public:
    bool available() override { return true; }
    std::optional<QString> lookup(const QString& key) override {
        ++lookups;
        const auto found = secrets.find(key);
        return found == secrets.end() ? std::nullopt : std::optional<QString>(found->second);
    }
    bool store(const QString& key, const QString&, const QString& secret) override {
        secrets[key] = secret;
        return true;
    }
    void remove(const QString& key) override { secrets.erase(key); }

    std::map<QString, QString> secrets;
    int lookups = 0;
};

} // namespace ornivex::test
