#pragma once

#include <QString>

namespace ornivex::ui {

// A caption as the window shows it: without the "&" that marks its mnemonic ("&&" shows one "&").
inline QString VisibleCaption(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&')
            shown += text[i];
        else if (i + 1 < text.size() && text[i + 1] == u'&')
            shown += text[++i];
    }
    return shown;
}

} // namespace ornivex::ui
