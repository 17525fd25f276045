/*
 * Keeps secrets in the desktop's secret service through libsecret, filed under a key. The
 * operations first ask available(), which probes the session bus once and remembers the answer;
 * without a service, lookup() gives nothing, store() gives false and remove() does nothing. The
 * libsecret calls are synchronous, so the calling thread waits for the service.
 */
#include "app/secretstore.h"

#include <libsecret/secret.h>
#include <memory>

namespace ornivex::app {

namespace {

// The schema name and the "key" attribute are what entries are found by: changing either would
// leave secrets stored earlier unfound. The null entry ends the attribute list.
const SecretSchema* schema() {
    static const SecretSchema kSchema = {
        "org.kestral.Ornivex.Secret",
        SECRET_SCHEMA_NONE,
        {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SecretSchemaAttributeType(0)}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &kSchema;
}

struct ErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};

// Asks the session bus whether the name is served now or can be started; a bus that does not answer
// within half a second counts as none, so the window never waits long.
bool busKnows(GDBusConnection* bus, const char* method, const char* name) {
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", method,
                                                  name ? g_variant_new("(s)", name) : nullptr, nullptr,
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, 500, nullptr, nullptr);
    if (!reply)
        return false;
    bool known = false;
    if (name) {
        gboolean has = FALSE;
        g_variant_get(reply, "(b)", &has);
        known = has;
    } else {
        // "(as)" hands out an iterator that must be freed, while "&s" borrows each string from
        // reply, so reply is released after the loop.
        GVariantIter* names = nullptr;
        g_variant_get(reply, "(as)", &names);
        const gchar* each = nullptr;
        while (g_variant_iter_loop(names, "&s", &each))
            known = known || g_strcmp0(each, "org.freedesktop.secrets") == 0;
        g_variant_iter_free(names);
    }
    g_variant_unref(reply);
    return known;
}

class LibSecretStore final : public SecretStore {
public:
    bool available() override {
        // A negative answer is kept too: a service that appears later is not noticed by this
        // object.
        if (!m_checked) {
            m_checked = true;
            m_available = probe();
        }
        return m_available;
    }

    std::optional<QString> lookup(const QString& key) override {
        if (!available())
            return std::nullopt;
        const QByteArray k = key.toUtf8();
        // No place for an error is passed, so a failed call looks the same as a key with no
        // secret. The last nullptr ends the attribute list.
        gchar* found = secret_password_lookup_sync(schema(), nullptr, nullptr, "key", k.constData(), nullptr);
        if (!found)
            return std::nullopt;
        const QString secret = QString::fromUtf8(found);
        // The QString holds its own copy by now; the original must go back through libsecret's own
        // free function, which also clears it.
        secret_password_free(found);
        return secret;
    }

    bool store(const QString& key, const QString& label, const QString& secret) override {
        if (!available())
            return false;
        const QByteArray k = key.toUtf8(), l = label.toUtf8(), s = secret.toUtf8();
        // An entry with the same key is replaced.
        return secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, l.constData(), s.constData(),
                                          nullptr, nullptr, "key", k.constData(), nullptr);
    }

    void remove(const QString& key) override {
        if (!available())
            return;
        const QByteArray k = key.toUtf8();
        secret_password_clear_sync(schema(), nullptr, nullptr, "key", k.constData(), nullptr);
    }

private:
    // Without a session bus address, GLib would try to start a bus of its own (through X11): none is used.
    static bool probe() {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            return false;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!bus)
            return false;
        // The second question covers a service that is installed but not started yet.
        const bool there = busKnows(bus, "NameHasOwner", "org.freedesktop.secrets") ||
                           busKnows(bus, "ListActivatableNames", nullptr);
        g_object_unref(bus);
        return there;
    }

    bool m_checked = false;
    bool m_available = false;
};

} // namespace

// Making the store asks nothing of the bus; the first operation does.
std::unique_ptr<SecretStore> DesktopSecretStore() {
    return std::make_unique<LibSecretStore>();
}

} // namespace ornivex::app
