// The main window's part of the proxy: Options > "Proxy..." and the proxy's password, which is kept in
// the desktop's secret store or for this session only, never in settings.ini.

#include "app/proxychoice.h"
#include "app/secretstore.h"
#include "ui/appform.h"
#include "ui/desktop.h"
#include "ui/proxydialog.h"
#include "ui/standarderror.h"

#include <QInputDialog>
#include <QLabel>

namespace ornivex::ui {

app::SecretStore& TAppForm::secretStore() {
    if (!m_secrets)
        m_secrets = app::DesktopSecretStore();
    return *m_secrets;
}

void TAppForm::Proxy1Click() {
    ProxyDialog dialog(m_session->proxy(), secretStore().available(), this);
    if (m_desktop->execModal(dialog) != QDialog::Accepted)
        return;
    const engine::ProxySettings chosen = dialog.proxy();
    RunGuarded(*m_desktop, this, [&] { app::SetProxy(m_session->options(), chosen); });
    // The session gives a password only to the proxy and user it was typed for.
    if (!chosen.password.isEmpty())
        m_session->setProxyPassword(chosen.password);
    if (dialog.rememberPassword() && chosen.needsPassword() && !chosen.password.isEmpty())
        secretStore().store(app::ProxySecretKey(chosen),
                            tr("Ornivex: password of the proxy %1").arg(engine::ProxyDisplay(chosen)),
                            chosen.password);
}

void TAppForm::ensureProxyPassword() {
    if (!m_session->proxyPasswordMissing() || m_session->findProxyPassword(secretStore()))
        return;
    const engine::ProxySettings proxy = m_session->proxy();
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ProxyPasswordDialog"));
    dialog.setWindowTitle(tr("Proxy Password"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setLabelText(tr("Password for the proxy %1:").arg(engine::ProxyDisplay(proxy)));
    // The user name and host come from settings.ini: shown as they are, never as markup.
    if (auto* label = dialog.findChild<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    if (m_desktop->execModal(dialog) == QDialog::Accepted)
        m_session->setProxyPassword(dialog.textValue());
}

} // namespace ornivex::ui
