#pragma once

#include "engine/proxysettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ornivex::services {

struct PostResult {
    bool ok = false;
    QString reply; // the answer's body as text, whatever its status
    QString error; // why there is no answer
};

// The lines "name=value" as an HTML form body: each split at its first "=", both sides form-escaped in
// UTF-8, the pairs joined with "&" in list order.
QByteArray FormBody(const QStringList& fields);

// One form POST to the maker's services on a client of its own, with "Connection: close". Only https
// addresses are asked, with the certificate checked against caFile (empty: the system's trust store).
// timeoutMs bounds the connection and, as much again, the answer. The answer's status is not examined,
// so an error page's body comes back as the reply; a redirect is not followed, its body is the reply
// too: a form that carries the machine's identifier or the user's e-mail goes only where it was sent.
// It goes through the proxy given, as every fetch does.
PostResult PostForm(const QString& url, const QStringList& fields, int timeoutMs, const QString& caFile = {},
                    const engine::ProxySettings& proxy = {});

} // namespace ornivex::services
