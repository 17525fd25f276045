// The keyboard of the main window and the grabber window: mnemonics that keep the captions, the usual
// shortcuts, the editors' own keys acting once, and Alt+letter never typing into a field.

#include "app/expandranges.h"
#include "formfixture.h"
#include "ui/checklistdialog.h"
#include "ui/expandrangesview.h"
#include "ui/formurlgrabber.h"
#include "ui/historydialog.h"
#include "ui/visiblecaption.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

namespace ornivex::test {
namespace {

using KeysTest = FormFixture;

// Turns a caption such as "&File" into 'F' by reading the key of Alt+F without its modifier. A
// caption with no marked letter gives a null QChar, which callers test with isNull(). The upper
// case makes letters comparable whichever case the caption uses.
QChar MnemonicLetter(const QString& text) {
    const QKeySequence key = QKeySequence::mnemonic(text);
    return key.isEmpty() ? QChar() : QChar(char16_t(key[0].key())).toUpper();
}

// The mnemonics of a window's buttons, buddied labels, tabs and menu titles, each letter once.
void ExpectControlMnemonicsApart(QWidget& window, const QStringList& unmarked) {
    // The texts are gathered raw, with their ampersands, since the mark is what gets checked. The
    // search goes through all descendants, hidden ones and child windows included.
    QStringList texts;
    // A tool row's buttons go by their keys, as in any desktop program, not by Alt and a letter.
    for (auto* button : window.findChildren<QAbstractButton*>())
        if (!button->text().isEmpty() && !qobject_cast<QToolBar*>(button->parentWidget()))
            texts << button->text();
    // Only a label with a buddy has somewhere to send the focus, so a plain label needs no letter.
    for (auto* label : window.findChildren<QLabel*>())
        if (label->buddy())
            texts << label->text();
    for (auto* tabs : window.findChildren<QTabBar*>())
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
    // Menu titles share the Alt keys with the window's controls, so they go into the same set. The
    // cast keeps dialogs, which have no menu bar, out of this step.
    if (auto* main = qobject_cast<QMainWindow*>(&window))
        for (QAction* menu : main->menuBar()->actions())
            texts << menu->text();
    QSet<QChar> letters;
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QChar letter = MnemonicLetter(text);
        // These captions must have no mnemonic at all. They are compared with the raw text, so an
        // entry has to be written just as the control holds it.
        if (unmarked.contains(text)) {
            EXPECT_TRUE(letter.isNull());
            continue;
        }
        // A failure here leaves this helper only: the remaining texts go unchecked, but the
        // calling test carries on with its next window.
        ASSERT_FALSE(letter.isNull());
        EXPECT_FALSE(letters.contains(letter)) << "Alt+" << QString(letter).toStdString() << " twice";
        letters.insert(letter);
    }
}

// The table holds the visible captions in menu order, without separators or ampersands. A new,
// renamed or moved item has to be entered here too, because whole lists are compared.
TEST_F(KeysTest, EveryMenuAndItemHasAMnemonicOfItsOwnAndShowsItsCaption) {
    const std::vector<std::pair<QString, QStringList>> menus = {
        {"File",
         {"Clear URL List", "Load URL List...", "Save URL List...", "Verify with Checksums...",
          "Retry Failed Lines", "Save Run Report...", "Show Changes...", "History...", "Check List...",
          "URL Grabber...", "Scheduler...", "Exit"}},
        {"Edit", {"Undo", "Cut", "Copy", "Paste", "Delete", "Select All", "Expand Ranges..."}},
        {"Options",
         {"Display Settings", "Retry Failed Downloads", "Keep Connections Open", "Simultaneous Downloads...",
          "Connections per Host...", "Limit Download Speed...", "Pieces per File...", "Skip Unchanged Files",
          "Resume Interrupted Downloads", "Use Server File Names", "Keep Non-ASCII Letters", "Proxy...",
          "Cookies...", "Headers...", "Tray Icon", "Watch Clipboard", "Reset to Defaults..."}},
        {"Help", {"Online Help", "Update Notifications", "Send Feedback...", "About..."}},
    };
    ui::TAppForm& f = startForm();
    const QList<QAction*> bar = f.menuBar()->actions();
    // Stops the test on a differing number of menus, since the loop uses one index for both lists.
    ASSERT_EQ(bar.size(), qsizetype(menus.size()));
    for (size_t m = 0; m < menus.size(); ++m) {
        SCOPED_TRACE(menus[m].first.toStdString());
        EXPECT_EQ(ui::VisibleCaption(bar[m]->text()), menus[m].first);
        QStringList shown;
        // A fresh set for each menu: the same letter may serve in File and in Edit, as only one
        // menu is open at a time.
        QSet<QChar> letters;
        for (QAction* item : bar[m]->menu()->actions()) {
            if (item->isSeparator())
                continue;
            shown << ui::VisibleCaption(item->text());
            const QChar letter = MnemonicLetter(item->text());
            EXPECT_FALSE(letter.isNull()) << item->text().toStdString();
            EXPECT_FALSE(letters.contains(letter)) << item->text().toStdString();
            letters.insert(letter);
        }
        EXPECT_EQ(shown, menus[m].second);
    }
    // The form is checked before any other window is opened. The windows below become its
    // children, and their buttons would then be counted among the form's own.
    ExpectControlMnemonicsApart(f, {"DOWNLOAD ALL"});
    ExpectControlMnemonicsApart(*ui::TFormURLGrabber::Open(f), {"START"});
    // Two kinds of line for the view: [1-2] is a range to expand, while [a-9] mixes a letter with
    // a digit and is left alone.
    app::ExpansionPreview preview;
    preview.add(u"http://127.0.0.1/[1-2]");
    preview.add(u"http://127.0.0.1/[a-9]");
    ui::ExpandRangesView ranges(preview, &f);
    ExpectControlMnemonicsApart(ranges, {});
    ui::HistoryDialog history(QString(), f.desktop(), &f);
    ExpectControlMnemonicsApart(history, {});
    ui::CheckListDialog check({}, {}, f.desktop(), &f);
    ExpectControlMnemonicsApart(check, {});
}

TEST_F(KeysTest, TheControlsShowTheirCaptionsAndTheirLabelsLeadToTheirFields) {
    startForm();
    const std::pair<const char*, const char*> buttons[] = {
        {"Button1", "URL Grabber"},
        {"Button6", "Scheduler"},
        {"Button4", "Clear List"},
        {"Button2", "Load List"},
        {"Button3", "Save List"},
        {"CheckBox2", "Full URL"},
        {"CheckBox3", "Include Parameters"},
        {"BitBtn2", "Browse..."},
        {"BitBtn4", "Explore"},
        {"CheckBox4", "Multi-Threaded"},
        {"CheckBox5", "Overwrite"},
        {"CheckBox1", "Display Errors"},
    };
    // VisibleCaption takes the mnemonic mark out, so the table stays valid when another letter is
    // marked.
    for (const auto& [name, caption] : buttons)
        EXPECT_EQ(ui::VisibleCaption(widget<QAbstractButton>(name)->text()), caption) << name;
    auto* tabs = widget<QTabWidget>("PageControl1");
    EXPECT_EQ(ui::VisibleCaption(tabs->tabText(0)), "URL List");
    EXPECT_EQ(ui::VisibleCaption(tabs->tabText(1)), "Error Log");

    // Alt+D goes to the folder field, Alt+G to the Error Log and Alt+L back to the list.
    action("DisplaySettings1")->trigger();
    // The key goes to the form and not to the field, so the focus can only arrive there through
    // the label's mnemonic.
    QTest::keyClick(&form(), Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(folderField()->hasFocus());
    QTest::keyClick(&form(), Qt::Key_R, Qt::AltModifier);
    EXPECT_TRUE(widget<QComboBox>("ComboBox1")->hasFocus());
    QTest::keyClick(&form(), Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(tabs->currentWidget(), errorLog());
    // The Error Log is in front after Alt+G, so this proves a real switch back and not just the
    // tab the form started with.
    QTest::keyClick(&form(), Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(tabs->currentWidget(), urlList());
    // Alt+M ticks "Multi-Threaded" as a click would (after the button's pressed look).
    const bool multi = checkBox("CheckBox4")->isChecked();
    // The tick changes only after the key click has returned, hence the wait. The test compares
    // with the earlier state, so it works from either: a ticked box must end as "OFF" in the
    // settings, an unticked one as "ON".
    QTest::keyClick(&form(), Qt::Key_M, Qt::AltModifier);
    EXPECT_TRUE(waitFor([&] { return checkBox("CheckBox4")->isChecked() != multi; }));
    EXPECT_EQ(setting("MultiThreaded"), multi ? "OFF" : "ON");
}

TEST_F(KeysTest, TheUsualShortcutsTriggerTheirItemsOnce) {
    // Exit1 has to stay last, because its key closes the form that the other keys need.
    const std::pair<const char*, QKeySequence> keys[] = {
        {"LoadURLList1", Qt::CTRL | Qt::Key_O},
        {"SaveURLList1", Qt::CTRL | Qt::Key_S},
        {"URLGrabber1", Qt::CTRL | Qt::Key_G},
        {"OnlineHelp1", Qt::Key_F1},
        {"Undo1", Qt::CTRL | Qt::Key_Z},
        {"Cut1", Qt::CTRL | Qt::Key_X},
        {"Copy1", Qt::CTRL | Qt::Key_C},
        {"Paste1", Qt::CTRL | Qt::Key_V},
        {"Delete1", Qt::Key_Delete},
        {"SelectAll1", Qt::CTRL | Qt::Key_A},
        {"Exit1", Qt::CTRL | Qt::Key_Q},
    };
    startForm();
    // Watches the whole loop, so the count at the end also shows that no earlier key closed the
    // form.
    QSignalSpy closed(&form(), &ui::TAppForm::closed);
    for (const auto& [name, key] : keys) {
        SCOPED_TRACE(name);
        EXPECT_EQ(action(name)->shortcut(), key);
        // From a control that has no use for the keys: the window's items take them.
        checkBox("CheckBox1")->setFocus();
        // A new spy for each key, so the count of 1 covers this key press alone: 0 means the
        // shortcut was not taken, 2 that it acted twice.
        QSignalSpy triggered(action(name), &QAction::triggered);
        QTest::keySequence(QApplication::focusWidget(), key);
        EXPECT_EQ(triggered.count(), 1);
    }
    // The effects are counted once the loop is over: Ctrl+G opened one grabber, F1 sent one
    // address to the desktop and Ctrl+Q closed the form once.
    EXPECT_EQ(form().findChildren<ui::TFormURLGrabber*>().size(), 1);
    ASSERT_EQ(desktop.openedUrls.size(), 1u);
    EXPECT_TRUE(desktop.openedUrls[0].path().startsWith("/help/"));
    EXPECT_EQ(closed.count(), 1);
}

// A focused editor or field keeps the Edit menu's keys for itself and acts once; the list's items stay
// silent meanwhile.
TEST_F(KeysTest, TheEditorsOwnKeysActOnceOnTheFocusedEditor) {
    struct Case {
        QKeySequence key;
        const char* listAfter;   // the list "ab", caret between a and b
        const char* folderAfter; // the folder field "/x/", caret at its end, when it has the focus
    };
    // From "a|b", pasting P gives "aPb" and Delete takes the b. In the folder field the caret
    // stands at the end, so P is appended and Delete finds nothing to remove.
    const Case cases[] = {
        {Qt::CTRL | Qt::Key_V, "aPb", "/x/P"},
        {Qt::Key_Delete, "a", "/x/"},
        {Qt::CTRL | Qt::Key_Z, "", "/x/"}, // the list's last edit was its filling
    };
    startForm();
    for (const char* edited : {"Memo1", "Edit1"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(edited) + " " + c.key.toString().toStdString());
            // Both editors are filled anew for each case, so no case depends on what the one
            // before it left. Clearing also empties the undo history, which makes the insertion
            // below the only step Ctrl+Z can take back.
            urlList()->clear();
            // Inserted and not set as a whole: setPlainText would clear the undo history and leave
            // Ctrl+Z nothing to undo.
            urlList()->insertPlainText("ab");
            urlList()->moveCursor(QTextCursor::Left);
            // setText puts the caret at the end and drops the field's undo history, which is why
            // Ctrl+Z must leave "/x/" as it is.
            folderField()->setText("/x/");
            QGuiApplication::clipboard()->setText("P");
            widget<QWidget>(edited)->setFocus();
            // A QSignalSpy can't be copied or moved, so the vector holds pointers.
            std::vector<std::unique_ptr<QSignalSpy>> spies;
            for (const char* item : {"Undo1", "Paste1", "Delete1"})
                spies.push_back(std::make_unique<QSignalSpy>(action(item), &QAction::triggered));
            QTest::keySequence(QApplication::focusWidget(), c.key);
            const bool inList = QByteArray(edited) == "Memo1";
            // The editor without the focus must keep its filling: a paste meant for the folder
            // field must not reach the list as well.
            EXPECT_EQ(urlList()->toPlainText(), QString::fromLatin1(inList ? c.listAfter : "ab"));
            EXPECT_EQ(folderField()->text(), QString::fromLatin1(inList ? "/x/" : c.folderAfter));
            for (const auto& spy : spies)
                EXPECT_EQ(spy->count(), 0);
        }
    }
    // The last cases edit the folder field, so the list ends with its plain filling, and the kept
    // file has that line closed by CR LF.
    EXPECT_EQ(keptListFile(), "ab\r\n");
}

TEST_F(KeysTest, F5PressesTheStartButtonOnlyWhileItCanBePressed) {
    // Sends 5 of the 10 promised bytes and then waits until the client hangs up. The run therefore
    // can't end by itself, and only a stop brings it to its end.
    server.route("/slow", [](const Request&, Connection& c) {
        c.write("HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\n12345");
        while (!c.peerClosed())
            c.sleepMs(10);
    });
    startForm();
    prepareRun({qs(server.url("/slow/a"))}, false);
    QTest::keyClick(&form(), Qt::Key_F5);
    // The run has to be going before the button's next press can mean a stop.
    ASSERT_TRUE(waitFor([&] { return form().session().run().going(); }));
    EXPECT_EQ(startButton()->text(), "STOP");

    // While the stop is under way the button is disabled, and so is F5.
    startButton()->setEnabled(false);
    QTest::keyClick(&form(), Qt::Key_F5);
    EXPECT_FALSE(form().session().run().state().StopRequested);

    // The button is switched by hand to imitate the stopping state, so it must be enabled again
    // before F5 can ask for the real stop.
    startButton()->setEnabled(true);
    QTest::keyClick(&form(), Qt::Key_F5);
    ASSERT_TRUE(waitFor([&] { return form().session().run().state().StopRequested.load(); }));
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(startButton()->text(), "DOWNLOAD ALL");
}

TEST_F(KeysTest, AltAndALetterNeverTypesIntoAField) {
    startForm();
    action("DisplaySettings1")->trigger();
    ui::TFormURLGrabber* grabber = ui::TFormURLGrabber::Open(form());
    // The fields belong to two windows, so the loop below activates the field's own window each
    // time.
    QWidget* fields[] = {urlList(),
                         errorLog(),
                         folderField(),
                         widget<QComboBox>("ComboBox1"),
                         grabber->findChild<QLineEdit*>("Edit1"),
                         grabber->findChild<QLineEdit*>("Edit2")};
    // Alt+F opens a menu in the main window, Alt+K and Alt+Z are no one's keys.
    for (QWidget* field : fields) {
        SCOPED_TRACE(field->objectName().toStdString());
        field->window()->activateWindow();
        // Without an active window the field has no real keyboard focus, and an unchanged text
        // would prove nothing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(field->window(), 30000));
        field->setFocus();
        // Reads the text by the kind of widget. The last cast is not checked, so each entry in
        // fields must be a QPlainTextEdit, a QComboBox or a QLineEdit.
        auto text = [field] {
            if (auto* memo = qobject_cast<QPlainTextEdit*>(field))
                return memo->toPlainText();
            if (auto* combo = qobject_cast<QComboBox*>(field))
                return combo->currentText();
            return qobject_cast<QLineEdit*>(field)->text();
        };
        const QString before = text();
        for (Qt::Key key : {Qt::Key_F, Qt::Key_K, Qt::Key_Z}) {
            QTest::keyClick(field, key, Qt::AltModifier);
            // An open menu would take the next key itself, and the field would not be tried with
            // it.
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        }
        EXPECT_EQ(text(), before);
    }
}

} // namespace
} // namespace ornivex::test
