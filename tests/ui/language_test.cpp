// The main window in German and French: its texts translated, fitting their controls and the screen, and
// the mnemonics apart as they are in English.

#include "app/runtally.h"
#include "clippedtexts.h"
#include "engine/runstate.h"
#include "languagefixture.h"
#include "ui/clipboardwatch.h"
#include "ui/runstatus.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTabBar>
#include <QToolBar>

namespace ornivex::test {
namespace {

QChar MnemonicLetter(const QString& text) {
    const QKeySequence key = QKeySequence::mnemonic(text);
    return key.isEmpty() ? QChar() : QChar(char16_t(key[0].key())).toUpper();
}

// The texts of which two share their mnemonic letter, or have none.
QStringList MnemonicClashes(const QStringList& texts) {
    QStringList clashes;
    QHash<QChar, QString> owner;
    for (const QString& text : texts) {
        const QChar letter = MnemonicLetter(text);
        if (letter.isNull())
            clashes << text + QStringLiteral(" (none)");
        else if (owner.contains(letter))
            clashes << owner[letter] + QStringLiteral(" / ") + text;
        else
            owner.insert(letter, text);
    }
    return clashes;
}

TEST_F(LanguageTest, TheMainWindowSpeaksTheLanguageAndFitsTheScreen) {
    ui::TAppForm& form = startForm();
    // The settings' rows too, which are hidden at first.
    form.session().options().setFlag(app::Option::ShowSettings, true);

    // The source texts must be gone, and a few key captions are as a user of the language knows them.
    const QList<QAction*> bar = form.menuBar()->actions();
    QStringList menus;
    for (const QAction* menu : bar)
        menus.append(menu->text());
    const QStringList expected = language == u"de"
                                     ? QStringList{"&Datei", "&Bearbeiten", "&Optionen", "&Hilfe"}
                                     : QStringList{"&Fichier", "É&dition", "&Options", "&Aide"};
    EXPECT_EQ(menus, expected);
    const std::tuple<const char*, const char*, std::pair<const char*, const char*>> captions[] = {
        {"BitBtn1", "DOWNLOAD ALL", {"ALLE HERUNTERLADEN", "TOUT TÉLÉCHARGER"}},
        {"BitBtn2", "Bro&wse...", {"D&urchsuchen...", "Parcou&rir..."}},
        {"Button2", "Lo&ad List", {"Liste l&aden", "C&harger la liste"}},
        {"CheckBox5", "O&verwrite", {"Übe&rschreiben", "Écra&ser"}},
    };
    for (const auto& [name, english, translated] : captions) {
        const auto* button = form.findChild<QAbstractButton*>(QString::fromLatin1(name));
        EXPECT_NE(button->text(), QString::fromLatin1(english));
        EXPECT_EQ(button->text(), inLanguage(translated));
    }
    EXPECT_EQ(form.findChild<QAction*>(QStringLiteral("SaveURLList1"))->text(),
              inLanguage({"URL-Liste &speichern...", "&Enregistrer la liste d’URL..."}));

    // Each menu's items, and the window's controls with the menus' titles, keep their letters apart.
    for (const QAction* menu : bar) {
        QStringList items;
        for (const QAction* item : menu->menu()->actions())
            if (!item->isSeparator())
                items << item->text();
        EXPECT_EQ(MnemonicClashes(items), QStringList()) << menu->text().toStdString();
    }
    QStringList controls = menus;
    for (auto* button : form.findChildren<QAbstractButton*>())
        if (!button->text().isEmpty() && button->objectName() != u"BitBtn1" &&
            !qobject_cast<QToolBar*>(button->parentWidget()))
            controls << button->text();
    for (auto* label : form.findChildren<QLabel*>())
        if (label->buddy())
            controls << label->text();
    for (auto* tabs : form.findChildren<QTabBar*>())
        for (int i = 0; i < tabs->count(); ++i)
            controls << tabs->tabText(i);
    EXPECT_EQ(MnemonicClashes(controls), QStringList());

    // Everything fits, the start button in each of its captions, and the window stays on the screen.
    QCoreApplication::processEvents();
    EXPECT_EQ(ClippedTexts(&form), QStringList());
    auto* start = form.findChild<QPushButton*>(QStringLiteral("BitBtn1"));
    for (const char* phase : {"DOWNLOAD ALL", "STOP", "STOPPING..."}) {
        start->setText(ui::TAppForm::tr(phase));
        EXPECT_NE(start->text(), QString::fromLatin1(phase));
        EXPECT_EQ(ClippedTexts(start), QStringList());
    }
    const QRect screen = form.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(form.frameGeometry()))
        << form.frameGeometry().width() << "x" << form.frameGeometry().height() << " at "
        << form.frameGeometry().x() << "," << form.frameGeometry().y();
}

// In every run, whatever the machine's LANG: English, "C" and a language without a translation load no
// translation of the program, so the window keeps its English texts.
TEST(TranslationChoiceTest, EnglishCAndUntranslatedLanguagesStayEnglish) {
    for (const char* name : {"C", "en_US", "en_GB", "ja_JP", "pt_BR"}) {
        SCOPED_TRACE(name);
        ui::InstallTranslations(*QCoreApplication::instance(), QLocale(QString::fromLatin1(name)));
        EXPECT_EQ(ui::TAppForm::tr("&File"), QStringLiteral("&File"));
        EXPECT_EQ(ui::StartStatusText(QStringLiteral("x")), QStringLiteral("Downloading x..."));
        RemoveTranslations();
    }
    // The same call does load a language that has one.
    ui::InstallTranslations(*QCoreApplication::instance(), QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(ui::TAppForm::tr("&File"), QStringLiteral("&Datei"));
    RemoveTranslations();
}

// The status bar's texts are whole sentences of the language, every number in its place.
TEST_F(LanguageTest, StatusTextsAreTranslatedWithEveryNumberInPlace) {
    engine::RunCounters counters;
    counters.Downloading = 11;
    counters.Errors = 12;
    counters.Downloaded = 13;
    counters.Unchanged = 14;
    counters.Total = 15;
    app::RunTally tally;
    tally.downloaded = 21;
    tally.unchanged = 22;
    tally.failed = 23;
    tally.stopped = 24;
    tally.cancelled = 25;
    struct Case {
        QString text;
        const char* english;
        QStringList numbers;
    };
    const QString address = QStringLiteral("http://127.0.0.1/f");
    const Case cases[] = {
        {ui::StartStatusText(address), "Downloading http://127.0.0.1/f...", {address}},
        {ui::CounterStatusText(counters),
         "Downloading: 11 Error: 12 Downloaded: 13 Total: 15",
         {"11", "12", "13", "15"}},
        {ui::CounterStatusText(counters, true),
         "Downloading: 11 Error: 12 Downloaded: 13 Unchanged: 14 Total: 15",
         {"11", "12", "13", "14", "15"}},
        {ui::RunTallyText(tally),
         "21 downloaded, 22 unchanged, 23 failed, 25 cancelled",
         {"21", "22", "23", "25"}},
        {ui::StoppedStatusText(tally, true),
         "Stopped: 21 downloaded, 22 unchanged, 23 failed, 24 not fetched, 25 cancelled",
         {"21", "22", "23", "24", "25"}},
        {ui::StoppedStatusText(tally, false),
         "Stopped: 21 downloaded, 23 failed, 24 not fetched, 25 cancelled",
         {"21", "23", "24", "25"}},
        {ui::AddedStatusText({address, address}, true), "2 addresses added from the clipboard", {"2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_FALSE(c.text.contains(QRegularExpression(QStringLiteral("%\\d")))) << "a placeholder is left";
        EXPECT_NE(c.text, QString::fromUtf8(c.english));
        for (const QString& number : c.numbers)
            EXPECT_TRUE(c.text.contains(number)) << number.toStdString();
    }
    EXPECT_EQ(ui::ElapsedStatusText(1500), inLanguage({"1,500 Sek.", "1,500\u00a0s"}));
}

} // namespace
} // namespace ornivex::test
