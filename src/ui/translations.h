#pragma once

#include <QLocale>

class QCoreApplication;

namespace ornivex::ui {

// The window's texts in the user's language: the program's own translation and that of Qt's standard
// dialogs, each loaded when one exists for `locale` (the first of its languages that has one). Without
// one (or for "C") the texts stay English. Files written by the program are never translated.
void InstallTranslations(QCoreApplication& app, const QLocale& locale = QLocale::system());

} // namespace ornivex::ui
