#include "ui/checksumsdialog.h"

#include "app/session.h"
#include "engine/checksums.h"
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

TChecksumsForm::TChecksumsForm(app::Session& session, Desktop& desktop, QWidget* parent)
    : QDialog(parent), m_session(session), m_desktop(desktop) {
    setObjectName(QStringLiteral("ChecksumsForm"));
    setWindowTitle(QStringLiteral("Verify with Checksums"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(
        QStringLiteral(
            "&Checksums file (as sha256sum, sha512sum, sha1sum or md5sum write it), read at the start "
            "of each run.\nEach file is checked by its name; one that does not match fails. "
            "Empty: no checking."),
        this);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    Edit1 = new QLineEdit(m_session.options().text(app::Option::ChecksumsFile), this);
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
    connect(browse, &QPushButton::clicked, this, &TChecksumsForm::Button1Click);
    connect(buttons, &QDialogButtonBox::accepted, this, &TChecksumsForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TChecksumsForm::reject);
}

void TChecksumsForm::Button1Click() {
    QFileDialog dialog(this, QStringLiteral("Checksums file"), QFileInfo(Edit1->text()).absolutePath(),
                       QStringLiteral("Checksum files (*SUMS *sums *.sha256 *.sha512 *.sha1 *.md5 *.txt);;"
                                      "All files (*)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (m_desktop.execModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        Edit1->setText(dialog.selectedFiles().constFirst());
}

void TChecksumsForm::accept() {
    // A file that cannot be used would be said only by the next run: it is said now, and the dialog stays
    // open for another.
    const QString path = Edit1->text().trimmed();
    if (QString reason; !path.isEmpty() && !engine::LoadChecksums(path, reason)) {
        m_desktop.message(this, Desktop::Icon::Warning, windowTitle(),
                          QStringLiteral("Cannot read the checksums file %1: %2").arg(path, reason));
        Edit1->setFocus();
        return;
    }
    RunGuarded(m_desktop, this,
               [this, &path] { m_session.options().setText(app::Option::ChecksumsFile, path); });
    QDialog::accept();
}

} // namespace ornivex::ui
