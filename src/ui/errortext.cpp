/*
 * Ends an error message with a full stop; empty text stays empty.
 */
#include "ui/errortext.h"

namespace ornivex::ui {

QString StandardErrorText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

} // namespace ornivex::ui
