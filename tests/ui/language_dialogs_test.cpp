// The dialogs, the grabber, the update notice and the transfers' tab in the user's language. Like the main
// window's test, these run only in the test runs made for a language (ORNIVEX_TEST_LANGUAGE, with LANG set
// to match); every other window test sees the English source texts.

#include "app/expandranges.h"
#include "clippedtexts.h"
#include "languagefixture.h"
#include "ui/aboutbox.h"
#include "ui/changesview.h"
#include "ui/checklistdialog.h"
#include "ui/checksumsdialog.h"
#include "ui/cookiesdialog.h"
#include "ui/expandrangesview.h"
#include "ui/feedbackform.h"
#include "ui/formschedule.h"
#include "ui/formurlgrabber.h"
#include "ui/headersdialog.h"
#include "ui/historydialog.h"
#include "ui/newver.h"
#include "ui/proxydialog.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QHeaderView>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <functional>

namespace ornivex::test {
namespace {

using LanguageDialogsTest = LanguageTest;

// The mnemonic letters of a window's buttons and buddied labels (a tool row's buttons go by their keys).
QList<QChar> MnemonicLetters(const QWidget& window) {
    // Returns a list and not a set, so a letter used twice stays in it twice. The caller needs
    // both facts: how many mnemonics there are and whether they differ.
    QStringList texts;
    for (const auto* button : window.findChildren<QAbstractButton*>())
        if (!qobject_cast<QToolBar*>(button->parentWidget()))
            texts << button->text();
    for (const auto* label : window.findChildren<QLabel*>())
        if (label->buddy())
            texts << label->text();
    QList<QChar> letters;
    // A text without a marked letter adds nothing, so a mnemonic lost in translation makes the
    // result shorter than the English one.
    for (const QString& text : texts)
        if (const QKeySequence key = QKeySequence::mnemonic(text); !key.isEmpty())
            letters << QChar(char16_t(key[0].key())).toUpper();
    return letters;
}

TEST_F(LanguageDialogsTest, EachWindowSpeaksTheLanguageFitsAndKeepsItsMnemonicsApart) {
    ui::TAppForm& f = startForm();
    app::ExpansionPreview preview;
    preview.add(u"http://127.0.0.1/[1-2]");
    preview.add(u"http://127.0.0.1/[a-9]"); // the list of lines left alone is shown
    // One window to check. The open function is called twice for each entry, in English and then
    // in the user's language, so it has to deliver a usable window each time.
    struct Window {
        // The key caption: the window's title, or the text of the control of this name.
        const char* control;
        const char* english;
        const char* german;
        const char* french;
        std::function<QWidget*()> open;
    };
    // The lambdas capture by reference and run in the loop below, so the form and the preview must
    // outlive this vector.
    const std::vector<Window> windows = {
        {nullptr, "About Ornivex", "Über Ornivex", "À propos de Ornivex",
         [&] {
             return new ui::TAboutBox(f.identity(), executable(), desktop, &f);
         }},
        {nullptr, "Ornivex feedback", "Rückmeldung zu Ornivex", "Votre avis sur Ornivex",
         [&] {
             return new ui::TFeedbackForm(f.identity(), makerServices, desktop, &f);
         }},
        {nullptr, "URL Grabber", "URL-Sammler", "Collecteur d’URL",
         [&] {
             return ui::TFormURLGrabber::Open(f);
         }},
        {nullptr, "Check List", "Liste prüfen", "Vérifier la liste",
         [&] {
             return new ui::CheckListDialog({}, {}, desktop, &f);
         }},
        {nullptr, "Expand Ranges", "Bereiche erweitern", "Développer les plages",
         [&] {
             return new ui::ExpandRangesView(preview, &f);
         }},
        {nullptr, "History", "Verlauf", "Historique",
         [&] {
             return new ui::HistoryDialog(QString(), desktop, &f);
         }},
        {"NoProxy", "&No proxy", "&Kein Proxy", "&Aucun proxy",
         [&] {
             return new ui::ProxyDialog({}, true, &f);
         }},
        {nullptr, "Headers", "Header", "En-têtes",
         [&] {
             return new ui::THeadersForm(f.session(), desktop, &f);
         }},
        {nullptr, "Changes of the Last Run", "Änderungen des letzten Laufs",
         "Modifications de la dernière exécution",
         [&] {
             return new ui::ChangesView({}, false, desktop, &f);
         }},
        {nullptr, "Scheduler", "Zeitplan", "Planificateur",
         [&] {
             return new ui::TScheduleForm(f.session().scheduler(), &f);
         }},
        {"Button1", "&Browse...", "&Durchsuchen...", "&Parcourir...",
         [&] {
             return new ui::TCookiesForm(f.session(), desktop, &f);
         }},
        {nullptr, "Verify with Checksums", "Mit Prüfsummen prüfen", "Vérifier avec des sommes de contrôle",
         [&] {
             return new ui::TChecksumsForm(f.session(), desktop, &f);
         }},
        {"Label1", "UPDATE AVAILABLE", "UPDATE VERFÜGBAR", "MISE À JOUR DISPONIBLE",
         [&] {
             return new ui::TNewVer(QStringLiteral("Ornivex"), QStringLiteral("3.4"), QString(), desktop, &f,
                                    ui::NewVerTiming{1, 3600000, 100, 0}); // it stays until deleted
         }},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.english);
        // Finds the text that stands for the window: its title, or the named control's text, which
        // must be a button or a label. A missing control gives an empty string, which then fails
        // the comparison.
        const auto caption = [&w](const QWidget& window) {
            if (!w.control)
                return window.windowTitle();
            const auto* control = window.findChild<QWidget*>(QString::fromLatin1(w.control));
            if (const auto* button = qobject_cast<const QAbstractButton*>(control))
                return button->text();
            return control ? qobject_cast<const QLabel*>(control)->text() : QString();
        };
        // English comes first, as its number of mnemonics is the measure for the translated
        // window.
        translate(false);
        // The form is the parent of these windows, yet the pointer may own them too: a child that
        // is deleted takes itself off its parent's list, so it is not deleted a second time.
        std::unique_ptr<QWidget> english(w.open());
        EXPECT_EQ(caption(*english), QString::fromUtf8(w.english));
        const QList<QChar> englishLetters = MnemonicLetters(*english);
        // Gone before the language changes, so the second call builds its window with the
        // translated texts and no English one remains under the form.
        english.reset();

        translate(true);
        std::unique_ptr<QWidget> window(w.open());
        window->show();
        // The sizes below are only meaningful once the window is on screen and its layout has been
        // applied.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Picks the German or the French caption to match the language of this test run.
        EXPECT_EQ(caption(*window), inLanguage(w.german, w.french));
        EXPECT_EQ(ClippedTexts(window.get()), QStringList());
        // Each column at least as wide as its heading (a stretched last one takes what is left).
        for (const QHeaderView* header : window->findChildren<QHeaderView*>()) {
            // Row headers and headers hidden within the window have no headings that a user could
            // see cut off.
            if (header->orientation() != Qt::Horizontal || !header->isVisibleTo(window.get()))
                continue;
            // With five columns and a stretched last one, columns 0 to 3 are checked. A header
            // without columns gives a limit of 0 or -1, and the loop does not run.
            for (int c = 0; c < header->count() - (header->stretchLastSection() ? 1 : 0); ++c) {
                EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c))
                    << header->model()->headerData(c, Qt::Horizontal).toString().toStdString();
            }
        }
        // The frame counts as well, so the whole window with its title bar has to fit a 1280 by
        // 800 screen.
        EXPECT_LE(window->frameGeometry().width(), 1280);
        EXPECT_LE(window->frameGeometry().height(), 800);
        const QList<QChar> letters = MnemonicLetters(*window);
        // Compares numbers and not letters, since a translation is free to mark another letter.
        EXPECT_EQ(letters.size(), englishLetters.size()) << "a translation lost its mnemonic";
        // A set drops repeats: the letters A, B, A make a list of 3 but a set of 2, and the check
        // fails.
        EXPECT_EQ(QSet<QChar>(letters.begin(), letters.end()).size(), letters.size()) << "a letter twice";
    }
}

TEST_F(LanguageDialogsTest, TheTransfersTabSpeaksTheLanguageWithAMnemonicForEachCommand) {
    startForm();
    // Action names, not captions: they stay the same in each language, and the tool row is
    // searched by them again further down.
    const char* const commands[] = {"PauseTransfer",     "ResumeTransfer",     "CancelTransfer",
                                    "RetryTransferNow",  "MoveTransferToTop",  "MoveTransferToBottom",
                                    "OpenTransferFile",  "OpenTransferFolder", "CopyTransferAddress",
                                    "PauseAllTransfers", "ResumeAllTransfers"};
    // One set for all the commands, so a letter may not return even in commands that stand far
    // apart.
    QSet<QChar> letters;
    for (const char* name : commands) {
        SCOPED_TRACE(name);
        const QAction* command = action(name);
        // The text is read through this pointer on the next line, so a missing action must end the
        // test here.
        ASSERT_NE(command, nullptr);
        const QKeySequence key = QKeySequence::mnemonic(command->text());
        ASSERT_FALSE(key.isEmpty());
        const QChar letter = QChar(char16_t(key[0].key())).toUpper();
        EXPECT_FALSE(letters.contains(letter)) << "Alt+" << QString(letter).toStdString() << " twice";
        letters.insert(letter);
    }
    // Two whole texts as samples. The loop above checks only the mnemonics and would pass with
    // English captions.
    EXPECT_EQ(action("RetryTransferNow")->text(), inLanguage("&Jetzt wiederholen", "Réessayer &maintenant"));
    EXPECT_EQ(action("CopyTransferAddress")->text(), inLanguage("&Adresse kopieren", "&Copier l’adresse"));

    const QAbstractItemModel* model = widget<QTableView>("TransfersView")->model();
    QStringList headers;
    for (int c = 0; c < model->columnCount(); ++c)
        headers << model->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers.first(), inLanguage("Datei", "Fichier"));

    // Every command of the tool row stays on it, if need be as an icon alone.
    auto* tabs = widget<QTabWidget>("PageControl1");
    ASSERT_NE(tabs, nullptr);
    // The transfers' tab is the last one. It has to be in front, because a button on a tab behind
    // it counts as not visible.
    tabs->setCurrentIndex(tabs->count() - 1);
    auto* row = widget<QToolBar>("TransferActionsRow");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return row->isVisible(); }));
    // The row lays itself out again once it has changed how it shows its commands.
    const auto hidden = [&] {
        // Lists the commands whose button exists but is not shown. An action with no button in the
        // row is passed over, so this does not prove that the row holds each command.
        QStringList names;
        for (const char* name : commands)
            if (const QWidget* button = row->widgetForAction(action(name)); button && !button->isVisible())
                names << QString::fromLatin1(name);
        return names;
    };
    // Asks again until nothing is hidden or the wait runs out, as a single look could catch the
    // row between two layouts. The names in the message are gathered only on failure.
    EXPECT_TRUE(QTest::qWaitFor([&] { return hidden().isEmpty(); }))
        << "hidden behind the row's overflow button: " << hidden().join(u' ').toStdString();
    // None of the English headings may remain, so a translation that happens to be spelled like
    // the English word would fail here too.
    for (const char* english : {"File", "Size", "Received", "Speed", "Time Left", "Outcome"})
        EXPECT_FALSE(headers.contains(QString::fromLatin1(english))) << english;
}

} // namespace
} // namespace ornivex::test
