#pragma once

#include "engine/proxysettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace ornivex::ui {

// Options > "Proxy...": no proxy, the system's, or one given by type, host, port and user, with the
// user's password for this session and, where the desktop keeps secrets, the choice to keep it there.
class ProxyDialog final : public QDialog {
    Q_OBJECT

public:
    // canRemember: whether a secret store is there to keep the password in.
    ProxyDialog(const engine::ProxySettings& current, bool canRemember, QWidget* parent = nullptr);

    // The choice, with the password typed (empty when none was).
    engine::ProxySettings proxy() const;
    bool rememberPassword() const;

    void accept() override;

private:
    void showMode();

    QRadioButton* m_none;
    QRadioButton* m_system;
    QRadioButton* m_manual;
    QComboBox* m_type;
    QLineEdit* m_host;
    QSpinBox* m_port;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QCheckBox* m_remember;
    QLabel* m_problem;
    bool m_canRemember;
};

} // namespace ornivex::ui
