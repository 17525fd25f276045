#include "ui/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace ornivex::ui {

namespace {

// The program's translations are built into it; Qt's come with Qt.
constexpr auto kOwnFolder = ":/ornivex/i18n";

void InstallOne(QCoreApplication& app, const QLocale& locale, const QString& name, const QString& folder) {
    auto* translator = new QTranslator(&app);
    if (translator->load(locale, name, QStringLiteral("_"), folder))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

void InstallTranslations(QCoreApplication& app, const QLocale& locale) {
    // English is the source language: nothing to load, and no Qt translation that would mix another in.
    if (locale.language() == QLocale::C || locale.language() == QLocale::English)
        return;
    InstallOne(app, locale, QStringLiteral("ornivex"), QString::fromLatin1(kOwnFolder));
    InstallOne(app, locale, QStringLiteral("qt"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

} // namespace ornivex::ui
