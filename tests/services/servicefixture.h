#pragma once

// A local HTTPS stand-in for the maker's services (certificate from the test CA) and an update check
// store in a folder of the test's own.

#include "qtprinters.h"
#include "services/servicesettings.h"
#include "tempdir.h"
#include "testserver.h"

#include <QSettings>
#include <QUrl>
#include <gtest/gtest.h>

namespace ornivex::test {

class ServiceFixture : public ::testing::Test {
protected:
    ServiceFixture() : server(TestCa::instance().serverCert, TestCa::instance().serverKey) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, storeDir.path());
    }

    services::ServiceSettings service(int timeoutMs = 5000) const {
        services::ServiceSettings settings;
        settings.host = QStringLiteral("127.0.0.1:%1").arg(server.port());
        settings.caFile = QString::fromStdString(TestCa::instance().caFile);
        settings.checkTimeoutMs = timeoutMs;
        settings.feedbackTimeoutMs = timeoutMs;
        return settings;
    }

    // Answers every request to path with status and body.
    void answer(const std::string& path, const std::string& body,
                const std::string& status = "HTTP/1.1 200 OK") {
        server.route(path, [status, body](const Request&, Connection& c) {
            c.respond(status, body, {"Content-Type: text/html; charset=UTF-8"});
        });
    }

    // A value of the update check store, or "<none>".
    QString stored(const char* name) const {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KESTRAL"),
                           QStringLiteral("Ornivex"));
        return settings
            .value(QStringLiteral("Settings/") + QString::fromLatin1(name), QStringLiteral("<none>"))
            .toString();
    }
    void store(const char* name, const QString& value) const {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KESTRAL"),
                           QStringLiteral("Ornivex"));
        settings.setValue(QStringLiteral("Settings/") + QString::fromLatin1(name), value);
    }

    // The fields of a form body, decoded.
    static QStringList formFields(const std::string& body) {
        QStringList fields;
        for (const QString& pair : QString::fromStdString(body).split(u'&')) {
            const QString field = QString(pair).replace(u'+', u' ');
            fields << QUrl::fromPercentEncoding(field.toUtf8());
        }
        return fields;
    }

    TempDir storeDir;
    TestServer server;
};

} // namespace ornivex::test
