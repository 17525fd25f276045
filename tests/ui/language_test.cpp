// The window in the user's language. These tests run only in the test runs made for a language
// (ORNIVEX_TEST_LANGUAGE, with LANG set to match); every other window test sees the English source texts.

#include "clippedtexts.h"
#include "formfixture.h"
#include "ui/translations.h"

#include <QMenuBar>
#include <QScreen>
#include <QTranslator>

namespace ornivex::test {
namespace {

class LanguageTest : public FormFixture {
protected:
    void SetUp() override {
        language = qEnvironmentVariable("ORNIVEX_TEST_LANGUAGE");
        if (language.isEmpty())
            GTEST_SKIP() << "only in a run for a language";
        ASSERT_EQ(QLocale::system().name().left(2), language) << "LANG does not name the language";
        ui::InstallTranslations(*QCoreApplication::instance());
    }

    void TearDown() override {
        for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }

    QString language;
};

TEST_F(LanguageTest, TheMainWindowSpeaksTheLanguageAndFitsTheScreen) {
    ui::TAppForm& form = startForm();
    QStringList menus;
    for (const QAction* menu : form.menuBar()->actions())
        menus.append(menu->text());
    const QStringList english{QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&Options"),
                              QStringLiteral("&Help")};
    for (const QString& menu : english)
        EXPECT_FALSE(menus.contains(menu)) << menu.toStdString() << " is not translated";

    const QRect screen = form.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(form.frameGeometry()))
        << form.frameGeometry().width() << "x" << form.frameGeometry().height() << " at "
        << form.frameGeometry().x() << "," << form.frameGeometry().y();
    EXPECT_EQ(ClippedTexts(&form), QStringList());
}

} // namespace
} // namespace ornivex::test
