/*
 * Carries out the Desktop interface with Qt's dialogs and services. A call that shows a dialog
 * runs it modally and returns once it is closed; the notifier is the one member this class adds,
 * and it serves notify().
 */
#pragma once

#include "ui/desktop.h"
#include "ui/desktopnotifier.h"

namespace ornivex::ui {

// The real desktop: QMessageBox, non-native file dialogs with an "Encoding:" choice, QDesktopServices.
class SystemDesktop final : public Desktop {
public:
    void message(QWidget* parent, Icon icon, const QString& caption, const QString& text) override;
    bool askYesNo(QWidget* parent, const QString& caption, const QString& text) override;
    QString chooseFolder(QWidget* parent, const QString& title, const QString& start) override;
    std::optional<ListFileChoice> openListFile(QWidget* parent) override;
    std::optional<ListFileChoice> saveListFile(QWidget* parent) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& filter) override;
    int execModal(QDialog& dialog) override;
    // Opens local files and http or https addresses; another scheme is dropped without a message.
    void openUrl(const QUrl& url) override;
    void notify(const QString& title, const QString& text, const QString& folder) override;
    void beep() override;
    bool startProgram(const QString& executablePath) override;
    // Flushes the C streams, then ends with code 0: no destructor and no atexit handler runs.
    void endProcessNow() override;

private:
    DesktopNotifier m_notifier;
};

} // namespace ornivex::ui
