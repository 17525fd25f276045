#pragma once

// The window in the user's language. Tests on this fixture run only in the test runs made for a language
// (ORNIVEX_TEST_LANGUAGE, with LANG set to match); every other window test sees the English source texts.

#include "formfixture.h"
#include "ui/translations.h"

#include <QTranslator>

namespace ornivex::test {

// Back to the English source texts: every translation installed is removed.
inline void RemoveTranslations() {
    for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

class LanguageTest : public FormFixture {
protected:
    void SetUp() override {
        language = qEnvironmentVariable("ORNIVEX_TEST_LANGUAGE");
        if (language.isEmpty())
            GTEST_SKIP() << "only in a run for a language";
        ASSERT_EQ(QLocale::system().name().left(2), language) << "LANG does not name the language";
        translate(true);
    }

    void TearDown() override { translate(false); }

    // Turns the translations on (as start-up does) or off (English, as windows made by other tests see).
    void translate(bool on) {
        RemoveTranslations();
        if (on)
            ui::InstallTranslations(*QCoreApplication::instance());
        // The program installs its translations before it makes a window: the news of the change must not
        // reach the windows made after it here (a button box would put back its standard captions).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    }

    // The text for this run's language, from a row of {German, French}.
    QString inLanguage(const std::pair<const char*, const char*>& texts) const {
        return QString::fromUtf8(language == u"de" ? texts.first : texts.second);
    }
    QString inLanguage(const char* german, const char* french) const { return inLanguage({german, french}); }

    QString language;
};

} // namespace ornivex::test
