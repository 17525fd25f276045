#include "ui/systemdesktop.h"

#include "text/linebreaks.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <cstdio>
#include <cstdlib>

namespace ornivex::ui {

namespace {

QMessageBox::Icon boxIcon(Desktop::Icon icon) {
    switch (icon) {
    case Desktop::Icon::Information:
        return QMessageBox::Information;
    case Desktop::Icon::Warning:
        return QMessageBox::Warning;
    case Desktop::Icon::Error:
        break;
    }
    return QMessageBox::Critical;
}

// The open and save dialogs of list files: Qt's own dialog (a native one cannot take an extra control)
// with the encoding row under the file type row.
std::optional<ListFileChoice> chooseListFile(QWidget* parent, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    // The open dialog does not insist that the typed name exists; loading then reports the file error.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The details in brackets are hidden, so the user reads the file types as named, while "*" stands in
    // for "*.*", which on this platform would skip names without a dot.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters({QCoreApplication::translate("SystemDesktop", "Text File (*.txt) (*.txt)"),
                           QCoreApplication::translate("SystemDesktop", "Any File (*.*) (*)")});
    dialog.setDefaultSuffix(QStringLiteral("txt"));

    auto* encoding = new QComboBox(&dialog);
    encoding->setObjectName(QStringLiteral("Encoding"));
    encoding->addItems({QStringLiteral("ANSI"), QStringLiteral("UTF-8")});
    auto* label = new QLabel(QCoreApplication::translate("SystemDesktop", "Encoding:"), &dialog);
    label->setBuddy(encoding);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(encoding, row, 1);
    }

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return ListFileChoice{dialog.selectedFiles().constFirst(),
                          encoding->currentIndex() == 0 ? app::ListEncoding::Ansi : app::ListEncoding::Utf8};
}

} // namespace

void SystemDesktop::message(QWidget* parent, Icon icon, const QString& caption, const QString& text) {
    // A bare CR breaks a line in the program's texts, as it does in a Windows message box; Qt's plain
    // text breaks lines only at LF.
    const QString shown = text::WithBreaks(text, u"\n", false);
    QMessageBox box(boxIcon(icon), caption, shown, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool SystemDesktop::askYesNo(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

QString SystemDesktop::chooseFolder(QWidget* parent, const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, title, start);
}

std::optional<ListFileChoice> SystemDesktop::openListFile(QWidget* parent) {
    return chooseListFile(parent, QFileDialog::AcceptOpen);
}

std::optional<ListFileChoice> SystemDesktop::saveListFile(QWidget* parent) {
    return chooseListFile(parent, QFileDialog::AcceptSave);
}

QString SystemDesktop::saveFileName(QWidget* parent, const QString& caption, const QString& filter) {
    // The caller asks before it replaces a file.
    return QFileDialog::getSaveFileName(parent, caption, QString(), filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

int SystemDesktop::execModal(QDialog& dialog) {
    return dialog.exec();
}

void SystemDesktop::openUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (url.isLocalFile() || scheme == u"http" || scheme == u"https")
        QDesktopServices::openUrl(url);
}

void SystemDesktop::notify(const QString& title, const QString& text, const QString& folder) {
    m_notifier.notify(title, text, folder.isEmpty() ? QUrl() : QUrl::fromLocalFile(folder));
}

void SystemDesktop::beep() {
    QApplication::beep();
}

bool SystemDesktop::startProgram(const QString& executablePath) {
    return QProcess::startDetached(executablePath, {});
}

void SystemDesktop::endProcessNow() {
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace ornivex::ui
