#pragma once

#include "app/listtext.h"

#include <QString>
#include <QUrl>
#include <optional>

class QDialog;
class QWidget;

namespace ornivex::ui {

// A list file chosen in the open or save dialog, with the dialog's "Encoding:" choice.
struct ListFileChoice {
    QString path;
    app::ListEncoding encoding = app::ListEncoding::Ansi; // "ANSI"; any other choice is UTF-8
};

// What the windows ask of the desktop and of the process: message boxes, file and folder dialogs, modal
// windows, the shell, the beep, the restart and the end. The program uses SystemDesktop; tests install a
// recording fake, so that no test opens a dialog, a browser or a second program.
class Desktop {
public:
    enum class Icon { Information, Warning, Error };

    virtual ~Desktop() = default;

    // A box with one OK button; returns when the user has closed it. text is shown as plain text.
    virtual void message(QWidget* parent, Icon icon, const QString& caption, const QString& text) = 0;
    // A question with Yes and No, over parent (centred on the screen without one); true for Yes.
    virtual bool askYesNo(QWidget* parent, const QString& caption, const QString& text) = 0;

    // The folder chooser; an empty text when the user cancelled.
    virtual QString chooseFolder(QWidget* parent, const QString& title, const QString& start) = 0;
    virtual std::optional<ListFileChoice> openListFile(QWidget* parent) = 0;
    virtual std::optional<ListFileChoice> saveListFile(QWidget* parent) = 0;
    // A save dialog for a file of another kind; an empty text when the user cancelled. It does not ask
    // before a file is replaced: the caller does.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& filter) = 0;

    // Shows a modal window and returns its result.
    virtual int execModal(QDialog& dialog) = 0;

    // Opens an http or https address in the browser, or a local folder in the file manager. Failures are
    // not reported.
    virtual void openUrl(const QUrl& url) = 0;
    // A desktop notification with a button that opens folder; nothing where the desktop has none.
    virtual void notify(const QString& title, const QString& text, const QString& folder) = 0;
    virtual void beep() = 0;

    // Starts the program's executable again, without arguments.
    virtual bool startProgram(const QString& executablePath) = 0;
    // Ends the process at once, without unwinding (quitting during a run).
    virtual void endProcessNow() = 0;
};

} // namespace ornivex::ui
