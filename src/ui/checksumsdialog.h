#pragma once

#include <QDialog>

class QLineEdit;

namespace ornivex::app {
class Session;
}

namespace ornivex::ui {

class Desktop;

// File > "Verify with Checksums...": the checksums file (as sha256sum and its kin write it) that every run
// verifies its files against; an empty field turns verifying off. Accepting sets the session's option.
class TChecksumsForm final : public QDialog {
    Q_OBJECT

public:
    void accept() override;

    TChecksumsForm(app::Session& session, Desktop& desktop, QWidget* parent);

    QLineEdit* Edit1; // the file

private:
    void Button1Click(); // "Browse..."

    app::Session& m_session;
    Desktop& m_desktop;
};

} // namespace ornivex::ui
