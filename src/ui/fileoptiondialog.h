#pragma once

#include "app/options.h"

#include <QDialog>
#include <QString>

class QLineEdit;

namespace ornivex::app {
class Session;
}

namespace ornivex::ui {

class Desktop;

// What a dialog that chooses the file of one option says and checks.
struct FileOptionTexts {
    const char* objectName;
    QString title;
    QString label; // above the field, with its mnemonic
    QString browseTitle;
    QString filter; // of the file chooser
};

// A dialog that chooses the file one option names (the cookies file, the checksums file): a field, a
// "Browse..." button, OK and Cancel. An empty field turns the option off. Accepting checks the file first:
// one that cannot be used would be said only by the next run, so it is said now and the dialog stays open
// for another.
class TFileOptionForm : public QDialog {
    Q_OBJECT

public:
    void accept() override;

    QLineEdit* Edit1; // the file

protected:
    TFileOptionForm(app::Session& session, Desktop& desktop, QWidget* parent, app::Option option,
                    const FileOptionTexts& texts);
    // Why the file at path cannot be used; empty when it can.
    virtual QString refusal(const QString& path) const = 0;

private:
    void Button1Click(); // "Browse..."

    app::Session& m_session;
    Desktop& m_desktop;
    app::Option m_option;
    QString m_browseTitle;
    QString m_filter;
};

} // namespace ornivex::ui
