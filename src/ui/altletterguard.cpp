/*
 * An event filter that stops Alt with a printable character before a text field gets it; other
 * events take their normal way.
 */
#include "ui/altletterguard.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace ornivex::ui {

namespace {

// A combo box counts whether or not it can be edited.
bool TakesText(const QObject* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QComboBox*>(widget);
}

} // namespace

bool AltLetterGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        if ((modifiers & Qt::AltModifier) && !(modifiers & (Qt::ControlModifier | Qt::MetaModifier)) &&
            !key->text().isEmpty() && key->text().at(0).isPrint() && TakesText(watched)) {
            // Returning true keeps the field from typing the letter; ignore() leaves the key
            // unaccepted, so Qt goes on to offer it to the parent widget.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ornivex::ui
