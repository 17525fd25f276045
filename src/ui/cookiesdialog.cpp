#include "ui/cookiesdialog.h"

#include "app/session.h"
#include "ui/desktop.h"
#include "ui/standarderror.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ornivex::ui {

TCookiesForm::TCookiesForm(app::Session& session, Desktop& desktop, QWidget* parent)
    : QDialog(parent), m_session(session), m_desktop(desktop) {
    setObjectName(QStringLiteral("CookiesForm"));
    setWindowTitle(QStringLiteral("Cookies"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(
        QStringLiteral("&Cookies file (cookies.txt as browsers export it), read at the start of each run.\n"
                       "Its cookies go only to the hosts it names. Empty: no cookies."),
        this);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    Edit1 = new QLineEdit(m_session.options().text(app::Option::CookiesFile), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(360);
    label->setBuddy(Edit1);
    row->addWidget(Edit1);
    auto* browse = new QPushButton(QStringLiteral("&Browse..."), this);
    browse->setObjectName(QStringLiteral("Button1"));
    row->addWidget(browse);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(browse, &QPushButton::clicked, this, &TCookiesForm::Button1Click);
    connect(buttons, &QDialogButtonBox::accepted, this, &TCookiesForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TCookiesForm::reject);
}

void TCookiesForm::Button1Click() {
    QFileDialog dialog(this, QStringLiteral("Cookies file"), QFileInfo(Edit1->text()).absolutePath(),
                       QStringLiteral("Cookie files (*.txt);;All files (*)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (m_desktop.execModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        Edit1->setText(dialog.selectedFiles().constFirst());
}

void TCookiesForm::accept() {
    // A file that is not there would be said only by the next run: it is said now, and the dialog stays
    // open for another.
    const QString path = Edit1->text().trimmed();
    const QFileInfo file(path);
    if (!path.isEmpty() && (!file.exists() || !file.isFile() || !file.isReadable())) {
        m_desktop.message(
            this, Desktop::Icon::Warning, windowTitle(),
            file.exists() ? QStringLiteral("The cookies file %1 is not a file that can be read.").arg(path)
                          : QStringLiteral("The cookies file %1 does not exist.").arg(path));
        Edit1->setFocus();
        return;
    }
    RunGuarded(m_desktop, this,
               [this, &path] { m_session.options().setText(app::Option::CookiesFile, path); });
    QDialog::accept();
}

} // namespace ornivex::ui
