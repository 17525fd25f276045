#pragma once

#include <QDialog>

class QLineEdit;

namespace ornivex::app {
class Session;
}

namespace ornivex::ui {

class Desktop;

// Options > "Cookies...": the cookies.txt file whose cookies every run sends to the hosts it names; an
// empty field is none. Accepting sets the session's option.
class TCookiesForm final : public QDialog {
    Q_OBJECT

public:
    void accept() override;

    TCookiesForm(app::Session& session, Desktop& desktop, QWidget* parent);

    QLineEdit* Edit1; // the file

private:
    void Button1Click(); // "Browse..."

    app::Session& m_session;
    Desktop& m_desktop;
};

} // namespace ornivex::ui
