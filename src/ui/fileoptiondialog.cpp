/*
 * Builds the dialog from the texts its subclass passes in and fills the field with the option's
 * current value. Browsing only rewrites the field. OK puts the trimmed path through the subclass's
 * refusal() and then hands it to the session's options; Cancel leaves them as they were.
 */
#include "ui/fileoptiondialog.h"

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

TFileOptionForm::TFileOptionForm(app::Session& session, Desktop& desktop, QWidget* parent, app::Option option,
                                 const FileOptionTexts& texts)
    : QDialog(parent), m_session(session), m_desktop(desktop), m_option(option),
      m_browseTitle(texts.browseTitle), m_filter(texts.filter) {
    setObjectName(QLatin1StringView(texts.objectName));
    setWindowTitle(texts.title);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(texts.label, this);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    Edit1 = new QLineEdit(m_session.options().text(option), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(360);
    label->setBuddy(Edit1);
    row->addWidget(Edit1);
    auto* browse = new QPushButton(tr("&Browse..."), this);
    browse->setObjectName(QStringLiteral("Button1"));
    row->addWidget(browse);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(browse, &QPushButton::clicked, this, &TFileOptionForm::Button1Click);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFileOptionForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFileOptionForm::reject);
}

void TFileOptionForm::Button1Click() {
    // The chooser opens in the folder of the path now in the field: /data/lists/c.txt opens
    // /data/lists. A bare file name is resolved against the current directory.
    QFileDialog dialog(this, m_browseTitle, QFileInfo(Edit1->text()).absolutePath(), m_filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (m_desktop.execModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        Edit1->setText(dialog.selectedFiles().constFirst());
}

void TFileOptionForm::accept() {
    const QString path = Edit1->text().trimmed();
    // An empty path is not put to refusal(), which leaves the user free to clear the option. Any
    // reason that comes back is shown, and the focus returns to the field with the text as typed.
    if (const QString why = path.isEmpty() ? QString() : refusal(path); !why.isEmpty()) {
        m_desktop.message(this, Desktop::Icon::Warning, windowTitle(), why);
        Edit1->setFocus();
        return;
    }
    RunGuarded(m_desktop, this, [this, &path] { m_session.options().setText(m_option, path); });
    QDialog::accept();
}

} // namespace ornivex::ui
