/*
 * Fills a form from the given settings, lets only the manual mode use the detail fields, and reads
 * the widgets back into settings when asked. The widgets themselves hold the choice; beside them
 * the dialog remembers just whether a key ring can be used. Each change of mode passes through
 * showMode, and OK passes through accept, which keeps the dialog open while a manual host is not
 * valid.
 */
#include "ui/proxydialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace ornivex::ui {

namespace {

using Kind = engine::ProxySettings::Kind;
using Mode = engine::ProxySettings::Mode;

// Hands the widget back, so that it can be created, named and stored in one expression. Buttons
// with a text of their own pass no accessible name.
template <typename T> T* named(T* widget, const char* name, const QString& accessible = {}) {
    widget->setObjectName(QString::fromLatin1(name));
    if (!accessible.isEmpty())
        widget->setAccessibleName(accessible);
    return widget;
}

} // namespace

ProxyDialog::ProxyDialog(const engine::ProxySettings& current, bool canRemember, QWidget* parent)
    : QDialog(parent), m_canRemember(canRemember) {
    setObjectName(QStringLiteral("ProxyDialog"));
    setWindowTitle(tr("Proxy"));
    m_none = named(new QRadioButton(tr("&No proxy"), this), "NoProxy");
    m_system = named(new QRadioButton(tr("Use the &system's proxy settings"), this), "SystemProxy");
    m_manual = named(new QRadioButton(tr("&Manual proxy:"), this), "ManualProxy");
    m_type = named(new QComboBox(this), "ProxyType", tr("Proxy Type"));
    // The order must follow the values of Kind: the index is cast from and to that enum.
    m_type->addItems({QStringLiteral("HTTP"), QStringLiteral("HTTPS"), QStringLiteral("SOCKS5")});
    m_host = named(new QLineEdit(this), "ProxyHost", tr("Proxy Host"));
    m_port = named(new QSpinBox(this), "ProxyPort", tr("Proxy Port"));
    m_port->setRange(1, 65535);
    m_user = named(new QLineEdit(this), "ProxyUser", tr("Proxy User"));
    m_password = named(new QLineEdit(this), "ProxyPassword", tr("Proxy Password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_remember = named(new QCheckBox(tr("&Keep the password in the desktop's key ring"), this),
                       "RememberProxyPassword");
    m_problem = named(new QLabel(this), "ProxyProblem");
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->hide();

    auto* fields = new QFormLayout;
    // A row's label becomes the buddy of its field, so Alt with the marked letter moves the focus
    // there.
    fields->addRow(tr("&Type:"), m_type);
    fields->addRow(tr("&Host:"), m_host);
    fields->addRow(tr("&Port:"), m_port);
    fields->addRow(tr("&User:"), m_user);
    fields->addRow(tr("Pass&word:"), m_password);
    fields->addRow(m_remember);
    fields->setContentsMargins(20, 0, 0, 0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("ProxyButtons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ProxyDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ProxyDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_none);
    layout->addWidget(m_system);
    layout->addWidget(m_manual);
    layout->addLayout(fields);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);

    (current.mode == Mode::Manual   ? m_manual
     : current.mode == Mode::System ? m_system
                                    : m_none)
        ->setChecked(true);
    m_type->setCurrentIndex(int(current.kind));
    m_host->setText(current.host);
    // Port 0 means none is set; the box starts at 1, so 8080 is offered instead, while a stored
    // 3128 stays 3128.
    m_port->setValue(current.port > 0 ? current.port : 8080);
    m_user->setText(current.user);
    // A change of mode toggles two buttons and so calls showMode twice, which does no harm as it
    // reads just the present state.
    for (QRadioButton* mode : {m_none, m_system, m_manual})
        connect(mode, &QRadioButton::toggled, this, &ProxyDialog::showMode);
    showMode();
}

// Disabled fields keep their contents, so going to another mode and back loses nothing typed.
void ProxyDialog::showMode() {
    const bool manual = m_manual->isChecked();
    for (QWidget* field : std::initializer_list<QWidget*>{m_type, m_host, m_port, m_user, m_password})
        field->setEnabled(manual);
    m_remember->setEnabled(manual && m_canRemember);
}

engine::ProxySettings ProxyDialog::proxy() const {
    engine::ProxySettings p;
    p.mode = m_manual->isChecked() ? Mode::Manual : m_system->isChecked() ? Mode::System : Mode::None;
    p.kind = Kind(m_type->currentIndex());
    // Trimmed as in accept, so the host returned is the one that was checked. User and password
    // keep their spaces.
    p.host = m_host->text().trimmed();
    p.port = m_port->value();
    p.user = m_user->text();
    p.password = m_password->text();
    return p;
}

bool ProxyDialog::rememberPassword() const {
    // A tick set in manual mode stays on the box after a change to another mode; the enabled test
    // makes it count for nothing there.
    return m_remember->isEnabled() && m_remember->isChecked();
}

// Returning without the base call leaves the dialog open, with the focus on the host to correct.
void ProxyDialog::accept() {
    if (m_manual->isChecked() && !engine::ProxyHostValid(m_host->text().trimmed())) {
        m_problem->setText(tr("The proxy's host is not a host name or an address."));
        m_problem->show();
        m_host->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace ornivex::ui
