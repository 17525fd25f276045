#pragma once

#include <QObject>

namespace ornivex::ui {

// Keeps Alt+letter out of the text fields. Alt+letter is a menu's or a control's key; one that names
// none of them reaches the focused field as a key press with the letter's text, which the fields would
// type. Ctrl+Alt stays a character (AltGr on some keyboards). Installed on the application.
class AltLetterGuard final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace ornivex::ui
